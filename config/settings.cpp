/*
 * Fills ConfigSettings from the main configuration file and runs the whole start-up reading around
 * it. ReadConfig fixes the order of the stages, ReadMainFile brings the text into memory, and
 * ParseConfig takes it one keyword at a time. The block parsers and value readers share a single
 * position by reference, so each must leave it just behind what it consumed. Entries of the two
 * driver lists end up in growing arrays through Append. The choice of a driver location waits
 * until the text is read, because it is stored as an index into one of those arrays.
 */
#include "config/settings.h"

#include "config/patternguard.h"
#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/favorites.h"
#include "data/grow.h"
#include "data/missing.h"
#include "data/wholefile.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Static storage makes it all zero before any code runs, so the arrays start as NULL with count
// and capacity 0, and Append needs no separate set-up.
ConfigSettingsRecord ConfigSettings;

namespace {

const int KeywordSize = 256;
const int DriverLocationNameSize = 81;

// "{" opens a block of entries; without it the file cannot be read on.
void OpenEntryBlock(const char* text, int& position, const char* missingBrace)
{
    SkipBlanks(text, position);
    if (text[position] != '{') {
        // The precision in the format shows at most 20 characters of what stands there, not the
        // whole rest of the file.
        MessageBox("Current : |%-20.20s|", text + position);
        FatalError("%s", missingBrace);
        return;
    }
    position++;
}

// A name, an optional "=", a path, then one separator character (which may
// be a "}" standing right after the path).
void ReadEntry(const char* text, int& position, char* name, int nameSize, char* path, int pathSize)
{
    ReadToken(text, position, name, nameSize);
    ReadValue(text, position, path, pathSize);
    // At the end of the text the position stays on the NUL; one step further and the next reader
    // would run past the buffer.
    if (text[position] != '\0')
        position++;
}

// Copies the record byte for byte, which suits only plain types like the two used here, with fixed
// char arrays and no pointers of their own. The slot at `count` may be written only after
// MakeRoom.
template <class Record>
void Append(Record*& records, int& count, int& capacity, const Record& record)
{
    MakeRoom(records, count, capacity);
    memcpy(&records[count], &record, sizeof record);
    count++;
}

// The text being parsed; kept where the leak checker sees it when a fatal
// stop that the checker or a test catches jumps out of the parse.
char* MainFileText = NULL;

}

void ReadMainFile()
{
    char path[256];
    snprintf(path, sizeof path, "%s%s", "./cfg/", "gamesifter.cfg");
    // Not NULL only when a fatal stop jumped out of an earlier parse; otherwise this does nothing.
    free(MainFileText);
    long failedAllocation, size;
    MainFileText = ReadWholeFile(path, failedAllocation, size);
    if (MainFileText == NULL) {
        MessageBox("%s not found", path);
        return;
    }
    // Gets the size as read, since ParseConfig measures with strlen and reads nothing behind a NUL
    // byte.
    LogNulByte(path, MainFileText, size);
    ParseConfig(MainFileText);
    free(MainFileText);
    MainFileText = NULL;
}

void EnsureDriverLocation()
{
    if (ConfigSettings.DriverLocationCount != 0)
        return;
    DriverLocation location;
    memset(&location, 0, sizeof location);
    snprintf(location.name, sizeof location.name, "%s", "standard");
    snprintf(location.path, sizeof location.path, "%s", "./romrunner.gpe");
    AddDriverLocation(location);
}

void ReadConfig()
{
    // A capacity other than 0 means an earlier read left groups behind, which go before the new
    // ones are read.
    if (ConfigSettings.GroupCapacity != 0)
        FreeFilterGroups();
    // Comes before the favorites, which are looked up by short name in the catalogue and flag its
    // entries.
    ReadDrivers();
    ConfigFavorites* favorites = new ConfigFavorites("./cfg/gamesifter-favorites.cfg");
    favorites->ParseText();
    ReadMainFile();
    // After the main file: it reads Filter-Missing-Games.
    LoadMissing();
    EnsureDriverLocation();
    delete favorites;
}

