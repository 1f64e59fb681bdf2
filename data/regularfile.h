// Opening a card file or a picture for reading without ever blocking: a
// FIFO or a device in a file's place would otherwise hold the program in
// open() where no stop signal can end it.
#ifndef GAMESIFTER_REGULARFILE_H
#define GAMESIFTER_REGULARFILE_H

// A read-only descriptor of the regular file at `path` (links followed),
// in blocking mode again once it is known to be a regular file, closed on
// exec; -1 when it cannot be opened. `notRegular` is 1 when something is
// there but it is not a regular file (a FIFO, a socket, a device, a
// directory), otherwise 0. On -1, errno is that of the open.
int OpenRegularFile(const char* path, int& notRegular);

#endif
