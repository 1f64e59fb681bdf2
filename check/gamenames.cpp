#include "check/gamenames.h"

#include "data/catalogue.h"
#include "data/nameindex.h"

#include <stddef.h>

namespace {

NameIndex GameIndex = { NULL, 0 };

}

void IndexGameNames()
{
    ReleaseNameIndex(GameIndex);
    // Without the memory, the index stays empty and GameNamed walks.
    IndexShortNames(GameIndex);
}

int GameNamed(const char* name)
{
    return GameIndex.slots == NULL ? FindGame(name) : FindGameIndexed(GameIndex, name);
}
