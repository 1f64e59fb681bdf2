/*
 * Sets what was read from a card against the files in its folder and warns where the two disagree.
 * WarnAboutCard runs the checks one after another; they share the records GameCatalogue,
 * ConfigSettings and CardPlaces, which must be filled before it is called. The settings and the
 * catalogue say what the card asks for, CardPlaces says at which line, and Warn puts the two
 * together. Relative paths are looked up from the working directory, so that has to be the card's
 * folder. The filter check works by running the real filter engine, so it changes settings for a
 * while.
 */
#include "check/warnings.h"

#include "check/gamenames.h"
#include "check/previewwarnings.h"
#include "check/screenfit.h"
#include "check/settingwarnings.h"
#include "check/stages.h"
#include "config/scanner.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/picturefile.h"

#include <SDL.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// For warnings about a whole file, a total or something built in, where no single line is the
// cause.
const CheckPlace NoPlace = { 0, 0 };
// Counts the ending NUL. MakePath relies on it as the size of the buffer it is given, so a
// caller's buffer must be at least this large.
const int PathSize = 512;
// Characters of its own path the selector keeps to find its folder.
const int ProgramPathKept = 255;

// The path made from `format` and a name; 0 when it does not fit, since a
// cut path would name some other file.
int MakePath(char* path, const char* format, const char* name)
{
    // snprintf returns the length the whole text needs without its NUL, so 511 still fits and 512
    // does not. "./images/%s.png" adds 13 characters, which leaves 498 for the name. A negative
    // result is a failed conversion.
    int length = snprintf(path, PathSize, format, name);
    return length >= 0 && length < PathSize;
}

// True for a folder as well as a file. stat follows links, so a link to nothing counts as absent.
int PathExists(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0;
}

// The test for a regular file is needed because folders usually carry the execute bit too and
// would pass access alone.
int IsExecutableFile(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

// The places run parallel to the catalogue's entries, so `index` must be that of an entry in
// GameCatalogue.
CheckPlace GamePlace(int index) { return CardPlaces.games[index]; }

void WarnAboutLeftOutAndDuplicates()
{
    // One warning at the first such line speaks for all of them.
    if (CardPlaces.leftOutLines > 0)
        Warn(DriversFile, CardPlaces.firstLeftOutLine,
             "%d game%s from this line on %s left out: the catalogue holds %d games", CardPlaces.leftOutLines,
             CardPlaces.leftOutLines == 1 ? "" : "s", CardPlaces.leftOutLines == 1 ? "is" : "are",
             GameCatalogueCapacity);
    for (int i = 0; i < GameCatalogue.count; i++) {
        // The index a lookup by this name ends at. If entries 3 and 7 share a name and the lookup
        // gives 3, entry 3 finds itself and is silent, while entry 7 is reported. A negative
        // answer would also be below `i`, hence the first test.
        int first = GameNamed(GameCatalogue.entries[i].shortName);
        if (first >= 0 && first < i)
            Warn(DriversFile, GamePlace(i),
                 "short name \"%s\" is also the game of line %d; favorites and optimized drivers only find that one",
                 GameCatalogue.entries[i].shortName, GamePlace(first).line);
    }
}

const char* ItOrThem(int count) { return count == 1 ? "it" : "them"; }

// Without a missing-games file, every game without a rom is news.
void CountGamesWithoutRom(int verbose)
{
    int missing = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        if (RomPresent(name))
            continue;
        // Counted whether or not the game is listed, because the closing line needs the total in
        // both modes.
        missing++;
        if (verbose)
            Warn(DriversFile, GamePlace(i), "no rom for %s: neither roms/%s.zip nor roms/%s", name, name, name);
    }
    if (missing > 0)
        Warn(DriversFile, NoPlace, "%d of %d games have no rom in roms/%s", missing, GameCatalogue.count,
             verbose ? "" : " (--verbose lists them)");
}

