#include "data/nameindex.h"

#include "config/casemap.h"

#include <limits.h>
#include <stdlib.h>

int NameIndexRefused = 0;

unsigned FoldedNameHash(const char* name, size_t limit)
{
    const unsigned char* c = reinterpret_cast<const unsigned char*>(name);
    unsigned hash = 0;
    if (limit == (size_t)-1) {
        // A whole name: the lookups' case, kept to the one test per byte.
        for (; *c != '\0'; c++)
            hash = hash * 31 + LowerCaseMap.to[*c];
    } else {
        for (; limit != 0 && *c != '\0'; limit--, c++)
            hash = hash * 31 + LowerCaseMap.to[*c];
    }
    // Spread the low bits, which pick the slot.
    return hash ^ (hash >> 15);
}

int CreateNameIndex(NameIndex& index, int items)
{
    index.slots = NULL;
    index.mask = 0;
    // At most half full, so that a probe for an absent name ends soon.
    unsigned size = 16;
    while (items > 0 && size / 2 < (unsigned)items) {
        if (size > UINT_MAX / 2 / sizeof(NameIndexSlot))
            return 0;
        size *= 2;
    }
    if (!NameIndexRefused)
        index.slots = static_cast<NameIndexSlot*>(malloc(size * sizeof(NameIndexSlot)));
    if (index.slots == NULL)
        return 0;
    for (unsigned i = 0; i < size; i++)
        index.slots[i].item = -1;
    index.mask = size - 1;
    return 1;
}

void ReleaseNameIndex(NameIndex& index)
{
    free(index.slots);
    index.slots = NULL;
    index.mask = 0;
}

void AddToNameIndex(NameIndex& index, unsigned hash, int item)
{
    unsigned at = hash & index.mask;
    while (index.slots[at].item >= 0)
        at = (at + 1) & index.mask;
    index.slots[at].hash = hash;
    index.slots[at].item = item;
}

int NextNameCandidate(const NameIndex& index, unsigned hash, unsigned& probe)
{
    // Nothing is ever taken out, so the run of full slots from the
    // hash's home holds every item added with that hash, in order.
    for (;;) {
        const NameIndexSlot& slot = index.slots[(hash + probe) & index.mask];
        if (slot.item < 0)
            return -1;
        probe++;
        if (slot.hash == hash)
            return slot.item;
    }
}
