// Rewriting a file without ever losing its only copy: the new content goes
// to a temporary file beside it, which replaces the old one only once every
// byte of it is known to be on the card. What writing the file in place
// promised still holds: a symbolic link is followed and stays, the file's
// mode is kept, and a file this user may not write is refused. What is
// replaced is always a regular file: a link to a device, a FIFO or a folder
// is refused and left as it is. A hard link is not followed: the name gets
// the new file, and the file's other names keep the old content.
#ifndef GAMESIFTER_REPLACEFILE_H
#define GAMESIFTER_REPLACEFILE_H

#include <stddef.h>
#include <stdio.h>

struct ReplacementFile {
    // The file replaced: the target, when the path named a link.
    char path[512];
    char temporaryPath[540];
    FILE* file;
    // The target's folder while its lock is held, else -1.
    int folder;
    // Set by the first write that fails; the old file is then kept.
    int failed;
};

// The file `path` stands for once every symbolic link is followed; a link
// to nowhere stands for the file it would make. 0 when a link cannot be
// read or the name does not fit `size`.
int ReplacedFileOf(const char* path, char* target, size_t size);

// Opens a temporary file of a name of its own beside the file `path`
// stands for; 0, with nothing made, when that file could not be written in
// place (a folder, or no permission) or its folder takes no new file.
// Temporaries of the file that an earlier save left behind are removed
// first (see staletemporaries.h).
int BeginReplacement(ReplacementFile& replacement, const char* path);

// Takes the lock of the target's folder, held up to the commit or the
// abandon: a save that reads the file, changes it and writes it back takes
// it first, so that two selectors on one card change the file one after the
// other. 0 when another holds it for seconds (the caller abandons).
int LockReplacementFolder(ReplacementFile& replacement);

// Removes what RemoveStaleTemporaries removes beside the file `path`
// stands for; at start-up, so that leftovers do not wait for a save.
void RemoveLeftoversOf(const char* path);

// Whether BeginReplacement would succeed for `path`, found out without
// making anything: for telling what a rewrite would do.
int CouldReplace(const char* path);

void WriteReplacement(ReplacementFile& replacement, const void* data, size_t size);
void WriteReplacementText(ReplacementFile& replacement, const char* text);

// Renames the temporary file over the old one and closes it, then syncs the
// file system. On any failure the temporary file is removed, the old file
// stays as it was and 0 is returned.
int CommitReplacement(ReplacementFile& replacement);

// Gives the rewrite up: the temporary file is removed, the old file stays.
void AbandonReplacement(ReplacementFile& replacement);

#endif
