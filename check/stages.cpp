/*
 * Runs the selector's readers one after another and records where in the card's files each part
 * was read. ReadCard makes NoteMark the readers' listener, then passes each stage to RunStage,
 * whose setjmp lets a fatal stop end that stage alone while the later ones still run. Marks fill
 * CardPlaces; a group's marks gather in PendingGroup until the next group, or the end of the main
 * file, shows whether it was kept. The order matters: favorites are looked up in the index of the
 * catalogue's names, and the defaults are chosen among the groups read before.
 */
#include "check/stages.h"

#include "check/cataloguefields.h"
#include "check/doubling.h"
#include "check/gamenames.h"
#include "check/misread.h"
#include "check/screenfit.h"
#include "check/valuewarnings.h"
#include "config/patternguard.h"
#include "guard/patternworker.h"
#include "config/readingplace.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/favorites.h"
#include "data/missing.h"
#include "filter/engine.h"
#include "ui/skin.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

CardPlacesRecord CardPlaces;

// These paths are relative, so the card's folder must be the current directory.
const char DriversFile[] = "cfg/gamesifter-drivers.cfg";
const char FavoritesFile[] = "cfg/gamesifter-favorites.cfg";
const char MainFile[] = "cfg/gamesifter.cfg";
const char MissingFile[] = "cfg/gamesifter-missing.cfg";
const char SkinFile[] = "skins/gp2xmenu.bmp";

