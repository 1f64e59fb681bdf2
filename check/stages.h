// The selector's start-up, file by file, as the card checker runs it: the
// same readers, with their boxes and stops collected instead of shown, and
// what the checker learns on the way about where each part was read.
#ifndef GAMESIFTER_CHECK_STAGES_H
#define GAMESIFTER_CHECK_STAGES_H

#include "check/output.h"
#include "data/catalogue.h"

struct CheckedGroup {
    char name[52];
    CheckPlace place;
    // Its index in ConfigSettings.Groups, while it is enabled.
    int index;
    int enabled;
    // A fatal stop came inside it, so its filters were not all read.
    int cut;
    CheckPlace* filters;
    int filterCount;
    int filterCapacity;
    // Where each filter's include and EXCLUDE patterns were read, two
    // places a filter (line 0 for none): a filter's patterns are matched
    // when it is applied, and their reports are about these places.
    CheckPlace* patterns;
    int patternCount;
    int patternCapacity;
};

// An entry of Driver-Locations or Game-Optimized-Drivers.
struct CheckedEntry {
    CheckPlace place;
    // Read where an unquoted path had made the block's reading go astray:
    // what it holds is no entry the file meant.
    int astray;
};

struct CardPlacesRecord {
    // The files as far as the selector got with them: 1 when read to the end.
    int catalogueRead;
    int mainFileRead;
    // The missing-games file was there to be read, so the list holds what
    // the selector hides.
    int missingFileRead;
    CheckPlace games[GameCatalogueCapacity];
    int leftOutLines;
    CheckPlace firstLeftOutLine;
    CheckPlace defaultFilterGroup;
    CheckPlace defaultFilter;
    CheckPlace runOnExit;
    // The last of each; line 0 when the file gives none.
    CheckPlace repeatDelay;
    CheckPlace repeatRate;
    CheckPlace updateImageFreq;
    // The one of those three whose value began with "+", NULL for none.
    const char* plusValueSetting;
    CheckedEntry* driverLocations;
    int driverLocationCount;
    int driverLocationCapacity;
    CheckedEntry* optimizedDrivers;
    int optimizedDriverCount;
    int optimizedDriverCapacity;
    // Every group met, disabled ones too, in file order.
    CheckedGroup* groups;
    int groupCount;
    int groupCapacity;
};

extern CardPlacesRecord CardPlaces;

extern const char DriversFile[];
extern const char FavoritesFile[];
extern const char MainFile[];
extern const char MissingFile[];
extern const char SkinFile[];

// Reads the card in the current directory as the selector's start-up does.
void ReadCard();

// While on, what becomes of a filter's patterns as the checker applies it
// is reported about the lines they were read from.
void ListenToAppliedPatterns(int on);

#endif
