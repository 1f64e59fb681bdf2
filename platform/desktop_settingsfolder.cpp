/*
 * Builds a settings file's path from the environment, using the caller's buffer twice: first for
 * the folder, made on request, then for the folder with the file's name.
 */
#include "platform/desktop_settingsfolder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// mkdir -p of `folder`, the folders it makes for this user alone.
int MakeFolders(char* folder)
{
    // For /home/a/.config this makes /home, /home/a and, with no slash left, the whole path.
    for (char* slash = strchr(folder + 1, '/');; slash = strchr(slash + 1, '/')) {
        if (slash != NULL)
            *slash = '\0';
        int made = mkdir(folder, 0700) == 0 || errno == EEXIST;
        // Put back before the failure check, so the caller's path is whole either way.
        if (slash != NULL)
            *slash = '/';
        if (!made)
            return 0;
        if (slash == NULL)
            return 1;
    }
}

}

int SettingsFilePath(const char* name, char* path, size_t size, int makeFolder)
{
    // A relative XDG_CONFIG_HOME is to be ignored, as the desktops do.
    const char* base = getenv("XDG_CONFIG_HOME");
    const char* below = "";
    if (base == NULL || base[0] != '/') {
        base = getenv("HOME");
        below = "/.config";
    }
    if (base == NULL || base[0] != '/')
        return 0;
    int length = snprintf(path, size, "%s%s/gamesifter", base, below);
    // snprintf returns the length it needed, so size or more means a cut path.
    if (length < 0 || (size_t)length >= size)
        return 0;
    if (makeFolder && !MakeFolders(path))
        return 0;
    length = snprintf(path, size, "%s%s/gamesifter/%s", base, below, name);
    return length >= 0 && (size_t)length < size;
}
