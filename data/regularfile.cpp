// A 32-bit build must see a file larger than 2 GB for what it is: a
// regular file, too large to read, not something that fails to be looked at.
#define _FILE_OFFSET_BITS 64

#include "data/regularfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

int OpenRegularFile(const char* path, int& notRegular)
{
    notRegular = 0;
    // O_NONBLOCK makes open() of a FIFO with no writer return at once.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        int openError = errno;
        struct stat status;
        if (stat(path, &status) == 0 && !S_ISREG(status.st_mode))
            notRegular = 1;
        errno = openError;
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        notRegular = 1;
        close(descriptor);
        return -1;
    }
    int flags = fcntl(descriptor, F_GETFL);
    if (flags != -1)
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return descriptor;
}