namespace {

// The group whose filters are being read; its fate is known only once the
// next group begins or the file ends.
CheckedGroup PendingGroup;
// 1 while PendingGroup holds a group that is not yet in CardPlaces.groups.
int GroupPending = 0;

// Points into the frame of the running RunStage, and is NULL between stages.
jmp_buf* StopJump = NULL;

// Handed to StartCheckOutput as the way out of a fatal stop; it can work only while a stage runs,
// since the jump needs RunStage's live frame.
void JumpBackFromStop() { longjmp(*StopJump, 1); }

// Runs one stage of the start-up; 0 when a fatal stop ended it.
int RunStage(void (*stage)())
{
    jmp_buf target;
    StopJump = &target;
    // setjmp gives 0 when first passed, and 1 when JumpBackFromStop returns here out of the stage.
    if (setjmp(target) != 0) {
        StopJump = NULL;
        // The jump skipped whatever the reader would have done after its text.
        // PointAtAppliedPattern takes a ReadingPlace.text that is not NULL as a file still being
        // read.
        EndReadingText();
        return 0;
    }
    stage();
    StopJump = NULL;
    return 1;
}

void AddPlace(CheckPlace*& places, int& count, int& capacity, CheckPlace place)
{
    // Room is made before the write and may move the array, hence the references to the caller's
    // pointer and capacity.
    MakeRoomDoubling(places, count, capacity);
    places[count++] = place;
}

void AddEntry(CheckedEntry*& entries, int& count, int& capacity, CheckPlace place, int astray)
{
    MakeRoomDoubling(entries, count, capacity);
    entries[count].place = place;
    entries[count].astray = astray;
    count++;
}

// A disabled group gives its slot to the next group, so a group was enabled
// when its index is below the count of groups kept before the next one.
void FinishPendingGroup(int groupsKept, int cut)
{
    // Nothing is pending before the first group, or at the end of a file without groups.
    if (!GroupPending)
        return;
    GroupPending = 0;
    // A group with index 0 that was disabled leaves its slot to the next, which passes 0 here: 0 <
    // 0 fails. Had it been kept, the next group would have index 1 and pass 1: 0 < 1 holds.
    PendingGroup.enabled = PendingGroup.index < groupsKept;
    PendingGroup.cut = cut;
    MakeRoomDoubling(CardPlaces.groups, CardPlaces.groupCount, CardPlaces.groupCapacity);
    // The copy takes over the filters and patterns arrays; PendingGroup must not free them or add
    // to them afterwards.
    CardPlaces.groups[CardPlaces.groupCount++] = PendingGroup;
}

void BeginGroup(const char* name, CheckPlace place)
{
    // The new group is already counted when its mark comes, so this is both its own index and the
    // number of groups kept before it.
    int index = ConfigSettings.GroupCount - 1;
    // Must come before the memset, which wipes the previous group.
    FinishPendingGroup(index, 0);
    memset(&PendingGroup, 0, sizeof PendingGroup);
    snprintf(PendingGroup.name, sizeof PendingGroup.name, "%s", name);
    PendingGroup.place = place;
    PendingGroup.index = index;
    GroupPending = 1;
}

void NoteSetting(const char* keyword, CheckPlace place)
{
    // The last of a setting given twice is the one that counts.
    if (strcasecmp(keyword, "DEFAULT-FILTER-GROUP") == 0)
        CardPlaces.defaultFilterGroup = place;
    else if (strcasecmp(keyword, "DEFAULT-FILTER") == 0)
        CardPlaces.defaultFilter = place;
    else if (strcasecmp(keyword, "RUN-ON-EXIT") == 0)
        CardPlaces.runOnExit = place;
    else if (strcasecmp(keyword, "Repeat-Delay") == 0)
        CardPlaces.repeatDelay = place;
    else if (strcasecmp(keyword, "Repeat-Rate") == 0)
        CardPlaces.repeatRate = place;
    else if (strcasecmp(keyword, "Update-Image-Freq") == 0)
        CardPlaces.updateImageFreq = place;
    // Passed on for every keyword, also those whose place is not kept above.
    NoteKeywordRead(keyword);
}

void CheckFavoriteName(const char* name)
{
    // After a stop in the catalogue the game may simply not have been reached, so no name is
    // judged.
    if (!CardPlaces.catalogueRead)
        return;
    if (GameNamed(name) >= 0)
        return;
    size_t length = strlen(name);
    if (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t'))
        WarnHere("favorite \"%s\" names no game of the catalogue (blanks after a name are part of it)", name);
    else
        WarnHere("favorite \"%s\" names no game of the catalogue", name);
}

// A filter's patterns are matched as it is applied, after the file is
// read: what is said of them is about where they were read.
void PointAtAppliedPattern(int exclude)
{
    // While a file is being read the current place is already the right one.
    if (ReadingPlace.text != NULL || ConfigSettings.Groups == NULL)
        return;
    int g = ConfigSettings.CurrentGroup;
    // With no valid current group f is -1, and the loop below then passes over every group.
    int f = g >= 0 && g < ConfigSettings.GroupCount ? ConfigSettings.Groups[g].currentFilterIndex : -1;
    for (int i = 0; i < CardPlaces.groupCount; i++) {
        // A disabled group can have the same index as the enabled one after it, so the index alone
        // does not identify a group.
        const CheckedGroup& group = CardPlaces.groups[i];
        if (!group.enabled || group.index != g || f < 0 || 2 * f + 1 >= group.patternCount)
            continue;
        CheckFile(MainFile, 1);
        // For f = 3 the include pattern is at 6 and the EXCLUDE pattern at 7.
        CheckOutput.place = group.patterns[2 * f + (exclude != 0)];
        return;
    }
}

// What `name` and `number` hold depends on the mark: `number` is a count of fields for a skipped
// line, an exclude flag for a pattern, and a packed field and operator for a filter value.
void NoteMark(ReadingMark mark, const char* name, int number)
{
    CheckPlace place = CurrentPlace();
    switch (mark) {
    case MarkSetting:
        NoteSetting(name, place);
        break;
    case MarkDriverLocation:
        AddEntry(CardPlaces.driverLocations, CardPlaces.driverLocationCount, CardPlaces.driverLocationCapacity,
                 place, NoteEntryRead(0));
        break;
    case MarkOptimizedDriver:
        AddEntry(CardPlaces.optimizedDrivers, CardPlaces.optimizedDriverCount,
                 CardPlaces.optimizedDriverCapacity, place, NoteEntryRead(1));
        break;
    case MarkGroup:
        BeginGroup(name, place);
        break;
    case MarkFilter:
        if (GroupPending) {
            // One place in filters goes with two in patterns, so that filter f has its patterns at
            // 2 * f and 2 * f + 1. Adding to one array alone would shift the reports of all later
            // filters.
            AddPlace(PendingGroup.filters, PendingGroup.filterCount, PendingGroup.filterCapacity, place);
            CheckPlace none = { 0, 0 };
            AddPlace(PendingGroup.patterns, PendingGroup.patternCount, PendingGroup.patternCapacity, none);
            AddPlace(PendingGroup.patterns, PendingGroup.patternCount, PendingGroup.patternCapacity, none);
        }
        NoteFilterDescriptionRead(name);
        break;
    case MarkPatternRead:
        // Fills a slot of the latest filter: after three filters patternCount is 6, so the include
        // pattern goes to 4 and EXCLUDE to 5. Below 2 no filter has been met yet.
        if (GroupPending && PendingGroup.patternCount >= 2)
            PendingGroup.patterns[PendingGroup.patternCount - 2 + (number != 0)] = place;
        break;
    case MarkUnreadRest:
        if (WarnAboutPlusValue())
            break;
        WarnHere("the selector reads no further than this: a keyword cannot begin with \"%c\"",
                 ReadingPlace.text[ReadingOffset()]);
        break;
    case MarkCostlyPattern: {
        // Moves the report's place first, as the warnings below are given at the current place.
        PointAtAppliedPattern(number);
        char figures[256];
        DescribePatternMeasure(figures, sizeof figures);
        PatternVerdict verdict = LastPatternMeasure.verdict;
        // These verdicts give no measured cost, so the warning does not call the pattern costly.
        if (verdict == PatternNotMeasured || verdict == PatternWorkerHeldUp || verdict == PatternKilledFromOutside)
            WarnHere("pattern refused by the selector (it %s): \"%s\"", figures, name);
        else if (PatternMeasureNearLimit())
            WarnHere("pattern refused as too costly for the console (it %s; within 20 %% of the limit: the console "
                     "may take it): \"%s\"", figures, name);
        else
            WarnHere("pattern refused as too costly for the console (it %s): \"%s\"", figures, name);
        break;
    }
    case MarkPatternNearLimit: {
        PointAtAppliedPattern(number);
        char figures[256];
        DescribePatternMeasure(figures, sizeof figures);
        WarnHere("pattern within 20 %% of the limit: the console may refuse it (it %s): \"%s\"", figures, name);
        break;
    }
    case MarkGame:
        // The game is already counted, so its place gets the same index as its entry in
        // GameCatalogue.
        if (GameCatalogue.count > 0)
            CardPlaces.games[GameCatalogue.count - 1] = place;
        NoteCatalogueLineFields(number);
        break;
    case MarkSkippedLine:
        WarnHere("the selector skips this line: it has %d field%s, a game needs 7", number, number == 1 ? "" : "s");
        break;
    case MarkLeftOutLine:
        // Every such line is counted, but only the first one's place is kept.
        if (CardPlaces.leftOutLines++ == 0)
            CardPlaces.firstLeftOutLine = place;
        break;
    case MarkFavoriteLine:
        CheckFavoriteName(name);
        break;
    case MarkFilterValue:
        // `number` is field * 8 + operator: 19 would be field 2, operator 3.
        NoteFilterValueRead(name, number / 8, number % 8, 0);
        break;
    case MarkExcludePattern:
        // Here `number` is the field alone, as an EXCLUDE is always a pattern.
        NoteFilterValueRead(name, number, OpRegexp, 1);
        break;
    }
}

void ReadCatalogueStage()
{
    CheckFile(DriversFile, 0);
    ReadDrivers();
}

void ReadFavoritesStage()
{
    CheckFile(FavoritesFile, 0);
    // Must name the same file as FavoritesFile, under which its warnings are reported.
    ConfigFavorites favorites("./cfg/gamesifter-favorites.cfg");
    favorites.ParseText();
}

void ReadMainFileStage()
{
    CheckFile(MainFile, 1);
    ReadMainFile();
}

void ReadMissingStage()
{
    CheckFile(MissingFile, 0);
    // Without the file the selector rescans the roms and writes it when
    // Filter-Missing-Games is on; the checker writes nothing, but says
    // what a rescan that cannot write the file would show.
    CardPlaces.missingFileRead = MissingFilePresent();
    LoadMissingWritingNothing();
}

// The default group and filter, as the start-up chooses them when no state
// is given; their boxes are about the lines that name them.
void SelectDefaultsStage()
{
    CheckFile(MainFile, 1);
    // Without a default group the default filter is not tried either.
    if (ConfigSettings.DefaultFilterGroup[0] == '\0')
        return;
    // Set before the call, so that a box raised during the selection is reported at this line.
    CheckOutput.place = CardPlaces.defaultFilterGroup;
    SelectGroupByName(ConfigSettings.DefaultFilterGroup);
    if (ConfigSettings.DefaultFilter[0] == '\0')
        return;
    CheckOutput.place = CardPlaces.defaultFilter;
    SelectFilterByName(ConfigSettings.DefaultFilter);
}

// The list loads its skin last, once the filter is set.
void LoadSkinStage()
{
    CheckFile(SkinFile, 0);
    // Loaded only for the warnings this raises; the picture itself is dropped at once.
    SDL_Surface* skin = LoadSkinFile();
    if (skin != NULL)
        SDL_FreeSurface(skin);
}

}

void ReadCard()
{
    StartCheckOutput(JumpBackFromStop);
    struct stat status;
    CheckPlace wholeFolder = { 0, 0 };
    // Only a warning: the stages still run and report what each of them lacks.
    if (stat("./cfg", &status) != 0 || !S_ISDIR(status.st_mode))
        Warn("cfg/", wholeFolder,
             "missing: the selector reads the card's files from this folder, and stops without its catalogue");
    ReadingMarks = NoteMark;
    CardPlaces.catalogueRead = RunStage(ReadCatalogueStage);
    // After the catalogue and before the favorites, whose names are looked up in this index.
    IndexGameNames();
    RunStage(ReadFavoritesStage);
    CardPlaces.mainFileRead = RunStage(ReadMainFileStage);
    // The last group has no successor to finish it, so the full count of groups is passed, and a
    // stop in the main file marks that group as cut.
    FinishPendingGroup(ConfigSettings.GroupCount, !CardPlaces.mainFileRead);
    RunStage(ReadMissingStage);
    EnsureDriverLocation();
    // A file cut by a stop may not have got to its defaults.
    if (CardPlaces.mainFileRead)
        RunStage(SelectDefaultsStage);
    RunStage(LoadSkinStage);
    ReadingMarks = NULL;
}

// Uses the same listener as the reading; with no text being read, PointAtAppliedPattern then finds
// the pattern's place from the current group and filter.
void ListenToAppliedPatterns(int on) { ReadingMarks = on ? NoteMark : NULL; }
