// Filter groups: named, ordered lists of filters from Filter-Group
// statements of the main configuration file.
#ifndef GAMESIFTER_GROUPS_H
#define GAMESIFTER_GROUPS_H

enum FilterField {
    FieldAll = 0,
    FieldGame = 1,
    FieldDesc = 2,
    FieldManufacturer = 3,
    FieldYear = 4,
    FieldCloneOf = 5,
    FieldGenre = 6,
    FieldCategory = 7,
    FieldFavorite = 8
};

enum FilterOp {
    OpEquals = 0,
    OpStartsWith = 1,
    OpContains = 2,
    OpRegexp = 3
};

struct PatternMatchSet;

// One slot of a filter's value list. EQUALS, STARTS WITH and CONTAINS:
// upper-case texts ended by a NULL text. REGEXP: the include pattern's
// text, the EXCLUDE's or NULL (none, or one that did not compile), then
// the filter's match set (config/patternguard.h).
union FilterValue {
    char* text;
    PatternMatchSet* set;
};

struct Filter {
    char description[28];
    FilterField field;
    FilterOp op;
    FilterValue* values;
    // Run-time: kept by the filter engine.
    int cursor;
    int matchCount;
    int selectedEntry;
    int scannedCount;
};

struct FilterGroup {
    char name[52];
    Filter* filters;
    int capacity;
    int count;
    int currentFilterIndex;
};

// Handles one Filter-Group statement, after its keyword.
void ParseFilterGroup(const char* text, int& position);
// Reads the state word and the body; 1 for an enabled group, 0 if disabled.
int ParseFilterGroupBody(FilterGroup* group, const char* text, int& position);
FilterGroup* AddFilterGroup(const char* name);
void AddFilter(FilterGroup* group, const Filter& filter);
FilterField ReadFilterField(const char* text, int& position);
FilterOp ReadFilterOp(const char* text, int& position);
FilterField FilterFieldFromName(const char* name);
FilterOp FilterOpFromName(const char* name);
// Sets filter->values from the value text (upper-cased in place).
void BuildValueList(Filter* filter, char* valueText);
void FreeFilterGroups();

#endif
