/*
 * Carries favorites between their file and the catalogue's flags. Constructing a ConfigFavorites
 * loads the whole text; ParseText, called separately, flags each game named there and keeps the
 * other names in UnlistedFavorites. SaveFavorites writes both groups back. The catalogue must be
 * read before parsing, since names are matched against it and reading it clears the flags.
 */
#include "data/favorites.h"

#include "config/readingplace.h"
#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/copytext.h"
#include "data/grow.h"
#include "data/nameindex.h"
#include "data/replacefile.h"
#include "data/wholefile.h"
#include "report/report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

UnlistedFavoritesRecord UnlistedFavorites = { 0, 0, NULL };

namespace {

const char FavoritesFilePath[] = "./cfg/gamesifter-favorites.cfg";

void KeepUnlistedFavorite(const char* name)
{
    // Room comes first: growing replaces the array, so a reference taken earlier would dangle.
    // With count and capacity both 10, capacity becomes 20.
    MakeRoom(UnlistedFavorites.names, UnlistedFavorites.count, UnlistedFavorites.capacity);
    UnlistedFavorite& kept = UnlistedFavorites.names[UnlistedFavorites.count];
    snprintf(kept.name, sizeof kept.name, "%s", name);
    UnlistedFavorites.count++;
}

}

ConfigBase::ConfigBase(const char* name) : fileName(CopyText(name)), text(NULL)
{
    text = Load();
}

ConfigBase::~ConfigBase()
{
    free(text);
    free(fileName);
}

char* ConfigBase::Load()
{
    if (fileName == NULL)
        return NULL;
    char path[512];
    snprintf(path, sizeof path, "%s", fileName);
    long failedAllocation = 0;
    char* buffer = ReadWholeFile(path, failedAllocation);
    // Without the text the file simply counts as absent.
    if (failedAllocation != 0)
        LogLine("Unable to allocate %ld bytes for %s", failedAllocation, path);
    return buffer;
}

ConfigFavorites::ConfigFavorites(const char* name) : ConfigBase(name) {}

ConfigFavorites::~ConfigFavorites() {}

void ConfigFavorites::ParseText()
{
    // Only the count returns to zero; the array and its capacity serve the next names.
    UnlistedFavorites.count = 0;
    if (text == NULL)
        return;
    LogLine("Parsing Favorites");
    // One pass over the catalogue for the whole list instead of a walk per
    // name; without the memory for it, the walk.
    NameIndex games;
    int indexed = IndexShortNames(games);
    char line[FavoriteLineSize];
    int position = 0;
    BeginReadingText(text, &position);
    while (ReadLine(text, position, line, sizeof line) != NULL) {
        LogLine("  %s", line);
        MarkReading(MarkFavoriteLine, line);
        int game = indexed ? FindGameIndexed(games, line) : FindGame(line);
        if (game >= 0)
            GameCatalogue.entries[game].favorite = 1;
        else
            KeepUnlistedFavorite(line);
    }
    EndReadingText();
    // Also right when no index was made: CreateNameIndex then leaves slots NULL, which free
    // accepts.
    ReleaseNameIndex(games);
    LogLine("done parsing favorites");
}

void MarkFavorite(const char* name)
{
    int game = FindGame(name);
    if (game >= 0)
        GameCatalogue.entries[game].favorite = 1;
}

void SaveFavorites()
{
    ReplacementFile output;
    if (!BeginReplacement(output, FavoritesFilePath)) {
        MessageBox("%s", "Unable to write favorites file");
        return;
    }
    // A failed write is remembered in output, so the loops run on unchecked and the commit gives
    // the one answer; until its rename the old file stays.
    for (int i = 0; i < GameCatalogue.count; i++) {
        if (GameCatalogue.entries[i].favorite) {
            WriteReplacementText(output, GameCatalogue.entries[i].shortName);
            WriteReplacementText(output, "\r\n");
        }
    }
    // Repeated unlisted names are written as often as they were read; a flagged game is written
    // once.
    for (int i = 0; i < UnlistedFavorites.count; i++) {
        WriteReplacementText(output, UnlistedFavorites.names[i].name);
        WriteReplacementText(output, "\r\n");
    }
    if (!CommitReplacement(output))
        MessageBox("%s", "Unable to write favorites file");
}
