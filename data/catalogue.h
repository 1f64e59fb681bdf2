// The catalogue of games, read once from ./cfg/gamesifter-drivers.cfg.
#ifndef GAMESIFTER_CATALOGUE_H
#define GAMESIFTER_CATALOGUE_H

const int GameCatalogueCapacity = 2000;

// One game: one line of seven fields. The texts are owned copies.
struct GameEntry {
    char* description;
    char* shortName;
    char* year;
    char* manufacturer;
    char* cloneOf;
    char* genre;
    char* category;
    unsigned char favorite;
    unsigned char visible;
};

struct GameCatalogueRecord {
    int count;
    GameEntry entries[GameCatalogueCapacity];
};

extern GameCatalogueRecord GameCatalogue;
// Counts the reads: a read frees the texts of the one before, so a text
// remembered by its address is that same text only within one read.
extern unsigned GameCatalogueReads;

// The index of the first game whose short name is `shortName`, ignoring
// case; -1 for none.
int FindGame(const char* shortName);

// The short names in an index, for many lookups without a walk each; 0 when
// it cannot be allocated. FindGameIndexed gives FindGame's answer through it.
struct NameIndex;
int IndexShortNames(NameIndex& index);
int FindGameIndexed(const NameIndex& index, const char* shortName);

// Reads the drivers file into GameCatalogue; a missing file ends the program.
void ReadDrivers();

// The catalogue from a drivers file's text already in memory, read as
// ReadDrivers reads the file's.
void ReadDriversText(const char* text);

#endif
