// Games whose rom is not in ./roms/: the 16-byte records of
// ./cfg/gamesifter-missing.cfg, loaded at start-up, remade by a rescan.
#ifndef GAMESIFTER_MISSING_H
#define GAMESIFTER_MISSING_H

// The short name, a NUL and spaces up to byte 11, then CR, LF, NUL and a
// byte nobody reads.
struct MissingRecord {
    char name[12];
    char cr;
    char lf;
    char nul;
    char spare;
};

struct MissingListRecord {
    int count;
    MissingRecord* records;
};

extern MissingListRecord MissingList;
extern const char MissingFilePath[];
// Counts the loads: answers remembered from one load hold until the next.
extern unsigned MissingListLoads;

void LoadMissing();
// LoadMissing as the card checker runs it, writing nothing: where the load
// would rescan, the boxes of a rescan that could not write the file, and
// an empty list.
void LoadMissingWritingNothing();
// 1 when a loaded record names `name`, ignoring case; else 0.
int IsMissing(const char* name);
// The same answer by comparing every record in turn: what IsMissing does
// when its index could not be allocated.
int IsMissingByWalk(const char* name);
// Writes the file whole from the probes; an old file that is there but
// cannot be read whole is kept, with a box that says why.
void RescanMissing();
// Whether the rom of `shortName` is on the card, probed as the rescan
// probes: the archive, else a file or folder named like the game.
int RomPresent(const char* shortName);
// Whether the missing-games file is there for LoadMissing to read.
int MissingFilePresent();

#endif
