// The user's own keys and pad buttons, from a small file of lines such as
//   key z = A
//   key left ctrl = 13
//   pad 3 = START
//   pad 8 = none
// A key is named as SDL names it (a, 1, space, return, left ctrl, up, f1,
// [7] for keypad 7), a pad button by its number from 0; a console button by
// its number (0 to 18), by its name (up, up-left, left, down-left, down,
// down-right, right, up-right, start, select, l, r, b, a, y, x, volume-up,
// volume-down, stick) or as none. Each line changes that key or pad button
// only; the others keep their defaults. Lines that begin with # are notes.
#ifndef GAMESIFTER_DESKTOP_KEYFILE_H
#define GAMESIFTER_DESKTOP_KEYFILE_H

// Reads keys.cfg in the user's settings folder, once SDL's video has started (SDL names the keys).
// A line that names no key, pad button or console button is left out and
// reported on standard error with its line number; the program goes on.
void ReadKeyFile();

// The same for the text of a file named `fileName` in the reports.
void ReadKeyLines(const char* text, const char* fileName);

#endif
