// The settings of ./cfg/gamesifter.cfg and the "Reading Config" stage.
#ifndef GAMESIFTER_SETTINGS_H
#define GAMESIFTER_SETTINGS_H

#include "config/groups.h"

struct DriverLocation {
    char name[31];
    char path[81];
};

struct OptimizedDriver {
    char game[31];
    char path[81];
};

// Zero until the file sets it: there are no other defaults.
struct ConfigSettingsRecord {
    char DefaultFilterGroup[25];
    char DefaultFilter[25];
    char RunOnExitCommand[256];
    int RepeatDelay;
    int RepeatRate;
    int UpdateImageFreq;
    int AutoYearFilter;
    int AutoCloneOfFilter;
    int AutoGenreFilter;
    int AutoCategoryFilter;
    int AutoManufacturerFilter;
    FilterGroup* Groups;
    int GroupCount;
    int GroupCapacity;
    int CurrentGroup;
    DriverLocation* DriverLocations;
    int DriverLocationCount;
    int DriverLocationCapacity;
    int CurrentDriverLocation;
    OptimizedDriver* OptimizedDrivers;
    int OptimizedDriverCount;
    int OptimizedDriverCapacity;
    int OptimalDriverDisabled;
    int FilterMissingGames;
    // The Adv menu's three switches as the file set them: the selection
    // state carries the switches only when the menu changed one.
    int ConfiguredDriverLocation;
    int ConfiguredOptimalDriverDisabled;
    int ConfiguredFilterMissingGames;
};

extern ConfigSettingsRecord ConfigSettings;

// Catalogue, favorites, main file and missing list, in that order.
void ReadConfig();
void ParseConfig(const char* text);
// Reads and parses ./cfg/gamesifter.cfg; a message box when it is absent.
void ReadMainFile();
// Adds the built-in driver location when the file named none.
void EnsureDriverLocation();
void AddDriverLocation(const DriverLocation& location);
void SetDriverLocation(const char* name);
void ParseDriverLocations(const char* text, int& position);
void AddOptimizedDriver(const OptimizedDriver& driver);
void ParseOptimizedDrivers(const char* text, int& position);

#endif
