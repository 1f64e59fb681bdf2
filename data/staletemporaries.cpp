// A 32-bit build reads a folder of a 64-bit file system (a PC's disk, or
// the tests under qemu) only with 64-bit offsets: readdir fails otherwise.
#define _FILE_OFFSET_BITS 64

#include "data/staletemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#ifndef O_NOFOLLOW
// An older C library: the link test before the open still refuses links.
#define O_NOFOLLOW 0
#endif

namespace {

const int TemporaryLetters = 6;
// A temporary is without its lock only between its making and the lock, a
// moment; one written more recently than this is left alone all the same.
// Either way round, since the console's clock may go back at a reboot.
const long StaleSeconds = 60;
// A replacement's temporary: a path of 512 bytes and the temporary's own ending.
const int PathSize = 540;

int IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int LongAgo(time_t written)
{
    time_t now = time(NULL);
    return now - written >= StaleSeconds || written - now >= StaleSeconds;
}

// What IsStaleTemporary says, removing the file while still holding its
// lock when `removeIt` is set: no one can have taken it up in between.
int TakeStale(const char* path, int removeIt)
{
    struct stat named;
    if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode))
        return 0;
    int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return 0;
    // The file opened must be the one looked at, not a link put there since.
    struct stat opened;
    int stale = fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
                flock(descriptor, LOCK_EX | LOCK_NB) == 0 && LongAgo(opened.st_mtime);
    if (stale && removeIt)
        stale = unlink(path) == 0;
    close(descriptor);
    return stale;
}

typedef void (*TemporaryFound)(const char* temporaryPath, void* context);

void RemoveIfStale(const char* temporaryPath, void* context)
{
    if (TakeStale(temporaryPath, 1))
        (*static_cast<int*>(context))++;
}

}

const char TemporaryNameInfix[] = ".gamesifter-tmp-";

int IsTemporaryNameOf(const char* name, const char* fileName)
{
    size_t length = strlen(fileName);
    if (length == 0 || strncmp(name, fileName, length) != 0)
        return 0;
    const char* letters = name + length;
    size_t infix = sizeof TemporaryNameInfix - 1;
    if (strncmp(letters, TemporaryNameInfix, infix) != 0)
        return 0;
    letters += infix;
    for (int i = 0; i < TemporaryLetters; i++) {
        if (!IsLetterOrDigit(letters[i]))
            return 0;
    }
    return letters[TemporaryLetters] == '\0';
}

int IsOtherNameBeside(const char* name, const char* fileName)
{
    size_t length = strlen(fileName);
    return length > 0 && strncmp(name, fileName, length) == 0 && name[length] == '.' && name[length + 1] != '\0' &&
           !IsTemporaryNameOf(name, fileName);
}

void HoldTemporary(int descriptor)
{
    // A failure leaves the temporary to the age test alone.
    flock(descriptor, LOCK_EX | LOCK_NB);
}

int IsStaleTemporary(const char* path) { return TakeStale(path, 0); }

namespace {

int ListNamesBeside(const char* path, int (*named)(const char* name, const char* fileName), int regularOnly,
                    TemporaryFound found, void* context)
{
    const char* slash = strrchr(path, '/');
    const char* fileName = slash != NULL ? slash + 1 : path;
    int folderLength = (int)(fileName - path);
    char folder[PathSize];
    if (folderLength >= PathSize)
        return 0;
    snprintf(folder, sizeof folder, "%.*s", folderLength, path);
    DIR* directory = opendir(folderLength > 0 ? folder : ".");
    if (directory == NULL)
        return 0;
    int count = 0;
    struct dirent* entry;
    while ((entry = readdir(directory)) != NULL) {
        if (!named(entry->d_name, fileName))
            continue;
        char temporaryPath[PathSize];
        int length = snprintf(temporaryPath, sizeof temporaryPath, "%s%s", folder, entry->d_name);
        struct stat status;
        if (length < 0 || length >= PathSize || lstat(temporaryPath, &status) != 0 ||
            (regularOnly && !S_ISREG(status.st_mode)))
            continue;
        found(temporaryPath, context);
        count++;
    }
    closedir(directory);
    return count;
}

}

int ListTemporaries(const char* path, TemporaryFound found, void* context)
{
    return ListNamesBeside(path, IsTemporaryNameOf, 1, found, context);
}

int ListOtherFilesBeside(const char* path, TemporaryFound found, void* context)
{
    return ListNamesBeside(path, IsOtherNameBeside, 0, found, context);
}

int RemoveStaleTemporaries(const char* path)
{
    int removed = 0;
    ListTemporaries(path, RemoveIfStale, &removed);
    return removed;
}