// With a missing-games file, the games it names are known to be without a
// rom; only where the file and the roms disagree is there news. A name too
// long for a record is never in the file, so a rescan cannot help it.
void SetRomsAgainstTheMissingList(int verbose)
{
    // Rom and list can agree in two ways, which are silent, and disagree in two. A game with
    // neither rom nor entry is split further by whether its name fits a record, since the advice
    // to rescan holds only for those that fit.
    int unlisted = 0, found = 0, tooLong = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        int present = RomPresent(name);
        int listed = IsMissing(name);
        if (present && listed) {
            found++;
            if (verbose)
                Warn(DriversFile, GamePlace(i), "the rom of %s is in roms/, but the missing-games list names it", name);
        } else if (!present && !listed) {
            // Strictly less, to leave a byte for the NUL. sizeof does not evaluate its operand, so
            // no record is made here.
            int fits = strlen(name) < sizeof(MissingRecord().name);
            if (fits)
                unlisted++;
            else
                tooLong++;
            const char* why = fits ? "the missing-games list does not name it"
                                   : "its name is too long for the missing-games list";
            if (verbose)
                Warn(DriversFile, GamePlace(i), "no rom for %s: neither roms/%s.zip nor roms/%s, and %s", name, name,
                     name, why);
        }
    }
    const char* more = verbose ? "" : " (--verbose lists them)";
    // The totals are reported against the missing-games file, which a rescan would change, while
    // the single games above are reported at their catalogue lines.
    if (unlisted > 0)
        Warn(MissingFile, NoPlace,
             "the missing-games list is out of date: %d game%s no rom but %s not in it; a rescan from the menu adds "
             "%s%s",
             unlisted, unlisted == 1 ? " has" : "s have", unlisted == 1 ? "is" : "are", ItOrThem(unlisted), more);
    if (found > 0)
        Warn(MissingFile, NoPlace,
             "the missing-games list is out of date: %d game%s it names %s a rom in roms/ now; a rescan from the "
             "menu takes %s out%s",
             found, found == 1 ? "" : "s", found == 1 ? "has" : "have", ItOrThem(found), more);
    if (tooLong > 0)
        Warn(MissingFile, NoPlace,
             "%d game%s without a rom %s a short name longer than 11 characters, which the missing-games list "
             "cannot hold: the selector always shows %s%s",
             tooLong, tooLong == 1 ? "" : "s", tooLong == 1 ? "has" : "have", ItOrThem(tooLong), more);
}

// The picture, or NULL after a warning about `fileName` that it is none.
SDL_Surface* LoadPicture(const char* fileName, const char* path)
{
    // The caller owns the surface and must free it.
    SDL_Surface* picture = LoadPictureFile(path);
    if (picture == NULL)
        Warn(fileName, NoPlace, "not a picture the selector can load: %s", SDL_GetError());
    return picture;
}

void WarnAboutPreviews(int verbose)
{
    int missing = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        char path[PathSize];
        // A name too long to make a path counts as having no preview. A picture that is there but
        // does not load gets LoadPicture's warning instead and is not counted as missing.
        if (MakePath(path, "./images/%s.png", name) && PathExists(path)) {
            // `path + 2` drops the "./", so warnings name the file as images/name.png.
            SDL_Surface* picture = LoadPicture(path + 2, path);
            if (picture != NULL) {
                NotePreviewFit(path + 2, picture);
                NotePreviewSeeThroughPixels(path + 2, picture);
                SDL_FreeSurface(picture);
            }
            continue;
        }
        missing++;
        if (verbose)
            Warn(DriversFile, GamePlace(i), "no preview picture images/%s.png for %s", name, name);
    }
    if (missing > 0)
        Warn(DriversFile, NoPlace, "%d of %d games have no preview picture in images/%s", missing,
             GameCatalogue.count, verbose ? "" : " (--verbose lists them)");
    // Takes no picture itself, so it has to follow the loop that hands every loaded one to
    // NotePreviewFit.
    WarnAboutPreviewsFit(verbose);
}

// A skin that cannot be loaded was reported as the selector's box.
void WarnAboutSkin()
{
    SDL_Surface* skin = LoadPictureFile("./skins/gp2xmenu.bmp");
    if (skin == NULL)
        return;
    if (skin->w != 320 || skin->h != 240)
        Warn(SkinFile, NoPlace, "%dx%d: the screen is 320x240", skin->w, skin->h);
    SDL_FreeSurface(skin);
}

// Finds the record of a group by its index in ConfigSettings.Groups. The two arrays do not run
// parallel: a disabled group gives its slot back in ParseFilterGroup, so with A disabled and B
// enabled after it, B is second in the file but has slot 0. The slot alone could therefore fit a
// disabled group too, hence the test of `enabled`.
const CheckedGroup* CheckedGroupAt(int index)
{
    for (int i = 0; i < CardPlaces.groupCount; i++) {
        const CheckedGroup& group = CardPlaces.groups[i];
        if (group.enabled && group.index == index)
            return &group;
    }
    return NULL;
}

