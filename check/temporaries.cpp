/*
 * Warns of temporary files that unfinished saves left beside the favorites and the missing-games
 * list. For each of the two, the folder listing hands its finds one by one to Collect, which
 * copies the paths into an array that grows as needed. The array is then sorted, turned into one
 * warning per path and freed before the next file has its turn.
 */
#include "check/temporaries.h"

#include "check/doubling.h"
#include "check/output.h"
#include "check/stages.h"
#include "data/staletemporaries.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct FoundTemporary {
    char path[520];
};

struct FoundTemporaries {
    FoundTemporary* items;
    int count;
    int capacity;
};

void Collect(const char* temporaryPath, void* context)
{
    FoundTemporaries& found = *static_cast<FoundTemporaries*>(context);
    // Room comes before the write: the list starts as NULL with no capacity, so the first path has
    // no slot until this call.
    MakeRoomDoubling(found.items, found.count, found.capacity);
    snprintf(found.items[found.count].path, sizeof found.items[found.count].path, "%s", temporaryPath);
    found.count++;
}

int ByPath(const void* a, const void* b)
{
    return strcmp(static_cast<const FoundTemporary*>(a)->path, static_cast<const FoundTemporary*>(b)->path);
}

void WarnAboutTemporariesOf(const char* fileName)
{
    FoundTemporaries found = { NULL, 0, 0 };
    ListTemporaries(fileName, Collect, &found);
    // The folder's own order differs from one file system to the next.
    if (found.count > 1)
        qsort(found.items, found.count, sizeof found.items[0], ByPath);
    const CheckPlace noPlace = { 0, 0 };
    for (int i = 0; i < found.count; i++)
        Warn(found.items[i].path, noPlace,
             "left by a save of %s that did not finish; the selector's next save of that file removes it",
             fileName);
    delete[] found.items;
}

}

void WarnAboutTemporaries()
{
    WarnAboutTemporariesOf(FavoritesFile);
    WarnAboutTemporariesOf(MissingFile);
}