// Each pass reads a keyword and lets its branch consume the value or block. A repeated single
// setting overwrites the earlier one, while a repeated driver block adds to its list. After an
// unknown keyword only that word has been consumed, so what follows it is read as the next
// keyword.
void ParseConfig(const char* text)
{
    ConfigSettingsRecord& settings = ConfigSettings;
    int length = (int)strlen(text);
    int position = 0;
    char pendingDriverLocation[DriverLocationNameSize] = "";
    int pendingDriverLocationAt = 0;
    // The record keeps the address of `position` and so follows the parse by itself. That variable
    // is local, so EndReadingText has to come before the return.
    BeginReadingText(text, &position);
    for (;;) {
        char keyword[KeywordSize];
        ReadToken(text, position, keyword, sizeof keyword);
        // A keyword that ends the text has nothing after it to act on.
        if (position >= length || keyword[0] == '\0') {
            // Text is left here only when the token was empty, as with a pair of quotes with
            // nothing between them. A bare "RUN-ON-EXIT" ending the text stops at position 11 of
            // 11, on the NUL, and leaves no mark.
            if (text[position] != '\0')
                MarkReading(MarkUnreadRest);
            break;
        }
        printf("Config : %s\n", keyword);
        MarkReading(MarkSetting, keyword);
        if (strcasecmp(keyword, "DEFAULT-FILTER-GROUP") == 0)
            ReadValue(text, position, settings.DefaultFilterGroup, sizeof settings.DefaultFilterGroup);
        else if (strcasecmp(keyword, "RUN-ON-EXIT") == 0)
            ReadValue(text, position, settings.RunOnExitCommand, sizeof settings.RunOnExitCommand);
        else if (strcasecmp(keyword, "DEFAULT-FILTER") == 0)
            ReadValue(text, position, settings.DefaultFilter, sizeof settings.DefaultFilter);
        else if (strcasecmp(keyword, "Repeat-Delay") == 0)
            settings.RepeatDelay = ReadInt(text, position);
        else if (strcasecmp(keyword, "Repeat-Rate") == 0)
            settings.RepeatRate = ReadInt(text, position);
        else if (strcasecmp(keyword, "Auto-Year-Filter") == 0)
            settings.AutoYearFilter = ReadBool(text, position);
        else if (strcasecmp(keyword, "Auto-CloneOf-Filter") == 0)
            settings.AutoCloneOfFilter = ReadBool(text, position);
        else if (strcasecmp(keyword, "Auto-Genre-Filter") == 0)
            settings.AutoGenreFilter = ReadBool(text, position);
        else if (strcasecmp(keyword, "Auto-Category-Filter") == 0)
            settings.AutoCategoryFilter = ReadBool(text, position);
        else if (strcasecmp(keyword, "Auto-Manufacturer-Filter") == 0)
            settings.AutoManufacturerFilter = ReadBool(text, position);
        else if (strcasecmp(keyword, "Update-Image-Freq") == 0)
            settings.UpdateImageFreq = ReadInt(text, position);
        else if (strcasecmp(keyword, "Filter-Missing-Games") == 0)
            settings.FilterMissingGames = ReadBool(text, position);
        else if (strcasecmp(keyword, "Default-Driver-Location") == 0) {
            ReadValue(text, position, pendingDriverLocation, sizeof pendingDriverLocation);
            // Taken right after ReadValue, while the last token is still the location's name.
            pendingDriverLocationAt = ReadingPlace.tokenStart;
        }
        else if (strcasecmp(keyword, "Driver-Locations") == 0)
            ParseDriverLocations(text, position);
        else if (strcasecmp(keyword, "Game-Optimized-Drivers") == 0)
            ParseOptimizedDrivers(text, position);
        else if (strcasecmp(keyword, "Filter-Group") == 0)
            ParseFilterGroup(text, position);
        else
            MessageBox("Pos [%d/%d] Unknown ident %s", position, length, keyword);
    }
    // No pattern is compiled after the file's last line.
    EndPatternReading();
    // Applied after the whole file, so the block may come before or after it.
    if (pendingDriverLocation[0] != '\0') {
        // Its report is about the line that named it.
        PointReadingAt(pendingDriverLocationAt);
        SetDriverLocation(pendingDriverLocation);
    }
    // Copied after SetDriverLocation, so that the index kept is the one the file chose.
    settings.ConfiguredDriverLocation = settings.CurrentDriverLocation;
    settings.ConfiguredOptimalDriverDisabled = settings.OptimalDriverDisabled;
    settings.ConfiguredFilterMissingGames = settings.FilterMissingGames;
    EndReadingText();
}

void AddDriverLocation(const DriverLocation& location)
{
    Append(ConfigSettings.DriverLocations, ConfigSettings.DriverLocationCount,
           ConfigSettings.DriverLocationCapacity, location);
}

// The first match in list order wins, ignoring case: with "standard", "fast" and "FAST" stored,
// "Fast" gives index 1. Without a match the current index stays as it was.
void SetDriverLocation(const char* name)
{
    for (int i = 0; i < ConfigSettings.DriverLocationCount; i++) {
        if (strcasecmp(name, ConfigSettings.DriverLocations[i].name) == 0) {
            ConfigSettings.CurrentDriverLocation = i;
            return;
        }
    }
    MessageBox("Unable to set driver location %s", name);
}

void ParseDriverLocations(const char* text, int& position)
{
    OpenEntryBlock(text, position, "Error reading driver locations, excepted {");
    // BlockContinues also consumes the closing brace, so ParseConfig goes on with the keyword
    // behind the block. An empty block adds nothing.
    while (BlockContinues(text, position)) {
        MarkReading(MarkDriverLocation);
        DriverLocation location;
        // Append copies all 112 bytes, 31 of name and 81 of path, including those behind the NULs
        // that the readers need not write.
        memset(&location, 0, sizeof location);
        ReadEntry(text, position, location.name, sizeof location.name, location.path, sizeof location.path);
        AddDriverLocation(location);
    }
}

void AddOptimizedDriver(const OptimizedDriver& driver)
{
    Append(ConfigSettings.OptimizedDrivers, ConfigSettings.OptimizedDriverCount,
           ConfigSettings.OptimizedDriverCapacity, driver);
}

void ParseOptimizedDrivers(const char* text, int& position)
{
    OpenEntryBlock(text, position, "Error reading game optimized drivers, excepted {");
    while (BlockContinues(text, position)) {
        MarkReading(MarkOptimizedDriver);
        OptimizedDriver driver;
        memset(&driver, 0, sizeof driver);
        ReadEntry(text, position, driver.game, sizeof driver.game, driver.path, sizeof driver.path);
        AddOptimizedDriver(driver);
    }
}
