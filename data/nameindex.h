// A table that finds items by name without regard to case, in place of a
// walk that compares every name as strcasecmp does (in the C locale the
// program runs in, where only A..Z and a..z pair up).
#ifndef GAMESIFTER_NAMEINDEX_H
#define GAMESIFTER_NAMEINDEX_H

#include <stddef.h>

struct NameIndexSlot {
    unsigned hash;
    // -1: empty.
    int item;
};

struct NameIndex {
    NameIndexSlot* slots;
    unsigned mask;
};

// The hash of a name up to its NUL or its `limit`-th character, whatever
// the case of its letters: names that compare equal hash the same.
unsigned FoldedNameHash(const char* name, size_t limit);

// An empty index with room for `items`; 0 when it cannot be allocated.
int CreateNameIndex(NameIndex& index, int items);
// Non-zero: every CreateNameIndex fails, as when memory has run out, so that
// the walks the readers fall back to can be checked.
extern int NameIndexRefused;
void ReleaseNameIndex(NameIndex& index);

// Items of the same hash are met by NextNameCandidate in the order they
// were added, so a lookup finds the first of equal names first.
void AddToNameIndex(NameIndex& index, unsigned hash, int item);

// The items added with `hash`, one per call from `probe` = 0 on; -1 after
// the last. The caller compares the names: different ones may share a hash.
int NextNameCandidate(const NameIndex& index, unsigned hash, unsigned& probe);

#endif
