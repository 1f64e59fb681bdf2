/*
 * Warns about card files whose contents reach the selector only in part or not at all.
 * WarnAboutFilesNotReadWhole first looks for NUL bytes, then at how reading the favorites and the
 * missing-games list ends. Each helper reads its file afresh and frees the text, so no state
 * passes between them.
 */
#include "check/wholefiles.h"

#include "check/output.h"
#include "check/stages.h"
#include "config/settings.h"
#include "data/wholefile.h"

#include <stdlib.h>

namespace {

const CheckPlace NoPlace = { 0, 0 };

void WarnAboutNulByte(const char* fileName, const char* consequence)
{
    WholeFileRecord file;
    ReadWholeFile(fileName, file);
    int line = file.text != NULL ? NulByteLine(file.text, file.size) : 0;
    free(file.text);
    if (line == 0)
        return;
    CheckPlace place = { line, 0 };
    // `consequence` follows "this" directly, so it must be empty or bring its own comma.
    Warn(fileName, place, "a NUL byte: the selector reads no further than this%s", consequence);
}

WholeFileState StateOf(const char* fileName)
{
    WholeFileRecord file;
    ReadWholeFile(fileName, file);
    free(file.text);
    return file.state;
}

// An absent file is no problem.
int ThereButNotWhole(WholeFileState state) { return state != WholeFileRead && state != WholeFileAbsent; }

}

void WarnAboutFilesNotReadWhole()
{
    WarnAboutNulByte(DriversFile, "");
    WarnAboutNulByte(MainFile, "");
    WarnAboutNulByte(FavoritesFile, ", and a toggle of a favorite saves nothing while it is there");
    WholeFileState favorites = StateOf(FavoritesFile);
    if (ThereButNotWhole(favorites))
        Warn(FavoritesFile, NoPlace, "%s: the selector marks no favorite from it, and a toggle saves nothing",
             WholeFileProblem(favorites));
    // With Filter-Missing-Games on, the start-up's boxes say it already;
    // anything but a regular file is not read then, and a rescan's box
    // says why it cannot replace it.
    WholeFileState missing = StateOf(MissingFile);
    if (ThereButNotWhole(missing) && missing != WholeFileNotRegular && ConfigSettings.FilterMissingGames == 0)
        Warn(MissingFile, NoPlace, "%s: the selector hides no game by it, and a rescan leaves it as it is",
             WholeFileProblem(missing));
}