// Every filter applied to the whole catalogue, missing roms or not.
void WarnAboutFilters()
{
    // Switched off while the filters run and put back below. Left on, a filter whose games all
    // lack roms could be reported as matching nothing.
    int filterMissing = ConfigSettings.FilterMissingGames;
    ConfigSettings.FilterMissingGames = 0;
    // A pattern's reports point the output at its line, for their time.
    CheckOutputRecord before = CheckOutput;
    ListenToAppliedPatterns(1);
    // Emptied so that the counts are those of the filter alone. It is not put back afterwards.
    QuickFilterText[0] = '\0';
    for (int g = 0; g < ConfigSettings.GroupCount; g++) {
        const CheckedGroup* checked = CheckedGroupAt(g);
        if (checked == NULL || checked->cut)
            continue;
        FilterGroup& group = ConfigSettings.Groups[g];
        // Needs no catalogue, so it comes before the test for one. Without games every filter
        // would match nothing, and each would be reported for no fault of its own.
        if (group.count == 0) {
            Warn(MainFile, checked->place, "group \"%s\" has no filters: its list is empty", group.name);
            continue;
        }
        if (!CardPlaces.catalogueRead || GameCatalogue.count == 0)
            continue;
        // ApplyFilter takes no arguments: CurrentGroup and currentFilterIndex choose the filter,
        // and its result is read from matchCount. Both indexes stay at the last filter tried.
        ConfigSettings.CurrentGroup = g;
        // The filters and their places are separate arrays, so the index has to stay within both
        // counts.
        for (int f = 0; f < group.count && f < checked->filterCount; f++) {
            group.currentFilterIndex = f;
            ApplyFilter();
            if (group.filters[f].matchCount == 0)
                Warn(MainFile, checked->filters[f], "filter \"%s\" of group \"%s\" matches no game of the catalogue",
                     group.filters[f].description, group.name);
        }
    }
    ConfigSettings.FilterMissingGames = filterMissing;
    ListenToAppliedPatterns(0);
    // Later warnings would otherwise carry the line of the last pattern reported. Copying fields
    // rather than the whole record leaves anything else in CheckOutput as the run left it.
    CheckOutput.fileName = before.fileName;
    CheckOutput.columns = before.columns;
    CheckOutput.place = before.place;
}

void WarnAboutDefaults()
{
    // Works from the group to the filter, since a default filter has a meaning only within its
    // group. Names are compared without regard to case.
    const ConfigSettingsRecord& settings = ConfigSettings;
    if (settings.DefaultFilterGroup[0] == '\0') {
        if (settings.DefaultFilter[0] != '\0')
            Warn(MainFile, CardPlaces.defaultFilter, "DEFAULT-FILTER is not used without DEFAULT-FILTER-GROUP");
        return;
    }
    int found = -1;
    // Stops at the first group of that name, so a later one with the same name is not searched for
    // the filter.
    for (int g = 0; g < settings.GroupCount && found < 0; g++) {
        if (strcasecmp(settings.Groups[g].name, settings.DefaultFilterGroup) == 0)
            found = g;
    }
    // Disabled groups are not in the settings, so they are looked up in CardPlaces. A name that no
    // group has ends here without a warning.
    if (found < 0) {
        for (int i = 0; i < CardPlaces.groupCount; i++) {
            const CheckedGroup& group = CardPlaces.groups[i];
            if (!group.enabled && strcasecmp(group.name, settings.DefaultFilterGroup) == 0) {
                Warn(MainFile, CardPlaces.defaultFilterGroup,
                     "DEFAULT-FILTER-GROUP names the group \"%s\" of line %d, which is disabled", group.name,
                     group.place.line);
                break;
            }
        }
        return;
    }
    if (settings.DefaultFilter[0] == '\0')
        return;
    const FilterGroup& group = settings.Groups[found];
    for (int f = 0; f < group.count; f++) {
        if (strcasecmp(group.filters[f].description, settings.DefaultFilter) == 0)
            return;
    }
    Warn(MainFile, CardPlaces.defaultFilter, "DEFAULT-FILTER \"%s\" is not a filter of the group \"%s\"",
         settings.DefaultFilter, group.name);
}

// Absolute paths are the console's own; the card cannot tell about them.
int MissingFromCard(const char* path) { return path[0] != '/' && !IsExecutableFile(path); }

void WarnAboutDrivers()
{
    const ConfigSettingsRecord& settings = ConfigSettings;
    for (int i = 0; i < settings.DriverLocationCount; i++) {
        const DriverLocation& location = settings.DriverLocations[i];
        if (!MissingFromCard(location.path))
            continue;
        // Places exist only for the locations the file itself gives. With 3 places and 5
        // locations, indexes 3 and 4 are built in and have no line to point at.
        if (i < CardPlaces.driverLocationCount) {
            if (!CardPlaces.driverLocations[i].astray)
                Warn(MainFile, CardPlaces.driverLocations[i].place,
                     "driver location \"%s\" runs \"%s\", which is not an executable file on the card",
                     location.name, location.path);
        } else if (CardPlaces.mainFileRead) {
            Warn(MainFile, NoPlace,
                 "the built-in driver location \"%s\" runs \"%s\", which is not an executable file on the card",
                 location.name, location.path);
        }
    }
    for (int i = 0; i < settings.OptimizedDriverCount && i < CardPlaces.optimizedDriverCount; i++) {
        const OptimizedDriver& driver = settings.OptimizedDrivers[i];
        const CheckedEntry& entry = CardPlaces.optimizedDrivers[i];
        if (entry.astray)
            continue;
        // Independent of the next test: one entry can be warned about twice, for its program and
        // for its game.
        if (MissingFromCard(driver.path))
            Warn(MainFile, entry.place,
                 "optimized driver of \"%s\" runs \"%s\", which is not an executable file on the card", driver.game,
                 driver.path);
        // If the catalogue was not read, the lookup proves nothing about the game.
        if (CardPlaces.catalogueRead && GameNamed(driver.game) < 0)
            Warn(MainFile, entry.place, "optimized driver for \"%s\", which is not in the catalogue",
                 driver.game);
    }
}

