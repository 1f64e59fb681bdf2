// Values the selector reads otherwise than the file's writer meant, found
// where they are read so that the warning can name their cause: a path
// without its double quotes, a number that begins with "+".
#ifndef GAMESIFTER_CHECK_MISREAD_H
#define GAMESIFTER_CHECK_MISREAD_H

// At every keyword of the main file, before its value is read.
void NoteKeywordRead(const char* keyword);

// At an entry of Driver-Locations (`optimized` 0) or Game-Optimized-Drivers
// (1), before it is read. 1 when the entry is no entry the file meant: its
// own path is unquoted, or one before it in the block was.
int NoteEntryRead(int optimized);

// Where the main file's reading ends before its end: 1 after a warning that
// the value of an integer setting began with "+", 0 when that is not why.
int WarnAboutPlusValue();

#endif
