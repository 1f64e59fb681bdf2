#include "data/replacefile.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

int BeginReplacement(ReplacementFile& replacement, const char* path)
{
    snprintf(replacement.path, sizeof replacement.path, "%s", path);
    snprintf(replacement.temporaryPath, sizeof replacement.temporaryPath, "%s.tmp", replacement.path);
    replacement.failed = 0;
    replacement.file = fopen(replacement.temporaryPath, "wb");
    return replacement.file != NULL;
}

void WriteReplacement(ReplacementFile& replacement, const void* data, size_t size)
{
    if (replacement.failed || size == 0)
        return;
    if (fwrite(data, 1, size, replacement.file) != size)
        replacement.failed = 1;
}

void WriteReplacementText(ReplacementFile& replacement, const char* text)
{
    WriteReplacement(replacement, text, strlen(text));
}

int CommitReplacement(ReplacementFile& replacement)
{
    // The data must reach the card before the rename does, or a power cut
    // in between could leave an empty file under the old name.
    int ok = !replacement.failed;
    if (fflush(replacement.file) != 0)
        ok = 0;
    if (ok && fsync(fileno(replacement.file)) != 0)
        ok = 0;
    if (fclose(replacement.file) != 0)
        ok = 0;
    replacement.file = NULL;
    if (ok && rename(replacement.temporaryPath, replacement.path) != 0)
        ok = 0;
    if (!ok)
        remove(replacement.temporaryPath);
    sync();
    return ok;
}
