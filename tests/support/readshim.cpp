// Preloaded into whole runs of the program: read() of the one file named
// by GAMESIFTER_SHIM_FILE (the end of its path) gives half of what is asked
// from the file's start, then fails as GAMESIFTER_SHIM_READ says: "short"
// (the file ends there) or "error" (EIO). Every other read is the real one.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

typedef ssize_t (*ReadFunction)(int, void*, size_t);

bool Watched(int descriptor)
{
    const char* name = getenv("GAMESIFTER_SHIM_FILE");
    if (name == nullptr || *name == '\0')
        return false;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    size_t a = (size_t)length, b = strlen(name);
    return a >= b && strcmp(target + a - b, name) == 0;
}

}

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    static ReadFunction real = nullptr;
    if (real == nullptr)
        real = (ReadFunction)dlsym(RTLD_NEXT, "read");
    if (count < 2 || !Watched(descriptor))
        return real(descriptor, buffer, count);
    if (lseek(descriptor, 0, SEEK_CUR) == 0)
        return real(descriptor, buffer, count / 2);
    const char* mode = getenv("GAMESIFTER_SHIM_READ");
    if (mode != nullptr && strcmp(mode, "error") == 0) {
        errno = EIO;
        return -1;
    }
    return 0;
}
