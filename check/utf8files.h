// Catalogue and main file written in UTF-8: the selector reads one byte a
// letter in ISO 8859-1, so every letter beyond ASCII shows as two or more.
#ifndef GAMESIFTER_CHECK_UTF8FILES_H
#define GAMESIFTER_CHECK_UTF8FILES_H

// One warning for each of the two files that is valid UTF-8 with letters
// beyond ASCII, at the first of them, saying how to convert it.
void WarnAboutUtf8Files();

// Whether the main file was found to be UTF-8 by WarnAboutUtf8Files: its
// values' letters are then no ISO 8859-1 letters to judge.
int MainFileIsUtf8();

#endif
