// A 32-bit build looks at a file larger than 2 GB as at any other.
#define _FILE_OFFSET_BITS 64

#include "data/replacefile.h"

#include "data/staletemporaries.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace {

// As many links as the system itself follows before it gives up.
const int LinkLimit = 40;
// A save holds the folder's lock for a few writes; a selector that holds it
// longer than this is stuck, and the save gives up rather than hang.
const int LockWaitMilliseconds = 5000;
const int LockPollMilliseconds = 10;

}

int ReplacedFileOf(const char* path, char* target, size_t size)
{
    int length = snprintf(target, size, "%s", path);
    if (length < 0 || (size_t)length >= size)
        return 0;
    for (int hops = 0; hops < LinkLimit; hops++) {
        struct stat status;
        if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode))
            return 1;
        char link[512];
        ssize_t read = readlink(target, link, sizeof link - 1);
        if (read < 0 || (size_t)read >= sizeof link - 1)
            return 0;
        link[read] = '\0';
        if (link[0] == '/') {
            length = snprintf(target, size, "%s", link);
        } else {
            // Relative to the folder of the link.
            char* slash = strrchr(target, '/');
            char folder[512];
            snprintf(folder, sizeof folder, "%.*s", slash != NULL ? (int)(slash - target + 1) : 0, target);
            length = snprintf(target, size, "%s%s", folder, link);
        }
        if (length < 0 || (size_t)length >= size)
            return 0;
    }
    return 0;
}

namespace {

// The mode a file made by fopen would get.
mode_t NewFileMode()
{
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// Follows `path` into `target` and refuses it where opening the file for
// writing would have been refused, and where what is there is no regular
// file: a rename would put a file in the place of a device, a FIFO or
// /dev/null itself. `exists` tells whether there is a file to keep the
// mode of.
int FindWritableTarget(const char* path, char* target, size_t size, struct stat& status, int& exists)
{
    if (!ReplacedFileOf(path, target, size))
        return 0;
    exists = stat(target, &status) == 0;
    if (exists)
        return S_ISREG(status.st_mode) && access(target, W_OK) == 0;
    return errno == ENOENT;
}

// The folder of `target`, as a path that opens it.
void FolderOf(const char* target, char* folder, size_t size)
{
    const char* slash = strrchr(target, '/');
    if (slash == NULL)
        snprintf(folder, size, ".");
    else if (slash == target)
        snprintf(folder, size, "/");
    else
        snprintf(folder, size, "%.*s", (int)(slash - target), target);
}

void ReleaseFolder(ReplacementFile& replacement)
{
    if (replacement.folder >= 0)
        close(replacement.folder);
    replacement.folder = -1;
}

}

int BeginReplacement(ReplacementFile& replacement, const char* path)
{
    replacement.file = NULL;
    replacement.failed = 0;
    replacement.folder = -1;
    replacement.temporaryPath[0] = '\0';
    struct stat status;
    int exists = 0;
    if (!FindWritableTarget(path, replacement.path, sizeof replacement.path, status, exists))
        return 0;
    mode_t mode = exists ? status.st_mode & 07777 : NewFileMode();
    // What saves cut off by a power cut left beside the file goes first.
    RemoveStaleTemporaries(replacement.path);
    snprintf(replacement.temporaryPath, sizeof replacement.temporaryPath, "%s%sXXXXXX", replacement.path,
             TemporaryNameInfix);
    int descriptor = mkstemp(replacement.temporaryPath);
    if (descriptor < 0)
        return 0;
    HoldTemporary(descriptor);
    // The owner can only be kept by root; the mode always.
    if (exists && fchown(descriptor, status.st_uid, status.st_gid) != 0) {
        // Another user's file, writable by us: it becomes ours.
    }
    replacement.file = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : NULL;
    if (replacement.file == NULL) {
        close(descriptor);
        remove(replacement.temporaryPath);
        return 0;
    }
    return 1;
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
    // Renamed while still open, so that its lock keeps it from being taken
    // for a leftover up to the end; once fsync has answered, the close has
    // nothing left to lose.
    if (ok && rename(replacement.temporaryPath, replacement.path) != 0)
        ok = 0;
    if (!ok)
        remove(replacement.temporaryPath);
    fclose(replacement.file);
    replacement.file = NULL;
    // The file is in place: another save may read it while this one syncs.
    ReleaseFolder(replacement);
    sync();
    return ok;
}

void AbandonReplacement(ReplacementFile& replacement)
{
    remove(replacement.temporaryPath);
    fclose(replacement.file);
    replacement.file = NULL;
    ReleaseFolder(replacement);
}

int LockReplacementFolder(ReplacementFile& replacement)
{
    char folder[512];
    FolderOf(replacement.path, folder, sizeof folder);
    replacement.folder = open(folder, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (replacement.folder < 0)
        return 0;
    for (int waited = 0;; waited += LockPollMilliseconds) {
        if (flock(replacement.folder, LOCK_EX | LOCK_NB) == 0)
            return 1;
        // A file system without locks: the save goes on as it always did.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return 1;
        if (waited >= LockWaitMilliseconds)
            break;
        usleep(LockPollMilliseconds * 1000);
    }
    ReleaseFolder(replacement);
    return 0;
}

void RemoveLeftoversOf(const char* path)
{
    char target[512];
    if (ReplacedFileOf(path, target, sizeof target))
        RemoveStaleTemporaries(target);
}

int CouldReplace(const char* path)
{
    char target[512];
    struct stat status;
    int exists = 0;
    if (!FindWritableTarget(path, target, sizeof target, status, exists))
        return 0;
    // The temporary file is made in the target's folder.
    char folder[512];
    FolderOf(target, folder, sizeof folder);
    return access(folder, W_OK | X_OK) == 0;
}