// The program word of RUN-ON-EXIT, read as the exit reads it: a quoted
// word, or one up to white space.
void ReadProgramWord(const char* command, char* word, int size)
{
    // `"./my games/run" -x` gives ./my games/run, and `./run -x` gives ./run. A quote that is
    // never closed takes the rest of the text, and a word longer than `size` - 1 is cut there.
    int position = 0;
    SkipBlanks(command, position);
    int quoted = command[position] == '"';
    if (quoted)
        position++;
    int length = 0;
    for (; command[position] != '\0' && length < size - 1; position++) {
        // isspace is undefined for negative values, which a plain char can have for bytes beyond
        // ASCII.
        unsigned char c = (unsigned char)command[position];
        if (quoted ? c == '"' : isspace(c) != 0)
            break;
        word[length++] = (char)c;
    }
    word[length] = '\0';
}

void WarnAboutRunOnExit()
{
    const char* command = ConfigSettings.RunOnExitCommand;
    if (command[0] == '\0')
        return;
    char program[PathSize];
    ReadProgramWord(command, program, sizeof program);
    // EXIT names no file, and an absolute path belongs to the console, as in MissingFromCard. An
    // empty quoted word passes on to the test below and is reported, as no file has an empty name.
    if (strcasecmp(program, "EXIT") == 0 || program[0] == '/')
        return;
    // The exit finds the program from the card's folder, then runs it in
    // its own.
    if (!IsExecutableFile(program))
        Warn(MainFile, CardPlaces.runOnExit, "RUN-ON-EXIT program \"%s\" is not an executable file on the card",
             program);
}

// The selector keeps 255 characters of its own path before it looks for the
// "/" that ends its folder: from a folder of 255 or more it cannot find its
// way home, as the emulator starts it again by that path after a game.
void WarnAboutFolderPath()
{
    char folder[4096];
    // Fails when the path does not fit or cannot be found out; nothing is then known about its
    // length, so nothing is said.
    if (getcwd(folder, sizeof folder) == NULL)
        return;
    // With a folder of 254 characters the "/" after it is character 255, the last one kept. With
    // 255 it is already lost, so the warning starts there.
    int length = (int)strlen(folder);
    if (length < ProgramPathKept)
        return;
    Warn("gamesifter.gpe", NoPlace,
         "the card's folder is %d characters long here: the selector keeps %d characters of its own path, so it "
         "cannot enter its own folder and stops with \"Unable to find drivers ./cfg/gamesifter-drivers.cfg\"; its "
         "folder's path must be shorter than %d characters",
         length, ProgramPathKept, ProgramPathKept);
}

}

void WarnAboutCard(int verbose)
{
    WarnAboutFolderPath();
    // These checks walk the catalogue, so they would say nothing useful about one that was not
    // read. An empty one is harmless to them, as their loops do not run.
    if (CardPlaces.catalogueRead) {
        if (GameCatalogue.count == 0)
            Warn(DriversFile, NoPlace, "the catalogue holds no game");
        WarnAboutLeftOutAndDuplicates();
        if (CardPlaces.missingFileRead)
            SetRomsAgainstTheMissingList(verbose);
        else
            CountGamesWithoutRom(verbose);
        WarnAboutPreviews(verbose);
    }
    WarnAboutSkin();
    // After a stop, what the file did not get to say is no news.
    if (ConfigSettings.GroupCount == 0 && CardPlaces.mainFileRead)
        Warn(MainFile, NoPlace, "no enabled Filter-Group: the list shows no games");
    WarnAboutHardSettings();
    // Called even without a catalogue, because it also reports empty groups; it tests for the
    // catalogue itself.
    WarnAboutFilters();
    // The default's group may stand after the point where a reading stopped, so an unfinished
    // reading cannot show that it is absent.
    if (CardPlaces.mainFileRead)
        WarnAboutDefaults();
    WarnAboutDrivers();
    WarnAboutRunOnExit();
    WarnAboutScreenFit(verbose);
}
