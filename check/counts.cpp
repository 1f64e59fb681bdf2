/*
 * Runs the selector's filter engine over every filter of every group twice, first with
 * Filter-Missing-Games off and then on, and prints both numbers side by side. The numbers of the
 * first pass wait in an array, because a line is printed only once its second number is known. The
 * functions pass their data through globals: the settings choose the filter, and between the
 * passes the list of missing games may be replaced by one built in memory. Only
 * Filter-Missing-Games is put back at the end, so code that needs the selection or the list as
 * read must run earlier.
 */
#include "check/counts.h"

#include "check/stages.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "data/replacefile.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char MissingListPath[] = "./cfg/gamesifter-missing.cfg";

// The list the start-up's first rescan writes, for a card that has none
// yet: every game without a rom whose short name fits a record.
void ListWhatARescanWrites()
{
    int missing = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        // The length is tested first, so a rom is probed only for a name that leaves room for its
        // NUL.
        missing += strlen(name) < sizeof(MissingRecord().name) && !RomPresent(name);
    }
    MissingRecord* records = missing > 0 ? static_cast<MissingRecord*>(malloc(missing * sizeof(MissingRecord))) : NULL;
    if (records == NULL)
        return;
    int count = 0;
    // The roms are probed a second time here; the bound on missing keeps the writes inside the
    // allocation even if an answer has changed since the count.
    for (int i = 0; i < GameCatalogue.count && count < missing; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        size_t length = strlen(name);
        if (length >= sizeof records[count].name || RomPresent(name))
            continue;
        MissingRecord& record = records[count++];
        // Blanks fill the field before the name and its NUL go over them: "pacman" takes seven
        // bytes and the rest stay blanks.
        memset(record.name, ' ', sizeof record.name);
        memcpy(record.name, name, length + 1);
        record.cr = '\r';
        record.lf = '\n';
        record.nul = '\0';
        record.spare = '\0';
    }
    free(MissingList.records);
    MissingList.records = records;
    MissingList.count = count;
    // What the engine remembered of the list before is no longer so.
    MissingListLoads++;
}

int CountShown(int group, int filter)
{
    ConfigSettings.CurrentGroup = group;
    ConfigSettings.Groups[group].currentFilterIndex = filter;
    ApplyFilter();
    return ConfigSettings.Groups[group].filters[filter].matchCount;
}

}

void PrintFilterCounts(FILE* out)
{
    if (!CardPlaces.catalogueRead || !CardPlaces.mainFileRead) {
        fprintf(out, "No counts: the selector stops before it shows a list.\n");
        return;
    }
    if (ConfigSettings.GroupCount == 0) {
        fprintf(out, "No counts: no enabled Filter-Group.\n");
        return;
    }
    int configured = ConfigSettings.FilterMissingGames;
    QuickFilterText[0] = '\0';
    int filters = 0;
    for (int g = 0; g < ConfigSettings.GroupCount; g++)
        filters += ConfigSettings.Groups[g].count;
    int* without = new int[filters > 0 ? filters : 1];
    ConfigSettings.FilterMissingGames = 0;
    // k runs on across the groups, here and in the printing loop alike: groups of 2, 0 and 3
    // filters use 0 to 1, none, and 2 to 4.
    for (int g = 0, k = 0; g < ConfigSettings.GroupCount; g++) {
        for (int f = 0; f < ConfigSettings.Groups[g].count; f++)
            without[k++] = CountShown(g, f);
    }
    const char* hidden = "it hides the games cfg/gamesifter-missing.cfg names";
    if (!CardPlaces.missingFileRead) {
        // A rescan that cannot write the list leaves it empty.
        if (CouldReplace(MissingListPath)) {
            ListWhatARescanWrites();
            hidden = "it hides the games without a rom, as the start-up's first rescan lists them";
        } else {
            hidden = "it hides nothing, since the missing-games list cannot be written";
        }
    }
    fprintf(out, "Games each filter shows, of the %d in the catalogue, without and with Filter-Missing-Games (the "
                 "card has it %s; %s):\n",
            GameCatalogue.count, configured ? "on" : "off", hidden);
    fprintf(out, "without  with  group / filter\n");
    ConfigSettings.FilterMissingGames = 1;
    for (int g = 0, k = 0; g < ConfigSettings.GroupCount; g++) {
        const FilterGroup& group = ConfigSettings.Groups[g];
        if (group.count == 0)
            fprintf(out, "      0     0  \"%s\" (no filters)\n", group.name);
        for (int f = 0; f < group.count; f++, k++)
            fprintf(out, "%7d %5d  \"%s\" / \"%s\"\n", without[k], CountShown(g, f), group.name,
                    group.filters[f].description);
    }
    fputc('\n', out);
    ConfigSettings.FilterMissingGames = configured;
    delete[] without;
}
