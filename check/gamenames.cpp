#include "check/gamenames.h"

#include "data/catalogue.h"
#include "data/nameindex.h"

#include <stddef.h>
#include <strings.h>

namespace {

NameIndex GameIndex = { NULL, 0 };

}

void IndexGameNames()
{
    ReleaseNameIndex(GameIndex);
    if (!CreateNameIndex(GameIndex, GameCatalogue.count))
        return;
    for (int i = 0; i < GameCatalogue.count; i++)
        AddToNameIndex(GameIndex, FoldedNameHash(GameCatalogue.entries[i].shortName, (size_t)-1), i);
}

int GameNamed(const char* name)
{
    // Without the memory for an index, the walk.
    if (GameIndex.slots == NULL)
        return FindGame(name);
    unsigned hash = FoldedNameHash(name, (size_t)-1);
    unsigned probe = 0;
    for (int i; (i = NextNameCandidate(GameIndex, hash, probe)) >= 0;) {
        if (strcasecmp(GameCatalogue.entries[i].shortName, name) == 0)
            return i;
    }
    return -1;
}
