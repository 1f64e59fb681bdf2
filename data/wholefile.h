// Reading a data file whole: one read into a buffer of its size + 10 bytes.
#ifndef GAMESIFTER_WHOLEFILE_H
#define GAMESIFTER_WHOLEFILE_H

// Why a file's text is not there whole, or that it is.
enum WholeFileState {
    WholeFileRead,
    // Nothing of that name (or a link to nowhere): a file not yet made.
    WholeFileAbsent,
    // There, but it would not open (no permission, a folder on the way).
    WholeFileUnreadable,
    // A FIFO, a socket, a device or a folder in the file's place.
    WholeFileNotRegular,
    WholeFileReadError,
    // The file ended before the size it had when it was opened.
    WholeFileShortRead,
    WholeFileNoMemory
};

struct WholeFileRecord {
    // NUL-terminated, owned by the caller (free); NULL unless the whole file
    // was read.
    char* text;
    // The bytes read.
    long size;
    // The bytes asked for when the buffer could not be had, otherwise 0.
    long failedAllocation;
    WholeFileState state;
};

void ReadWholeFile(const char* path, WholeFileRecord& file);

// What keeps a file that is there from being read whole, in a few words
// for a box ("file cannot be read"); "" for WholeFileRead and
// WholeFileAbsent.
const char* WholeFileProblem(WholeFileState state);

// The content of a regular file, NUL-terminated, owned by the caller (free);
// NULL when it cannot be read whole. When the buffer cannot be had,
// `failedAllocation` receives the bytes asked for, otherwise 0.
char* ReadWholeFile(const char* path, long& failedAllocation);
// The same, with the number of bytes read in `size`: for files that may
// hold NUL bytes.
char* ReadWholeFile(const char* path, long& failedAllocation, long& size);

// The line (from 1; CR LF, a lone CR and LF each end one) of the first NUL
// among the `size` bytes of `text`; 0 when there is none. A text file's
// readers stop at a NUL, so everything after it is lost to them.
int NulByteLine(const char* text, long size);

// The console line that names the line of the first NUL of a file's text,
// when it has one.
void LogNulByte(const char* path, const char* text, long size);

#endif
