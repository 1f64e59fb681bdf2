// Reading a data file whole: one read into a buffer of its size + 10 bytes.
#ifndef GAMESIFTER_WHOLEFILE_H
#define GAMESIFTER_WHOLEFILE_H

// The content of a regular file, NUL-terminated, owned by the caller (free);
// NULL when it cannot be read. When the buffer cannot be had,
// `failedAllocation` receives the bytes asked for, otherwise 0.
char* ReadWholeFile(const char* path, long& failedAllocation);
// The same, with the number of bytes read in `size`: for files that may
// hold NUL bytes.
char* ReadWholeFile(const char* path, long& failedAllocation, long& size);

#endif
