#include "platform/desktop_screenshot.h"

#include "data/staletemporaries.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries are named as the card files' are, after a name no
// picture gets, so that a kill's leftover is known for one and removed.
const char TemporariesOf[] = "gamesifter-screen.bmp";

void NameOf(int n, char* name, size_t size) { snprintf(name, size, "gamesifter-screen-%d.bmp", n); }

// The first number whose name is free, or 0.
int FirstFreeNumber()
{
    char name[64];
    struct stat status;
    for (int n = 1; n <= LastScreenNumber; n++) {
        NameOf(n, name, sizeof name);
        if (lstat(name, &status) != 0 && errno == ENOENT)
            return n;
    }
    return 0;
}

// Writes the picture whole into the open temporary and closes it.
int WritePicture(SDL_Surface* frame, int descriptor, char* reason, size_t reasonSize)
{
    FILE* file = fdopen(descriptor, "wb");
    if (file == NULL) {
        snprintf(reason, reasonSize, "%s", strerror(errno));
        close(descriptor);
        return 0;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, 0);
    int written = stream != NULL && SDL_SaveBMP_RW(frame, stream, 0) == 0;
    if (!written)
        snprintf(reason, reasonSize, "%s", SDL_GetError());
    if (stream != NULL)
        SDL_RWclose(stream);
    // What the buffer still holds is written only now, and can fail too.
    if (fflush(file) != 0 || fsync(fileno(file)) != 0) {
        if (written)
            snprintf(reason, reasonSize, "%s", strerror(errno));
        written = 0;
    }
    if (fclose(file) != 0 && written) {
        snprintf(reason, reasonSize, "%s", strerror(errno));
        written = 0;
    }
    return written;
}

// Gives the temporary the name, unless a file has it: 1 when renamed, 0
// when the name is taken, -1 on another failure.
int RenameWithoutReplacing(const char* temporary, const char* name)
{
    if (renameat2(AT_FDCWD, temporary, AT_FDCWD, name, RENAME_NOREPLACE) == 0)
        return 1;
    if (errno == EEXIST)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without that rename: a second link, then the first one
    // removed.
    if (link(temporary, name) != 0)
        return errno == EEXIST ? 0 : -1;
    unlink(temporary);
    return 1;
}

}

void RemoveScreenLeftovers() { RemoveStaleTemporaries(TemporariesOf); }

int SaveScreenPicture(SDL_Surface* frame, char* saved, size_t savedSize, char* reason, size_t reasonSize)
{
    int n = FirstFreeNumber();
    if (n == 0) {
        snprintf(reason, reasonSize, "numbers 1 to %d are all taken", LastScreenNumber);
        return 0;
    }
    RemoveScreenLeftovers();
    char temporary[64];
    snprintf(temporary, sizeof temporary, "%s%sXXXXXX", TemporariesOf, TemporaryNameInfix);
    int descriptor = mkstemp(temporary);
    if (descriptor < 0) {
        snprintf(reason, reasonSize, "%s", strerror(errno));
        return 0;
    }
    // Locked up to its close: a second selector in this folder never takes
    // it for a leftover; the rename that follows is within the minute.
    HoldTemporary(descriptor);
    if (!WritePicture(frame, descriptor, reason, reasonSize)) {
        unlink(temporary);
        return 0;
    }
    // mkstemp's file is for its owner alone; a picture is for everyone.
    mode_t mask = umask(0);
    umask(mask);
    chmod(temporary, 0666 & ~mask);
    for (; n <= LastScreenNumber; n++) {
        NameOf(n, saved, savedSize);
        int renamed = RenameWithoutReplacing(temporary, saved);
        if (renamed == 1)
            return 1;
        if (renamed < 0) {
            snprintf(reason, reasonSize, "%s", strerror(errno));
            unlink(temporary);
            return 0;
        }
    }
    snprintf(reason, reasonSize, "numbers 1 to %d are all taken", LastScreenNumber);
    unlink(temporary);
    return 0;
}
