// Rewriting a file without ever losing its only copy: the new content goes
// to a temporary file beside it, which replaces the old one only once every
// byte of it is known to be on the card.
#ifndef GAMESIFTER_REPLACEFILE_H
#define GAMESIFTER_REPLACEFILE_H

#include <stddef.h>
#include <stdio.h>

struct ReplacementFile {
    char path[512];
    char temporaryPath[520];
    FILE* file;
    // Set by the first write that fails; the old file is then kept.
    int failed;
};

// Opens the temporary file for `path`; 0 when it cannot be made.
int BeginReplacement(ReplacementFile& replacement, const char* path);

void WriteReplacement(ReplacementFile& replacement, const void* data, size_t size);
void WriteReplacementText(ReplacementFile& replacement, const char* text);

// Closes the temporary file and renames it over the old one, then syncs the
// file system. On any failure the temporary file is removed, the old file
// stays as it was and 0 is returned.
int CommitReplacement(ReplacementFile& replacement);

#endif
