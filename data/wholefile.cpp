// A file larger than 2 GB has a size a 32-bit build can look at (and
// refuse as more than its memory).
#define _FILE_OFFSET_BITS 64

#include "data/wholefile.h"

#include "data/regularfile.h"
#include "report/report.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

void ReadWholeFile(const char* path, WholeFileRecord& file)
{
    file.text = NULL;
    file.size = 0;
    file.failedAllocation = 0;
    int notRegular = 0;
    int descriptor = OpenRegularFile(path, notRegular);
    if (descriptor < 0) {
        if (notRegular) {
            file.state = WholeFileNotRegular;
        } else if (errno == EOVERFLOW) {
            // Larger than a 32-bit build opens: larger than its memory.
            file.state = WholeFileNoMemory;
            file.failedAllocation = LONG_MAX;
        } else {
            file.state = errno == ENOENT ? WholeFileAbsent : WholeFileUnreadable;
        }
        return;
    }
    struct stat status;
    int statted = fstat(descriptor, &status) == 0;
    // Too large for this build's sizes (EOVERFLOW in a 32-bit one) is too
    // large for its memory.
    if (!statted && errno != EOVERFLOW) {
        file.state = WholeFileUnreadable;
        close(descriptor);
        return;
    }
    char* text = NULL;
    long size = statted ? (long)status.st_size : -1;
    if (statted && status.st_size >= 0 && status.st_size == (off_t)size && size <= LONG_MAX - 10)
        text = static_cast<char*>(malloc((size_t)size + 10));
    else
        size = LONG_MAX - 10;
    if (text == NULL) {
        file.failedAllocation = size + 10;
        file.state = WholeFileNoMemory;
        close(descriptor);
        return;
    }
    // read() rather than stdio: an error and an early end are told apart
    // here, and neither may pass for the whole file.
    long got = 0;
    file.state = WholeFileRead;
    while (got < size) {
        ssize_t part = read(descriptor, text + got, (size_t)(size - got));
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0) {
            file.state = WholeFileReadError;
            break;
        }
        if (part == 0) {
            file.state = WholeFileShortRead;
            break;
        }
        got += (long)part;
    }
    close(descriptor);
    if (file.state != WholeFileRead) {
        free(text);
        return;
    }
    text[got] = '\0';
    file.text = text;
    file.size = got;
}

const char* WholeFileProblem(WholeFileState state)
{
    switch (state) {
    case WholeFileUnreadable:
        return "file cannot be read";
    case WholeFileNotRegular:
        return "not a regular file";
    case WholeFileReadError:
        return "error reading file";
    case WholeFileShortRead:
        return "file read only in part";
    case WholeFileNoMemory:
        return "no memory to read it";
    case WholeFileRead:
    case WholeFileAbsent:
        break;
    }
    return "";
}

char* ReadWholeFile(const char* path, long& failedAllocation)
{
    long size = 0;
    return ReadWholeFile(path, failedAllocation, size);
}

char* ReadWholeFile(const char* path, long& failedAllocation, long& size)
{
    WholeFileRecord file;
    ReadWholeFile(path, file);
    failedAllocation = file.failedAllocation;
    size = file.size;
    return file.text;
}

int NulByteLine(const char* text, long size)
{
    // Most texts have none: one library scan finds that out.
    const char* nul = static_cast<const char*>(memchr(text, '\0', (size_t)size));
    if (nul == NULL)
        return 0;
    int line = 1;
    for (long i = 0; i < size; i++) {
        if (text[i] == '\0')
            return line;
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= size || text[i + 1] != '\n')))
            line++;
    }
    return 0;
}

void LogNulByte(const char* path, const char* text, long size)
{
    int line = NulByteLine(text, size);
    if (line > 0)
        LogLine("%s: NUL byte in line %d; the rest of the file is not read", path, line);
}
