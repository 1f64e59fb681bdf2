#include "app/absolutepath.h"

#include <stdio.h>
#include <unistd.h>

int MakeAbsolutePath(const char* path, char* absolute, int size)
{
    if (size <= 0)
        return 0;
    if (path[0] == '/') {
        int length = snprintf(absolute, size, "%s", path);
        return length >= 0 && length < size;
    }
    // "./gamesifter" is the same file as "gamesifter", without the "/./".
    const char* rest = path;
    while (rest[0] == '.' && rest[1] == '/')
        rest += 2;
    char directory[1024];
    if (getcwd(directory, sizeof directory) != NULL) {
        // The root is the one folder whose name already ends in "/".
        const char* separator = directory[0] == '/' && directory[1] == '\0' ? "" : "/";
        int length = snprintf(absolute, size, "%s%s%s", directory, separator, rest);
        if (length >= 0 && length < size)
            return 1;
    }
    snprintf(absolute, size, "%s", path);
    return 0;
}
