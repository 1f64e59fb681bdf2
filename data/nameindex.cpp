#include "data/nameindex.h"

#include <limits.h>
#include <stdlib.h>

int NameIndexRefused = 0;

unsigned FoldedNameHash(const char* name, size_t limit)
{
    // FNV-1a over the lower-cased bytes.
    unsigned hash = 2166136261u;
    for (size_t i = 0; i < limit && name[i] != '\0'; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c >= 'A' && c <= 'Z')
            c = (unsigned char)(c - 'A' + 'a');
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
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
