#include "data/missingmarks.h"

#include "data/catalogue.h"
#include "data/missing.h"

#include <stddef.h>
#include <stdlib.h>

int MissingMarksRefused = 0;

namespace {

// The answer for one game, and the text it was given for: another text in
// the entry asks again.
struct MissingMark {
    const char* shortName;
    int missing;
};

MissingMark* Marks = NULL;
// The read and the load the marks were made for; the marks are cleared on
// any other, or dropped when they cannot be had.
unsigned MarkedRead = 0;
unsigned MarkedLoad = 0;
bool Marked = false;

bool MarksReady()
{
    if (Marked && MarkedRead == GameCatalogueReads && MarkedLoad == MissingListLoads)
        return Marks != NULL;
    Marked = true;
    MarkedRead = GameCatalogueReads;
    MarkedLoad = MissingListLoads;
    if (MissingMarksRefused) {
        free(Marks);
        Marks = NULL;
    }
    if (Marks == NULL && !MissingMarksRefused)
        Marks = static_cast<MissingMark*>(malloc(GameCatalogueCapacity * sizeof(MissingMark)));
    if (Marks == NULL)
        return false;
    for (int i = 0; i < GameCatalogueCapacity; i++)
        Marks[i].shortName = NULL;
    return true;
}

}

int IsGameMissing(int index)
{
    // As IsMissing answers an empty list, without the marks.
    if (MissingList.count == 0 || index < 0 || index >= GameCatalogueCapacity)
        return 0;
    const char* name = GameCatalogue.entries[index].shortName;
    if (name == NULL || !MarksReady())
        return IsMissing(name != NULL ? name : "");
    MissingMark& mark = Marks[index];
    if (mark.shortName != name) {
        mark.shortName = name;
        mark.missing = IsMissing(name);
    }
    return mark.missing;
}
