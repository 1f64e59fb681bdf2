/*
 * Walks the catalogue once for games that have no rom and a name too long for a record, then gives
 * one warning with their number. With verbose, each also gets a warning at its catalogue line.
 * Nothing is said unless the catalogue was read, the list was not read but could be written, and
 * the filtering is on.
 */
#include "check/firstrescan.h"

#include "check/output.h"
#include "check/stages.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "data/replacefile.h"

#include <string.h>

namespace {

const CheckPlace NoPlace = { 0, 0 };
// The name, then its NUL, in a record.
const size_t RecordNameRoom = sizeof(MissingRecord().name) - 1;

}

void WarnAboutFirstRescan(int verbose)
{
    // A list that cannot be written is the selector's two boxes.
    if (!CardPlaces.catalogueRead || CardPlaces.missingFileRead || !ConfigSettings.FilterMissingGames ||
        !CouldReplace("./cfg/gamesifter-missing.cfg"))
        return;
    int unrecorded = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        // A name of exactly RecordNameRoom characters still fits; only a longer one goes on to the
        // rom probe.
        if (strlen(name) <= RecordNameRoom || RomPresent(name))
            continue;
        unrecorded++;
        if (verbose)
            Warn(DriversFile, CardPlaces.games[i],
                 "no rom for %s, whose short name is longer than %d characters: the first rescan cannot record it",
                 name, (int)RecordNameRoom);
    }
    if (unrecorded == 0)
        return;
    Warn(MissingFile, NoPlace,
         "not there yet: with Filter-Missing-Games on, the selector's start-up rescans the roms and writes it, but "
         "%d game%s without a rom %s a short name longer than %d characters, which the list cannot hold: the "
         "selector shows %s all the same%s",
         unrecorded, unrecorded == 1 ? "" : "s", unrecorded == 1 ? "has" : "have", (int)RecordNameRoom,
         unrecorded == 1 ? "it" : "them", verbose ? "" : " (--verbose lists them)");
}
