/*
 * Lists what lies beside the favorites and the missing-games list and warns about each file found.
 * For either one, WarnAboutFilesBeside has the folder listed twice, first for temporaries and then
 * for other files; Collect gathers the paths, which are sorted before they are reported. It reads
 * and removes nothing itself.
 */
#include "check/temporaries.h"

#include "check/doubling.h"
#include "check/output.h"
#include "check/stages.h"
#include "data/replacefile.h"
#include "data/staletemporaries.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct FoundTemporary {
    // A longer path is cut by Collect to 539 bytes and its NUL.
    char path[540];
};

// Starts as NULL, 0, 0; whoever declares it frees `items` with delete[].
struct FoundTemporaries {
    FoundTemporary* items;
    int count;
    int capacity;
};

// Called once for each file found; `context` must be the FoundTemporaries to add to.
void Collect(const char* temporaryPath, void* context)
{
    FoundTemporaries& found = *static_cast<FoundTemporaries*>(context);
    MakeRoomDoubling(found.items, found.count, found.capacity);
    snprintf(found.items[found.count].path, sizeof found.items[found.count].path, "%s", temporaryPath);
    found.count++;
}

int ByPath(const void* a, const void* b)
{
    return strcmp(static_cast<const FoundTemporary*>(a)->path, static_cast<const FoundTemporary*>(b)->path);
}

void WarnAboutFilesBeside(const char* fileName)
{
    // A linked file is saved beside its target, and so are its temporaries.
    char target[512];
    // When no replaced file is given, the name itself serves as the target.
    if (!ReplacedFileOf(fileName, target, sizeof target))
        snprintf(target, sizeof target, "%s", fileName);
    const CheckPlace noPlace = { 0, 0 };
    // Each pass has its own list, so the temporaries come first and each kind is sorted by itself.
    for (int temporaries = 1; temporaries >= 0; temporaries--) {
        FoundTemporaries found = { NULL, 0, 0 };
        if (temporaries)
            ListTemporaries(target, Collect, &found);
        else
            ListOtherFilesBeside(target, Collect, &found);
        // The folder's own order differs from one file system to the next.
        if (found.count > 1)
            qsort(found.items, found.count, sizeof found.items[0], ByPath);
        for (int i = 0; i < found.count; i++) {
            if (temporaries)
                Warn(found.items[i].path, noPlace,
                     "left by a save of %s that did not finish; the selector removes it at its next start or "
                     "save of that file, once it is a minute old",
                     fileName);
            else
                Warn(found.items[i].path, noPlace,
                     "unknown file beside %s: the selector neither reads nor removes it", fileName);
        }
        delete[] found.items;
    }
}

}

void WarnAboutTemporaries()
{
    WarnAboutFilesBeside(FavoritesFile);
    WarnAboutFilesBeside(MissingFile);
}
