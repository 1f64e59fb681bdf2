// gamesifter-check: reads a card's files with the selector's own readers
// and prints every message box and fatal stop its start-up would show, and
// what else would go wrong on the console, with the file and line of each.
#include "check/counts.h"
#include "check/stages.h"
#include "check/temporaries.h"
#include "check/textwarnings.h"
#include "check/warnings.h"
#include "check/wholefiles.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

// Differs from the 0, 1 and 2 that FinishCheckOutput returns, so a script can tell a card with
// problems from one that was not checked.
const int CannotCheck = 3;

// One string joined from its lines and written with fputs; as a printf format, the "20 % of" in it
// would be read as a conversion.
const char* const Help =
    "Usage: gamesifter-check [--verbose] [--counts] [DIR]\n"
    "\n"
    "Checks the card folder DIR (the current directory when none is given)\n"
    "before it goes into the console: reads its cfg/ files with the selector's\n"
    "own readers and prints every message box and fatal stop the selector's\n"
    "start-up would show, in its words, each after the file, line and column\n"
    "it comes from, then warnings about what would go wrong on the console:\n"
    "games without a preview picture, a missing-games list that the roms\n"
    "disagree with (without one, games without a rom), the skin, catalogue lines\n"
    "skipped or left out, duplicate short names, favorites that name no game,\n"
    "filters that match no game, empty groups, default group and filter,\n"
    "drivers and the RUN-ON-EXIT program that are not on the card, paths\n"
    "written without their double quotes, numbers written with a \"+\",\n"
    "settings that make the list hard to use (no Repeat-Delay or Repeat-Rate,\n"
    "Update-Image-Freq 0), a folder path too long for the selector, patterns\n"
    "refused (with what matching them took) or within 20 % of a limit, what\n"
    "will not fit the screen (descriptions cut at its edge or in the header,\n"
    "group names that run into the help line or past the Groups menu's edge,\n"
    "menu columns that scroll), previews that cover the text or whose\n"
    "transparency will show (counted; tools/fit-previews makes previews that\n"
    "fit, without transparency), NUL bytes and files that cannot be read\n"
    "whole, temporary files left by saves cut off and other files named after\n"
    "the favorites or the missing-games list.\n"
    "It also warns about a catalogue or main file written in UTF-8 (to convert\n"
    "with iconv -f UTF-8 -t ISO-8859-1), values and patterns with letters beyond\n"
    "ASCII whose case the comparison does not fold, value lists cut at a\n"
    "character an unquoted value cannot hold, catalogue lines with more than\n"
    "seven fields, previews with pixels the screen shows as its see-through\n"
    "grey and previews that name no game (counted), and, before the first\n"
    "start-up rescan, games whose short name the missing-games list cannot hold.\n"
    "It opens no window and writes nothing.\n"
    "What the selector would never reach after its first stop is listed after\n"
    "\"after the selector has stopped:\" and not counted.\n"
    "\n"
    "  --verbose  list every game or preview that a count is about, at its\n"
    "             line of the catalogue or its file\n"
    "  --counts   before the report, print how many games each filter shows,\n"
    "             without and with Filter-Missing-Games\n"
    "  --help     this text\n"
    "\n"
    "Exit status: 0 when nothing was found, 1 when there are only warnings,\n"
    "2 when the selector would show a message box or stop (a folder without\n"
    "cfg/ is one: the selector stops on the missing catalogue), 3 when DIR\n"
    "cannot be entered or an argument is not one of the above.\n";

}

// Takes the arguments, enters the folder, reads the card, gathers the warnings and prints the
// report last. A bad argument or folder ends the run before the card is read.
int main(int argc, char** argv)
{
    int verbose = 0;
    int counts = 0;
    const char* dir = ".";
    int dirGiven = 0;
    for (int i = 1; i < argc; i++) {
        // Arguments are taken in order, so --help wins over whatever follows it, but an unknown
        // option before it ends the run with status 3.
        if (strcmp(argv[i], "--help") == 0) {
            fputs(Help, stdout);
            return 0;
        }
        if (strcmp(argv[i], "--verbose") == 0) {
            verbose = 1;
        } else if (strcmp(argv[i], "--counts") == 0) {
            counts = 1;
        } else if (argv[i][0] == '-' || dirGiven) {
            // Reached by an unknown option or a second folder. The flag, not the value of dir,
            // tells the second, so "." followed by another name is refused although "." is also
            // the default.
            fprintf(stderr, "gamesifter-check: unexpected argument \"%s\" (see --help)\n", argv[i]);
            return CannotCheck;
        } else {
            dir = argv[i];
            dirGiven = 1;
        }
    }
    // Must come before ReadCard: paths such as ./cfg/gamesifter-missing.cfg are relative to the
    // current directory. An empty argument ends here too, since chdir refuses an empty path.
    if (chdir(dir) != 0) {
        fprintf(stderr, "gamesifter-check: cannot enter the card folder \"%s\"\n", dir);
        return CannotCheck;
    }
    ReadCard();
    // Warn only stores its lines, and FinishCheckOutput sorts them by file and line. The order of
    // the calls still decides between warnings at the same line.
    WarnAboutCard(verbose);
    WarnAboutTextsAndPreviews(verbose);
    WarnAboutFilesNotReadWhole();
    WarnAboutTemporaries();
    // Comes after the warnings, since it changes the selected filters and may replace the
    // missing-games list. It writes at once, which puts the table ahead of the stored report.
    if (counts)
        PrintFilterCounts(CheckOutput.out);
    // One box and three warnings give 2; three warnings alone give 1.
    return FinishCheckOutput();
}
