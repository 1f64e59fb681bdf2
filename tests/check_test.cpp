// Whole runs of the card checker on a card of its own, made whole and then
// broken in one way at a time, and on the bundled card as it is: its exact
// lines and its exit status.
#include "support/checkcard.h"

#include <sys/stat.h>

#include <chrono>
#include <regex>

namespace {

// Runs the checker over a card that each test damages in its own way, then compares the printed
// report as a whole, so the order of the lines, the places in them and the counts of the last line
// are all under test. A test changes files below `card` first and calls Check() after, because the
// report describes the card as it is on disk at that moment. The parametrized suites further down
// do the same from tables: one row is one damage with the report it must give.
class CardCheck : public CheckedCard {};
// A suite of its own because GoogleTest wants one fixture class for all tests of a suite, and this
// one starts from the bundled card instead of the prepared one.
class BundledCardCheck : public CheckedBundledCard {};

// The line of a text that holds `part`, counted from 1; 0 when none does.
int LineHolding(const std::string& text, const std::string& part)
{
    // The line ends before the first match, plus one, give the line: in "a\nb\nc" the part "c" is
    // at offset 4 with two line ends before it, so the result is 3. Later matches are not looked
    // at, so `part` has to be distinctive enough to hit the wanted line first.
    size_t at = text.find(part);
    return at == std::string::npos ? 0 : 1 + (int)std::count(text.begin(), text.begin() + at, '\n');
}

// Every game of the bundled card has its rom or is in its missing-games
// list, and every game but one has its preview.
TEST_F(BundledCardCheck, ReportsOnlyTheGameWithoutAPreview)
{
    // The number of games is taken from the catalogue itself, so games can be added to the bundled
    // card without touching the expected text, as long as they bring their rom and preview.
    std::string drivers = ReadFile(card + "/cfg/gamesifter-drivers.cfg");
    std::string games = std::to_string(ShortNamesOf(drivers).size());
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of " + games +
                           " games have no preview picture in images/ (--verbose lists them)\n"
                           "0 message boxes, 0 fatal stops, 1 warning.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    // With --verbose the hint in brackets goes away and the game gets a line of its own. That line
    // counts as a warning too, so the same single gap gives 1 warning in the first run and 2 here.
    // The commas around the name in LineHolding keep a longer name that contains it from matching.
    run = Check({"--verbose"});
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of " + games +
                           " games have no preview picture in images/\n"
                       "cfg/gamesifter-drivers.cfg:" + std::to_string(LineHolding(drivers, ",hophar,")) +
                       ": warning: no preview picture images/hophar.png for hophar\n"
                       "0 message boxes, 0 fatal stops, 2 warnings.\n");
}

TEST_F(CardCheck, WholeCardHasNothingToReport)
{
    // The base of all the edits below: the prepared card gives no line by itself, so whatever
    // another test sees comes from what that test changed. If this one fails, look here before
    // looking at the others.
    RunResult run = Check();
    EXPECT_EQ(run.out, "No problems found.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The edit leaves "Repeat-Dlay 400" in the file, which gives two unknown words and a setting that
// is no longer there. The places 3:1 and 3:13 are where the words begin, while the Pos figures are
// offsets just after them: 102 and 106 differ by the blank and the three digits of 400.
TEST_F(CardCheck, OpensNoWindow)
{
    // With video started, SDL would fail on a driver that does not exist.
    Edit("cfg/gamesifter.cfg", "Repeat-Delay =", "Repeat-Dlay");
    // RunBinary is called directly here because the run needs an extra environment variable. The
    // full report and status 2 prove that the checker got through to its end under this video
    // driver name.
    RunResult run = RunBinary(GAMESIFTER_CHECK_BINARY, {card}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg: warning: no Repeat-Delay: a held button repeats at once, so a tap moves "
                       "more than one row; Repeat-Delay 400 waits 0.4 s before the first repeat\n"
                       "cfg/gamesifter.cfg:3:1: Pos [102/1187] Unknown ident Repeat-Dlay\n"
                       "cfg/gamesifter.cfg:3:13: Pos [106/1187] Unknown ident 400\n"
                       "2 message boxes, 0 fatal stops, 1 warning.\n");
    EXPECT_EQ(run.status, 2);
}

// Without a DIR argument the checker takes the folder it is started in, and the places it prints
// are the same as with one.
TEST_F(CardCheck, ChecksTheCurrentDirectoryWithoutArgument)
{
    // The blank added after the name becomes part of it, so the favorite no longer equals the
    // game's short name. The report quotes the name to make such a blank visible.
    Edit("cfg/gamesifter-favorites.cfg", "eelbrawl", "eelbrawl ");
    // The started program inherits the working directory of the test process. The assertion stops
    // the test when the change fails, since the run would otherwise report on whatever folder the
    // tests were started from.
    ASSERT_EQ(chdir(card.c_str()), 0);
    RunResult run = RunBinary(GAMESIFTER_CHECK_BINARY, {});
    EXPECT_EQ(run.out, "cfg/gamesifter-favorites.cfg:2: warning: favorite \"eelbrawl \" names no game of the "
                       "catalogue (blanks after a name are part of it)\n"
                       "0 message boxes, 0 fatal stops, 1 warning.\n");
    EXPECT_EQ(run.status, 1);
}

// One replacement in gamesifter.cfg and the complete report it must give. The rows are independent
// of each other, so a new one can go anywhere in the table.
struct MainFileCase {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores, without blanks.
    const char* name;
    const char* from;
    const char* to;
    // The text after the figures of a pattern's trial run have been taken out, which is why
    // PatternTooCostly has "(it ...;" in it. A place like 5:21 in PlusBeforeANumber is line and
    // column, both from 1: "Update-Image-Freq = " fills 20 columns, so the value begins at 21.
    const char* out;
    // 2 as soon as there is a message box or a fatal stop, 1 when there are only warnings, 0 when
    // nothing was found. DefaultGroupDisabled has a box and a warning and gives 2, so the graver
    // kind decides.
    int status;
};

// One edit of the bundled gamesifter.cfg each.
const MainFileCase MainFileCases[] = {
    { "NotABoolean", "Filter-Missing-Games NO", "Filter-Missing-Games maybe",
      "cfg/gamesifter.cfg:6:22: maybe not a boolean value\n"
      "1 message box, 0 fatal stops, 0 warnings.\n",
      2 },
    // SPORTS is taken as the next line's description, "Mazes" as its field.
    { "UnquotedListStopsTheFile", "\"Racing\"       GENRE     EQUALS      RACING",
      "\"Racing\"       GENRE     EQUALS      RACING,SPORTS",
      // The stop ends the file: the groups after it are never read.
      "cfg/gamesifter.cfg:31:5: Unknown field |MAZES|\n"
      "cfg/gamesifter.cfg:31:5: fatal: the selector stops after this message\n"
      "0 message boxes, 1 fatal stop, 0 warnings.\n",
      2 },
    { "UnterminatedStringAtItsQuote", "\"Originals\"    CLONEOF   REGEXP      \"^$\"",
      "\"Originals\"    CLONEOF   REGEXP      \"^$",
      "cfg/gamesifter.cfg:23:42: Unterminated string\n"
      "cfg/gamesifter.cfg:23:42: fatal: the selector stops after this message\n"
      "0 message boxes, 1 fatal stop, 0 warnings.\n",
      2 },
    { "MissingBraceShowsTwoBoxes", "Game-Optimized-Drivers {", "Game-Optimized-Drivers = {",
      "cfg/gamesifter.cfg:16:24: Current : |= {\\n    eelbrawl \"./|\n"
      "cfg/gamesifter.cfg:16:24: Error reading game optimized drivers, excepted {\n"
      "cfg/gamesifter.cfg:16:24: fatal: the selector stops after this message\n"
      "1 message box, 1 fatal stop, 0 warnings.\n",
      2 },
    { "UnknownDefaultDriverLocationAtItsValue", "Default-Driver-Location standard", "Default-Driver-Location turbo",
      "cfg/gamesifter.cfg:9:25: Unable to set driver location turbo\n"
      "1 message box, 0 fatal stops, 0 warnings.\n",
      2 },
    { "DefaultGroupDisabled", "DEFAULT-FILTER-GROUP \"Arcade\"", "DEFAULT-FILTER-GROUP \"Old tests\"",
      "cfg/gamesifter.cfg:7:1: Unable to set group |Old tests|\n"
      "cfg/gamesifter.cfg:7:1: warning: DEFAULT-FILTER-GROUP names the group \"Old tests\" of line 41, which is "
      "disabled\n"
      "1 message box, 0 fatal stops, 1 warning.\n",
      2 },
    { "DefaultFilterNotInGroup", "DEFAULT-FILTER \"Everything\"", "DEFAULT-FILTER \"Shooters\"",
      "cfg/gamesifter.cfg:8:1: Unable to find filter Shooters\n"
      "cfg/gamesifter.cfg:8:1: warning: DEFAULT-FILTER \"Shooters\" is not a filter of the group \"Arcade\"\n"
      "1 message box, 0 fatal stops, 1 warning.\n",
      2 },
    { "DefaultFilterWithoutGroup", "DEFAULT-FILTER-GROUP \"Arcade\"\n", "",
      "cfg/gamesifter.cfg:7:1: warning: DEFAULT-FILTER is not used without DEFAULT-FILTER-GROUP\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "ParseEndsSilently", "Repeat-Rate = 60", "Repeat-Rate = 60 }",
      "cfg/gamesifter.cfg: warning: no enabled Filter-Group: the list shows no games\n"
      "cfg/gamesifter.cfg: warning: no Update-Image-Freq: while no button is held the list is drawn again every "
      "millisecond, and each preview loads the moment the cursor stops, between taps too; Update-Image-Freq 300 "
      "waits until the buttons rest for 0.3 s\n"
      "cfg/gamesifter.cfg:4:18: warning: the selector reads no further than this: a keyword cannot begin with "
      "\"}\"\n"
      "0 message boxes, 0 fatal stops, 3 warnings.\n",
      1 },
    { "FilterMatchingNoGame", "GENRE     EQUALS      MAZE", "GENRE     EQUALS      MAZES",
      "cfg/gamesifter.cfg:31:5: warning: filter \"Mazes\" of group \"By genre\" matches no game of the catalogue\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "GroupWithoutFilters", "Filter-Group \"Old tests\" disabled {\n    \"Anything\"     ALL       CONTAINS    \"\"",
      "Filter-Group \"Old tests\" {",
      "cfg/gamesifter.cfg:41:14: warning: group \"Old tests\" has no filters: its list is empty\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "PatternTooCostly", "REGEXP      \"^$\"", "REGEXP      \"^(A{255}){2000}\"",
      "cfg/gamesifter.cfg:23:42: warning: pattern refused as too costly for the console (it ...; a filter may take 14 MB "
      "and 3 s): \"^(A{255}){2000}\"\n"
      "cfg/gamesifter.cfg:23:42: Regexp too costly for this console: ^(A{255}){2000}\n"
      "cfg/gamesifter.cfg:23:5: warning: filter \"Originals\" of group \"Arcade\" matches no game of the catalogue\n"
      "1 message box, 0 fatal stops, 2 warnings.\n",
      2 },
    { "DriverNotOnTheCard", "fast     \"./romrunner-fast.gpe\"", "fast     \"./emu/fast.gpe\"",
      "cfg/gamesifter.cfg:13:5: warning: driver location \"fast\" runs \"./emu/fast.gpe\", which is not an "
      "executable file on the card\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "OptimizedDriverForNoGame", "eelbrawl \"./romrunner-fast.gpe\"", "eelbrawk \"./romrunner-fast.gpe\"",
      "cfg/gamesifter.cfg:17:5: warning: optimized driver for \"eelbrawk\", which is not in the catalogue\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "ConsolePathsAreNotLookedFor", "standard \"./romrunner.gpe\"", "standard \"/mnt/sd/romrunner.gpe\"",
      "No problems found.\n", 0 },
    { "RunOnExitMissing", "RUN-ON-EXIT \"EXIT\"", "RUN-ON-EXIT \"./menu.gpe --fast\"",
      "cfg/gamesifter.cfg:2:1: warning: RUN-ON-EXIT program \"./menu.gpe\" is not an executable file on the card\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "RunOnExitBesideTheSelector", "RUN-ON-EXIT \"EXIT\"", "RUN-ON-EXIT (\"romrunner.gpe\")",
      "No problems found.\n", 0 },
    // Settings that make the selector hard to use, at their lines or the file.
    { "RepeatAtOnce", "Repeat-Delay = 400\nRepeat-Rate = 60", "Repeat-Delay = 0\nRepeat-Rate = 0",
      "cfg/gamesifter.cfg:3:1: warning: Repeat-Delay 0 and Repeat-Rate 0: a held button repeats at once and then as "
      "fast as the list is drawn, so a tap moves many rows; Repeat-Delay 400 and Repeat-Rate 60 wait 0.4 s, then "
      "repeat about 16 times a second\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "RepeatDelayLeftOut", "Repeat-Delay = 400\n", "",
      "cfg/gamesifter.cfg: warning: no Repeat-Delay: a held button repeats at once, so a tap moves more than one "
      "row; Repeat-Delay 400 waits 0.4 s before the first repeat\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "RepeatRateBelowZero", "Repeat-Rate = 60", "Repeat-Rate = -1",
      "cfg/gamesifter.cfg:4:1: warning: Repeat-Rate -1: once a held button repeats, it repeats as fast as the list "
      "is drawn, too fast to stop on a row; Repeat-Rate 60 repeats about 16 times a second\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "PreviewAtOnce", "Update-Image-Freq = 300", "Update-Image-Freq = 0",
      "cfg/gamesifter.cfg:5:1: warning: Update-Image-Freq 0: while no button is held the list is drawn again every "
      "millisecond, and each preview loads the moment the cursor stops, between taps too; Update-Image-Freq 300 "
      "waits until the buttons rest for 0.3 s\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "PreviewNever", "Update-Image-Freq = 300", "Update-Image-Freq = -5",
      "cfg/gamesifter.cfg:5:1: warning: Update-Image-Freq -5: a time below 0 never passes, so no preview is ever "
      "shown; Update-Image-Freq 300 waits until the buttons rest for 0.3 s\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    // A "+" cannot begin a word: the value reads as 0 and the reading ends.
    { "PlusBeforeANumber", "Update-Image-Freq = 300", "Update-Image-Freq = +300",
      "cfg/gamesifter.cfg: warning: no enabled Filter-Group: the list shows no games\n"
      "cfg/gamesifter.cfg:5:21: warning: a number cannot begin with \"+\": Update-Image-Freq reads as 0 here, and "
      "the selector reads no further than this; write the number without it\n"
      "0 message boxes, 0 fatal stops, 2 warnings.\n",
      1 },
    { "PlusAfterANumber", "Repeat-Rate = 60", "Repeat-Rate = 60 +5",
      "cfg/gamesifter.cfg: warning: no enabled Filter-Group: the list shows no games\n"
      "cfg/gamesifter.cfg: warning: no Update-Image-Freq: while no button is held the list is drawn again every "
      "millisecond, and each preview loads the moment the cursor stops, between taps too; Update-Image-Freq 300 "
      "waits until the buttons rest for 0.3 s\n"
      "cfg/gamesifter.cfg:4:18: warning: the selector reads no further than this: a keyword cannot begin with "
      "\"+\"\n"
      "0 message boxes, 0 fatal stops, 3 warnings.\n",
      1 },
    // An unquoted path ends at its first "." or "/", and the block's reading
    // goes astray from there.
    { "UnquotedDriverPath", "standard \"./romrunner.gpe\"", "standard ./romrunner.gpe",
      "cfg/gamesifter.cfg:12:14: warning: the path of driver location \"standard\" must be in double quotes, "
      "\"./romrunner.gpe\": unquoted, it ends at the \".\" and what follows is read as more entries, the lines "
      "after it too\n"
      "0 message boxes, 0 fatal stops, 1 warning.\n",
      1 },
    { "UnquotedOptimizedDriverPath", "eelbrawl \"./romrunner-fast.gpe\"", "eelbrawl romrunner-fast.gpe",
      // The group "Arcade" was read as entries of the block.
      "cfg/gamesifter.cfg:7:1: Unable to set group |Arcade|\n"
      "cfg/gamesifter.cfg:8:1: Unable to find filter Everything\n"
      "cfg/gamesifter.cfg:17:14: warning: the path of the optimized driver of \"eelbrawl\" must be in double quotes, "
      "\"romrunner-fast.gpe\": unquoted, it ends at the \".\" and what follows is read as more entries, the lines "
      "after it too\n"
      "2 message boxes, 0 fatal stops, 1 warning.\n",
      2 },
};

// Joins the card fixture with the table's parameter. GoogleTest builds a new fixture object for
// each row, so a row does not have to undo its edit.
class MainFileCheck : public CheckedCard, public ::testing::WithParamInterface<MainFileCase> {};

TEST_P(MainFileCheck, GivesItsLines)
{
    // A reference is enough, as the parameter outlives the test body.
    const MainFileCase& c = GetParam();
    Edit("cfg/gamesifter.cfg", c.from, c.to);
    RunResult run = Check();
    // The costs measured for a refused pattern can differ from run to run and from machine to
    // machine, so they are replaced before the comparison. Texts without such figures are expected
    // to come through unchanged.
    EXPECT_EQ(WithoutTrialFigures(run.out), c.out);
    EXPECT_EQ(run.status, c.status);
}

// The last argument names each test after its row, so a failure reads
// Edits/MainFileCheck.GivesItsLines/NotABoolean and not a bare index, and one row can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(Edits, MainFileCheck, ::testing::ValuesIn(MainFileCases),
                         [](const ::testing::TestParamInfo<MainFileCase>& info) { return info.param.name; });

// A relative RUN-ON-EXIT path with a folder in it is looked up from the card's folder, not from
// the folder the program itself is in.
TEST_F(CardCheck, RunOnExitInAFolderIsFoundFromTheCard)
{
    Edit("cfg/gamesifter.cfg", "RUN-ON-EXIT \"EXIT\"", "RUN-ON-EXIT \"apps/menu.gpe\"");
    // A decoy: apps/apps/menu.gpe is what the path would lead to if it were taken from inside
    // apps/. The warning has to stay although this file exists.
    WriteExecutable(card + "/apps/apps/menu.gpe");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg:2:1: warning: RUN-ON-EXIT program \"apps/menu.gpe\" is not an executable "
                       "file on the card\n"
                       "0 message boxes, 0 fatal stops, 1 warning.\n");
    // Now the program is where the path leads from the card's folder, and the warning goes. Both
    // halves are needed, since the first alone would also pass if the path were never found at
    // all.
    WriteExecutable(card + "/apps/menu.gpe");
    EXPECT_EQ(Check().out, "No problems found.\n");
}

TEST_F(CardCheck, DriverThatIsNotExecutable)
{
    // The file stays and only its execute bits go, so the warning here comes from the mode, where
    // the DriverNotOnTheCard row gets it from a path that leads nowhere.
    chmod((card + "/romrunner.gpe").c_str(), 0644);
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg:12:5: warning: driver location \"standard\" runs \"./romrunner.gpe\", "
                       "which is not an executable file on the card\n"
                       "0 message boxes, 0 fatal stops, 1 warning.\n");
}

TEST_F(CardCheck, BuiltInDriverLocationWhenTheFileNamesNone)
{
    Edit("cfg/gamesifter.cfg",
         "Driver-Locations {\n    standard \"./romrunner.gpe\"\n    fast     \"./romrunner-fast.gpe\"\n}\n", "");
    // Without this the built-in path would lead to an executable file and only the box would be
    // left. The warning names the file without a line, because no line of it sets this location.
    std::filesystem::remove(card + "/romrunner.gpe");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg: warning: the built-in driver location \"standard\" runs "
                       "\"./romrunner.gpe\", which is not an executable file on the card\n"
                       "cfg/gamesifter.cfg:9:25: Unable to set driver location standard\n"
                       "1 message box, 0 fatal stops, 1 warning.\n");
}

TEST_F(CardCheck, MainFileMissing)
{
    // The rest of the report follows from an empty configuration: no groups and no settings, each
    // told without a line number. The two repeat settings share one warning when both are absent,
    // so there are 3 warnings and not 4, and the box makes the status 2.
    std::filesystem::remove(card + "/cfg/gamesifter.cfg");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg: ./cfg/gamesifter.cfg not found\n"
                       "cfg/gamesifter.cfg: warning: no enabled Filter-Group: the list shows no games\n"
                       "cfg/gamesifter.cfg: warning: no Repeat-Delay and no Repeat-Rate: a held button repeats at "
                       "once and then as fast as the list is drawn, so a tap moves many rows; Repeat-Delay 400 and "
                       "Repeat-Rate 60 wait 0.4 s, then repeat about 16 times a second\n"
                       "cfg/gamesifter.cfg: warning: no Update-Image-Freq: while no button is held the list is drawn "
                       "again every millisecond, and each preview loads the moment the cursor stops, between taps "
                       "too; Update-Image-Freq 300 waits until the buttons rest for 0.3 s\n"
                       "1 message box, 0 fatal stops, 3 warnings.\n");
    EXPECT_EQ(run.status, 2);
}

// The absent catalogue stops the selector before it reads the configuration. The checker reads on
// to show what would come next, but marks each later message as coming after the stop and leaves
// it out of the counts: the last line says 0 boxes and 1 stop although four more texts are listed.
TEST_F(CardCheck, MissingCatalogueStopsButTheOtherFilesAreRead)
{
    std::filesystem::remove(card + "/cfg/gamesifter-drivers.cfg");
    // The second 60 stands where a keyword is due, so it is an unknown word at column 18, after
    // the 17 characters of "Repeat-Rate = 60 ". It is a plain box, so the reading goes on to the
    // broken brace below.
    Edit("cfg/gamesifter.cfg", "Repeat-Rate = 60", "Repeat-Rate = 60 60");
    // A second stop and the skin's box come later still.
    Edit("cfg/gamesifter.cfg", "Game-Optimized-Drivers {", "Game-Optimized-Drivers = {");
    // A stop inside gamesifter.cfg ends the reading of that file but not the check: the skin is
    // still looked at, and its message carries the same mark.
    std::filesystem::remove(card + "/skins/gp2xmenu.bmp");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: Unable to find drivers ./cfg/gamesifter-drivers.cfg\n"
                       "cfg/gamesifter-drivers.cfg: fatal: the selector stops after this message\n"
                       "cfg/gamesifter.cfg:4:18: after the selector has stopped: Pos [129/1195] Unknown ident 60\n"
                       "cfg/gamesifter.cfg:16:24: after the selector has stopped: Current : |= {\\n    eelbrawl \"./|\n"
                       "cfg/gamesifter.cfg:16:24: after the selector has stopped: Error reading game optimized "
                       "drivers, excepted {\n"
                       "cfg/gamesifter.cfg:16:24: after the selector has stopped: fatal: the selector stops after "
                       "this message\n"
                       "skins/gp2xmenu.bmp: after the selector has stopped: Couldn't open ./skins/gp2xmenu.bmp\n"
                       "0 message boxes, 1 fatal stop, 0 warnings.\n");
    EXPECT_EQ(run.status, 2);
}

// Every report stays one line, whatever bytes the card's texts hold, and
// reads back as it was: control characters and backslashes are escaped,
// Latin-1 letters are not.
TEST_F(CardCheck, ControlCharactersAndBackslashesAreEscaped)
{
    // The quoted word holds one of each kind: a vertical tab with a short escape, a backslash, two
    // control characters without one, which come out as hex, and the Latin-1 letter that is
    // printed as its single byte. Being quoted, it is read as one word, and it is unknown as a
    // keyword.
    Edit("cfg/gamesifter.cfg", "Repeat-Delay", "\"a\vb\\c\x01\x7f\xe9\" Repeat-Delay");
    // A game whose short name holds a tab, so that the tab gets into a file name of the report as
    // well. The quoted empty last field is needed for the line to count as a game.
    Edit("cfg/gamesifter-drivers.cfg", "Astro Miner,", "Tabbed,x\ty,1990,Maker,,Genre,\"\"\nAstro Miner,");
    // The rom is there only to keep the report short; without it a second warning, about a game
    // without a rom, would join the one under test.
    WriteFile(card + "/roms/x\ty.zip", "rom");
    // A preview file that exists but cannot be loaded gives a line with its path, which is the
    // place where the tab must show as \t.
    WriteFile(card + "/images/x\ty.png", "not a picture");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg:3:1: Pos [101/1201] Unknown ident a\\vb\\\\c\\x01\\x7f\xe9\n"
                       "images/x\\ty.png: warning: not a picture the selector can load: Unsupported image format\n"
                       "1 message box, 0 fatal stops, 1 warning.\n");
}

TEST_F(CardCheck, CatalogueLines)
{
    Edit("cfg/gamesifter-drivers.cfg", "Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing",
         "Frog Ferry,frogfery,1982,Tidewater,,Action,\n"
         "Frog Ferry (again),frogfery,1982,Tidewater,frogfery,Action,Crossing");
    Edit("cfg/gamesifter-favorites.cfg", "eelbrawl", "eelbrawl\npacman");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg:12: warning: the selector skips this line: it has 6 fields, a "
                       "game needs 7\n"
                       "cfg/gamesifter-favorites.cfg:3: warning: favorite \"pacman\" names no game of the catalogue\n"
                       "0 message boxes, 0 fatal stops, 2 warnings.\n");
    Edit("cfg/gamesifter-drivers.cfg", "Action,\n", "Action,\"\"\n");
    run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg:13: warning: short name \"frogfery\" is also the game of line "
                       "12; favorites and optimized drivers only find that one\n"
                       "cfg/gamesifter-favorites.cfg:3: warning: favorite \"pacman\" names no game of the catalogue\n"
                       "0 message boxes, 0 fatal stops, 2 warnings.\n");
}

TEST_F(CardCheck, GamesPastTheCatalogueCapacity)
{
    std::string drivers;
    for (int i = 0; i < 2003; i++) {
        std::string name = "g" + std::to_string(i);
        drivers += "Game " + name + "," + name + ",1990,Maker,,Genre,\"\"\r\n";
        // Each game gets its rom and a small valid preview, so no rom or preview warnings mix with
        // the one about the capacity. It also gives the timing below a realistic amount of files.
        WriteFile(card + "/roms/" + name + ".zip", "rom");
        WritePicture(card + "/images/" + name + ".png", 4, 4);
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    // The favorite and the optimized driver have to name games of the new catalogue, as those of
    // the old one are gone and would be reported.
    WriteFile(card + "/cfg/gamesifter-favorites.cfg", "g1\n");
    Edit("cfg/gamesifter.cfg", "eelbrawl \"./", "g0 \"./");
    // The steady clock cannot jump when the system time is set, so only the run itself can use up
    // the limit.
    auto start = std::chrono::steady_clock::now();
    RunResult run = Check();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<std::string> lines = Lines(run.out);
    // Must stop the test and not just note the failure, because lines[0] and lines.back() below
    // are undefined on an empty vector.
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0], "cfg/gamesifter-drivers.cfg:2001: warning: 3 games from this line on are left out: the "
                        "catalogue holds 2000 games");
    // The prepared filters meet a catalogue they were not written for, so further warnings are
    // expected and their number is left open. What is checked is that the summary agrees with the
    // report: each line except the last is one warning, so the count is the number of lines less
    // one.
    EXPECT_EQ(lines.back(), "0 message boxes, 0 fatal stops, " + std::to_string(lines.size() - 1) + " warnings.");
    EXPECT_EQ(run.status, 1);
    // A generous limit for a full card, meant to catch work that grows far faster than the number
    // of games, not small changes in speed.
    EXPECT_LT(seconds, 20.0);
}

TEST_F(CardCheck, RomsAndPreviewsCountedAndListed)
{
    std::filesystem::remove(card + "/roms/knightsh.zip");
    // A folder named after the game is as good as a zip, so orbgolf must not be counted: the
    // report says 1 game without a rom, which is knightsh alone.
    std::filesystem::create_directories(card + "/roms/orbgolf");
    std::filesystem::remove(card + "/roms/orbgolf.zip");
    std::filesystem::remove(card + "/images/pixpie.png");
    // The file exists, so hophar is not among the games without a preview. It gets a line of its
    // own instead, which is there without --verbose too.
    WriteFile(card + "/images/hophar.png", "not a picture");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of 20 games have no rom in roms/ (--verbose lists "
                       "them)\n"
                       "cfg/gamesifter-drivers.cfg: warning: 1 of 20 games have no preview picture in images/ "
                       "(--verbose lists them)\n"
                       "images/hophar.png: warning: not a picture the selector can load: Unsupported image format\n"
                       "0 message boxes, 0 fatal stops, 3 warnings.\n");
    // The two totals lose their hint and each listed game adds a warning: 2 totals, 2 games and
    // the picture that cannot be loaded make 5, where the plain run had 3.
    run = Check({"--verbose"});
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of 20 games have no rom in roms/\n"
                       "cfg/gamesifter-drivers.cfg: warning: 1 of 20 games have no preview picture in images/\n"
                       "cfg/gamesifter-drivers.cfg:17: warning: no rom for knightsh: neither roms/knightsh.zip nor "
                       "roms/knightsh\n"
                       "cfg/gamesifter-drivers.cfg:22: warning: no preview picture images/pixpie.png for pixpie\n"
                       "images/hophar.png: warning: not a picture the selector can load: Unsupported image format\n"
                       "0 message boxes, 0 fatal stops, 5 warnings.\n");
}

// One state of the skin file and the report it must give. Unlike the rows of the parametrized
// tables, these run in one test on one card.
struct SkinCase {
    // Only printed with a failed comparison, so blanks are allowed here.
    const char* name;
    // Gets the skin's full path and brings it into the wanted state, starting from whatever the
    // case before has left there.
    std::function<void(const std::string&)> make;
    const char* output;
    int status;
};

// A skin the list cannot load is the selector's message box, in SDL's words;
// one of the wrong size is only a warning.
TEST_F(CardCheck, Skin)
{
    // The order matters, as each case begins with the result of the one before: "not a picture"
    // writes the file that "missing" removed, "a folder" replaces that file, and "wrong size" has
    // to clear the folder away again. A case put in between must leave something the next one can
    // deal with.
    const SkinCase cases[] = {
        { "missing", [](const std::string& path) { std::filesystem::remove(path); },
          "skins/gp2xmenu.bmp: Couldn't open ./skins/gp2xmenu.bmp\n1 message box, 0 fatal stops, 0 warnings.\n", 2 },
        { "not a picture", [](const std::string& path) { WriteFile(path, "not a picture"); },
          "skins/gp2xmenu.bmp: Unsupported image format\n1 message box, 0 fatal stops, 0 warnings.\n", 2 },
        { "a folder",
          [](const std::string& path) {
              // A folder cannot be made while a file has its name.
              std::filesystem::remove(path);
              std::filesystem::create_directories(path);
          },
          "skins/gp2xmenu.bmp: ./skins/gp2xmenu.bmp is not a regular file\n1 message box, 0 fatal stops, 0 "
          "warnings.\n",
          2 },
        { "wrong size",
          [](const std::string& path) {
              // At this point the path is the folder of the case before, and a picture cannot be
              // written over a folder.
              std::filesystem::remove_all(path);
              // The width is right and only the height is 40 rows short, so one wrong side is
              // enough for the warning. The selector can still load such a picture, hence no box
              // and status 1.
              WritePicture(path, 320, 200);
          },
          "skins/gp2xmenu.bmp: warning: 320x200: the screen is 320x240\n0 message boxes, 0 fatal stops, 1 warning.\n",
          1 },
    };
    for (const SkinCase& c : cases) {
        c.make(card + "/skins/gp2xmenu.bmp");
        RunResult run = Check();
        EXPECT_EQ(run.out, c.output) << c.name;
        EXPECT_EQ(run.status, c.status) << c.name;
    }
}

// Everything under the card with its size and modification time.
std::string Listing(const std::string& card)
{
    std::string listing;
    // The walk does not give the card's folder itself, but it does give the folders in it. A file
    // made in cfg/ and removed again therefore still shows, through the changed time of cfg/. The
    // entries are not sorted, so two listings are equal only if both walks met them in the same
    // order.
    for (auto& entry : std::filesystem::recursive_directory_iterator(card)) {
        struct stat status;
        stat(entry.path().c_str(), &status);
        // The nanoseconds make a difference where a file is written again with the same bytes
        // within the same second. The path in front shows files that were added, removed or
        // renamed.
        listing += entry.path().string() + " " + std::to_string(status.st_size) + " " +
                   std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + "\n";
    }
    return listing;
}

TEST_F(CardCheck, WritesNothingEvenWhereTheSelectorWouldRescan)
{
    // With this setting on and no missing-games file on the card, the selector would scan the roms
    // at its start and write that file. Leaving it at NO would make the test pass without having
    // tried anything.
    Edit("cfg/gamesifter.cfg", "Filter-Missing-Games NO", "Filter-Missing-Games YES");
    std::string before = Listing(card);
    RunResult run = Check({"--verbose"});
    EXPECT_EQ(run.out, "No problems found.\n");
    EXPECT_EQ(Listing(card), before);
    // The two listings would also agree if the file had been there from the beginning, so its
    // absence is checked by itself.
    EXPECT_FALSE(FileExists(card + "/cfg/gamesifter-missing.cfg"));
}

// One thing standing at the path of the missing-games file, together with the setting that decides
// whether anybody looks at it.
struct RescanCase {
    const char* name;
    // Called with the path already cleared, so it only has to create.
    std::function<void(const std::string&)> make;
    // The word written after Filter-Missing-Games. With NO the file is not needed, and even a
    // folder in its place is no problem.
    const char* filterMissing;
    const char* output;
};

// Without the missing-games file and with Filter-Missing-Games on, the
// selector rescans at start-up; where it cannot write the file, the rescan
// and the load that follows each show a box. The checker says so, and
// writes nothing either way.
TEST_F(CardCheck, StartUpRescanThatCannotWriteTheFile)
{
    // Kept in one place because the loop below also compares with it to tell which status is due.
    const char* const twoBoxes = "cfg/gamesifter-missing.cfg: Unable to open gamesifter-missing.cfg for writing\n"
                                 "cfg/gamesifter-missing.cfg: uanble to read or create gamesifter-missing.cfg\n"
                                 "2 message boxes, 0 fatal stops, 0 warnings.\n";
    // Shared by the first and the last case, which differ only in the setting: the same folder
    // gives two boxes with YES and nothing with NO.
    auto folder = [](const std::string& path) { std::filesystem::create_directories(path); };
    // The link targets are relative, so they are resolved from cfg/, where the link lies:
    // "../roms" is the card's rom folder. "made-by-the-rescan" does not exist either, but its
    // folder does, so opening it for writing would create it, and the checker has to tell that
    // from the link whose folder is absent.
    const RescanCase cases[] = {
        { "a folder", folder, "YES", twoBoxes },
        { "a link into a folder that is not there",
          [](const std::string& path) { std::filesystem::create_symlink("no-such-folder/missing.cfg", path); }, "YES",
          twoBoxes },
        { "a link to a folder", [](const std::string& path) { std::filesystem::create_symlink("../roms", path); },
          "YES", twoBoxes },
        { "a link to a file the rescan would make",
          [](const std::string& path) { std::filesystem::create_symlink("made-by-the-rescan", path); }, "YES",
          "No problems found.\n" },
        { "a folder, not looked at", folder, "NO", "No problems found.\n" },
    };
    for (const RescanCase& c : cases) {
        std::string path = card + "/cfg/gamesifter-missing.cfg";
        // Clears away what the case before has made. A symbolic link is removed itself and not
        // followed, so the rom folder behind "../roms" survives.
        std::filesystem::remove_all(path);
        c.make(path);
        std::string text = ReadFile(card + "/cfg/gamesifter.cfg");
        // The pattern takes whichever word the previous case has left, YES or NO. A replacement of
        // a fixed "NO" would find nothing from the second case on.
        WriteFile(card + "/cfg/gamesifter.cfg",
                  std::regex_replace(text, std::regex("Filter-Missing-Games [A-Z]+"),
                                     std::string("Filter-Missing-Games ") + c.filterMissing));
        // Taken after the setup, so that only what the checker does can make a difference.
        std::string before = Listing(card);
        RunResult run = Check();
        EXPECT_EQ(run.out, c.output) << c.name;
        // One side is made a std::string so that the texts are compared and not the two pointers.
        EXPECT_EQ(run.status, std::string(c.output) == twoBoxes ? 2 : 0) << c.name;
        EXPECT_EQ(Listing(card), before) << c.name;
    }
}

// Each temporary a save cut off left is named, none is removed; files of
// other names, and links, are none of the selector's.
// The selector's own temporaries by their name, and the other files named
// after its files, which it never touches: a user's backups, the
// temporaries of an older selector, a link.
TEST_F(CardCheck, TemporariesLeftBySavesCutOff)
{
    // The first three have the selector's own temporary names, the next two only begin like its
    // files. The last one is named after gamesifter.cfg and gives no line at all, so 6 warnings
    // come from 7 entries, the link included.
    for (const char* name : { "gamesifter-favorites.cfg.gamesifter-tmp-zX81ab",
                              "gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE9",
                              "gamesifter-missing.cfg.gamesifter-tmp-Qw3rty", "gamesifter-favorites.cfg.backup",
                              "gamesifter-missing.cfg.bak001", "gamesifter.cfg.Ab3dE9" })
        WriteFile(card + "/cfg/" + name, "pacm");
    // Also with six characters after the dot, but without the marker of the selector's own
    // temporaries, so it is reported as an unknown file.
    std::filesystem::create_symlink("gamesifter-favorites.cfg", card + "/cfg/gamesifter-favorites.cfg.Link01");
    std::string before = Listing(card);
    RunResult run = Check();
    const std::string left = ": warning: left by a save of cfg/gamesifter-";
    const std::string removed = " that did not finish; the selector removes it at its next start or save of that "
                                "file, once it is a minute old\n";
    // The lines are grouped by the file they belong to, the temporaries first and the unknown
    // files after them. Within each group they go by byte value, capitals before small letters:
    // Ab3dE9 comes before zX81ab although it was made later, and Link01 before backup.
    EXPECT_EQ(run.out, "cfg/gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE9" + left + "favorites.cfg" + removed +
                       "cfg/gamesifter-favorites.cfg.gamesifter-tmp-zX81ab" + left + "favorites.cfg" + removed +
                       "cfg/gamesifter-favorites.cfg.Link01: warning: unknown file beside "
                       "cfg/gamesifter-favorites.cfg: the selector neither reads nor removes it\n"
                       "cfg/gamesifter-favorites.cfg.backup: warning: unknown file beside "
                       "cfg/gamesifter-favorites.cfg: the selector neither reads nor removes it\n"
                       "cfg/gamesifter-missing.cfg.gamesifter-tmp-Qw3rty" + left + "missing.cfg" + removed +
                       "cfg/gamesifter-missing.cfg.bak001: warning: unknown file beside "
                       "cfg/gamesifter-missing.cfg: the selector neither reads nor removes it\n"
                       "0 message boxes, 0 fatal stops, 6 warnings.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Listing(card), before);
}

// The missing-games file of the given short names, as the rescan writes it.
std::string MissingRecords(const std::vector<std::string>& names)
{
    std::string file;
    for (const std::string& name : names) {
        // Each record is 16 bytes: the name, a zero byte, blanks up to 12 bytes, \r\n and two more
        // zero bytes. For "knightsh" that is 8 + 1 + 3 + 2 + 2. The name may have at most 11
        // characters, since 11 - name.size() is unsigned and would wrap to a huge count. The zero
        // bytes are added as characters because a string literal would end at them.
        std::string record = name + '\0' + std::string(11 - name.size(), ' ') + "\r\n" + '\0' + '\0';
        file += record;
    }
    return file;
}

TEST_F(CardCheck, FiltersAreCheckedWithoutTheMissingList)
{
    // knightsh is the only Chess game: listed missing, the filter still
    // matches a game of the catalogue.
    Edit("cfg/gamesifter.cfg", "Filter-Missing-Games NO", "Filter-Missing-Games YES");
    // The new filter matches knightsh alone. If the check left out the games of the missing-games
    // list, it would report that "Chess" matches no game.
    Edit("cfg/gamesifter.cfg", "\"Space\"        CATEGORY  CONTAINS    SPACE",
         "\"Chess\"        CATEGORY  CONTAINS    CHESS");
    std::filesystem::remove(card + "/roms/knightsh.zip");
    // Naming the game here also keeps the removed rom quiet, so the report has nothing else in it
    // either.
    WriteFile(card + "/cfg/gamesifter-missing.cfg", MissingRecords({"knightsh"}));
    EXPECT_EQ(Check().out, "No problems found.\n");
}

// What the roms and the missing-games file say, and the warning their disagreement must give.
struct MissingListCase {
    const char* name;
    // Short names whose zip is removed from the card; all other games keep theirs.
    std::vector<std::string> withoutRom;
    // The names written into the missing-games file, each of at most 11 characters. An empty list
    // still gives a file, with no records in it.
    std::vector<std::string> listed;
    // The warning's text after its place and the word "warning: ", with its line end. Empty means
    // that the card must come out without a problem, and then `verbose` is not used.
    const char* out;
    // The lines --verbose adds, complete with their places. They belong to the catalogue, so they
    // come before the warning about the list.
    const char* verbose;
};

// ListedAsTheyAre writes ASTROMINB in capitals to show that case does not matter in the list. In
// TwoListedWithTheirRomsBack three names are listed but 2 games are counted, as pacman is not in
// the catalogue.
const MissingListCase MissingListCases[] = {
    { "ListedAsTheyAre", {"astrominb", "quasarq"}, {"ASTROMINB", "quasarq"}, "", "" },
    { "EmptyListAndEveryRom", {}, {}, "", "" },
    { "OneNotListed", {"astrominb", "quasarq"}, {"quasarq"},
      "the missing-games list is out of date: 1 game has no rom but is not in it; a rescan from the menu adds it "
      "(--verbose lists them)\n",
      "cfg/gamesifter-drivers.cfg:6: warning: no rom for astrominb: neither roms/astrominb.zip nor "
      "roms/astrominb, and the missing-games list does not name it\n" },
    { "TwoListedWithTheirRomsBack", {}, {"astromin", "eelbrawl", "pacman"},
      "the missing-games list is out of date: 2 games it names have a rom in roms/ now; a rescan from the menu "
      "takes them out (--verbose lists them)\n",
      "cfg/gamesifter-drivers.cfg:4: warning: the rom of astromin is in roms/, but the missing-games list names "
      "it\n"
      "cfg/gamesifter-drivers.cfg:10: warning: the rom of eelbrawl is in roms/, but the missing-games list names "
      "it\n" },
};

class MissingListCheck : public CheckedCard, public ::testing::WithParamInterface<MissingListCase> {};

// Games without a rom that the missing-games file names are known to the
// user; only where the file and the roms disagree is there a warning.
TEST_P(MissingListCheck, WarnsWhereTheListAndTheRomsDisagree)
{
    const MissingListCase& c = GetParam();
    for (const std::string& name : c.withoutRom)
        std::filesystem::remove(card + "/roms/" + name + ".zip");
    // Written in each case, even without a name to list, so that there is a list to compare the
    // roms with.
    WriteFile(card + "/cfg/gamesifter-missing.cfg", MissingRecords(c.listed));
    RunResult run = Check();
    // The first character being the end of the string is the test for an empty text. These rows
    // are done after one run.
    if (*c.out == '\0') {
        EXPECT_EQ(run.out, "No problems found.\n");
        EXPECT_EQ(run.status, 0);
        return;
    }
    std::string warning = "cfg/gamesifter-missing.cfg: warning: " + std::string(c.out);
    EXPECT_EQ(run.out, warning + "0 message boxes, 0 fatal stops, 1 warning.\n");
    EXPECT_EQ(run.status, 1);
    // The verbose form of the warning is the same text cut off before " (--verbose", with the line
    // end put back. Each row that gets here must therefore have that hint in its `out`.
    std::string listed = warning.substr(0, warning.find(" (--verbose")) + "\n";
    // The listed games plus the warning itself give the count: 1 + 1 for OneNotListed, 2 + 1 for
    // TwoListedWithTheirRomsBack.
    EXPECT_EQ(Check({"--verbose"}).out, c.verbose + listed + "0 message boxes, 0 fatal stops, " +
                                            std::to_string(Lines(c.verbose).size() + 1) + " warnings.\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingListCheck, ::testing::ValuesIn(MissingListCases),
                         [](const ::testing::TestParamInfo<MissingListCase>& info) { return info.param.name; });

TEST_F(CardCheck, NameTooLongForTheMissingList)
{
    // The new short name has 13 characters, two more than a record can take. The rom on the card
    // is still brickbar.zip, so the rename also leaves the game without a rom.
    Edit("cfg/gamesifter-drivers.cfg", "Brick Baron,brickbar,", "Brick Baron,brickbaron86a,");
    // The empty list does not name the game, yet the report must not call the list out of date,
    // since a rescan could not add this name.
    WriteFile(card + "/cfg/gamesifter-missing.cfg", MissingRecords({}));
    // The preview follows the new name, otherwise a warning about a game without a picture would
    // be added.
    std::filesystem::rename(card + "/images/brickbar.png", card + "/images/brickbaron86a.png");
    EXPECT_EQ(Check().out, "cfg/gamesifter-missing.cfg: warning: 1 game without a rom has a short name longer than 11 "
                           "characters, which the missing-games list cannot hold: the selector always shows it "
                           "(--verbose lists them)\n"
                           "0 message boxes, 0 fatal stops, 1 warning.\n");
}

TEST_F(CardCheck, NoCfgFolderSaysSoAndStops)
{
    // One cause with several effects: the folder, then the stop for the catalogue, then the
    // configuration, marked as coming after the stop and not counted. The warnings about the
    // repeat and picture settings that MainFileMissing gets are not given here, which leaves 2.
    std::filesystem::remove_all(card + "/cfg");
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/: warning: missing: the selector reads the card's files from this folder, and stops "
                       "without its catalogue\n"
                       "cfg/gamesifter-drivers.cfg: Unable to find drivers ./cfg/gamesifter-drivers.cfg\n"
                       "cfg/gamesifter-drivers.cfg: fatal: the selector stops after this message\n"
                       "cfg/gamesifter.cfg: after the selector has stopped: ./cfg/gamesifter.cfg not found\n"
                       "cfg/gamesifter.cfg: warning: no enabled Filter-Group: the list shows no games\n"
                       "0 message boxes, 1 fatal stop, 2 warnings.\n");
    EXPECT_EQ(run.status, 2);
}

TEST_F(CardCheck, SyntaxErrorInTheMiddleEndsOnlyThatFile)
{
    // The unquoted comma is the fatal stop of this test. The other changes are spread over the
    // favorites, the missing-games list and the skin, and each of them must still be reported, so
    // a stop in one file does not hide the state of the others.
    Edit("cfg/gamesifter.cfg", "EQUALS      RACING", "EQUALS      RACING,SPORTS");
    Edit("cfg/gamesifter-favorites.cfg", "eelbrawl", "eelbrawl\npacman");
    std::filesystem::remove(card + "/roms/pixpie.zip");
    // The empty list does not know that pixpie has lost its rom, which makes the list out of date
    // by one game.
    WriteFile(card + "/cfg/gamesifter-missing.cfg", MissingRecords({}));
    WritePicture(card + "/skins/gp2xmenu.bmp", 320, 200);
    RunResult run = Check();
    EXPECT_EQ(run.out, "cfg/gamesifter-favorites.cfg:3: warning: favorite \"pacman\" names no game of the catalogue\n"
                       "cfg/gamesifter.cfg:31:5: Unknown field |MAZES|\n"
                       "cfg/gamesifter.cfg:31:5: fatal: the selector stops after this message\n"
                       "cfg/gamesifter-missing.cfg: warning: the missing-games list is out of date: 1 game has no "
                       "rom but is not in it; a rescan from the menu adds it (--verbose lists them)\n"
                       "skins/gp2xmenu.bmp: warning: 320x200: the screen is 320x240\n"
                       "0 message boxes, 1 fatal stop, 3 warnings.\n");
    EXPECT_EQ(run.status, 2);
}

// Checks what the single tests cannot: how the reports are ordered when they come together, and
// that the counts add up to 3 boxes and 16 warnings.
TEST_F(CardCheck, OneOfEachProblem)
{
    std::filesystem::remove(card + "/roms/orbgolf.zip");
    std::filesystem::remove(card + "/images/pixpie.png");
    WriteFile(card + "/images/hophar.png", "not a picture");
    // The two sides are swapped, so a comparison of the number of pixels alone would not notice
    // it.
    WritePicture(card + "/skins/gp2xmenu.bmp", 240, 320);
    Edit("cfg/gamesifter-drivers.cfg", "Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing\n",
         "Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing\n"
         "Frog Ferry,frogfery,1982,Tidewater,,Action,\n"
         "Frog Ferry (again),FROGFERY,1982,Tidewater,frogfery,Action,Crossing\n");
    Edit("cfg/gamesifter-favorites.cfg", "eelbrawl", "eelbrawl\npacman");
    Edit("cfg/gamesifter.cfg", "RUN-ON-EXIT \"EXIT\"", "RUN-ON-EXIT \"./menu.gpe\"");
    Edit("cfg/gamesifter.cfg", "Filter-Missing-Games NO", "Filter-Missing-Games maybe");
    Edit("cfg/gamesifter.cfg", "DEFAULT-FILTER-GROUP \"Arcade\"", "DEFAULT-FILTER-GROUP \"Old tests\"");
    Edit("cfg/gamesifter.cfg", "fast     \"./romrunner-fast.gpe\"", "fast     \"./emu/fast.gpe\"");
    // The first entry names a program that is not on the card, the second a game that is not in
    // the catalogue. The added line moves everything below it down by one, so the filter
    // "Originals" is reported at 24 here and at 23 in the table of single edits.
    Edit("cfg/gamesifter.cfg", "eelbrawl \"./romrunner-fast.gpe\"",
         "eelbrawl \"./emu/eel.gpe\"\n    pacman \"./romrunner.gpe\"");
    Edit("cfg/gamesifter.cfg", "REGEXP      \"^$\"", "REGEXP      \"^(A{255}){2000}\"");
    Edit("cfg/gamesifter.cfg", "GENRE     EQUALS      MAZE", "GENRE     EQUALS      MAZES");
    Edit("cfg/gamesifter.cfg", "Filter-Group \"By maker\" {",
         "Filter-Group \"Nothing yet\" {\n}\nFilter-Group \"By maker\" {");
    RunResult run = Check();
    EXPECT_EQ(WithoutTrialFigures(run.out),
              // FROGFERY has neither on a PC's disk, where case matters.
              "cfg/gamesifter-drivers.cfg: warning: 2 of 21 games have no rom in roms/ (--verbose lists them)\n"
              "cfg/gamesifter-drivers.cfg: warning: 2 of 21 games have no preview picture in images/ (--verbose "
              "lists them)\n"
              "cfg/gamesifter-drivers.cfg:13: warning: the selector skips this line: it has 6 fields, a game needs 7\n"
              "cfg/gamesifter-drivers.cfg:14: warning: short name \"FROGFERY\" is also the game of line 12; favorites "
              "and optimized drivers only find that one\n"
              "cfg/gamesifter-favorites.cfg:3: warning: favorite \"pacman\" names no game of the catalogue\n"
              "cfg/gamesifter.cfg:2:1: warning: RUN-ON-EXIT program \"./menu.gpe\" is not an executable file on the "
              "card\n"
              "cfg/gamesifter.cfg:6:22: maybe not a boolean value\n"
              // The boxes in the order the selector shows them: the pattern's
              // while the file is read, the default group's after it.
              "cfg/gamesifter.cfg:24:42: Regexp too costly for this console: ^(A{255}){2000}\n"
              "cfg/gamesifter.cfg:7:1: warning: DEFAULT-FILTER-GROUP names the group \"Old tests\" of line 44, which "
              "is disabled\n"
              "cfg/gamesifter.cfg:13:5: warning: driver location \"fast\" runs \"./emu/fast.gpe\", which is not an "
              "executable file on the card\n"
              "cfg/gamesifter.cfg:17:5: warning: optimized driver of \"eelbrawl\" runs \"./emu/eel.gpe\", which is "
              "not an executable file on the card\n"
              "cfg/gamesifter.cfg:18:5: warning: optimized driver for \"pacman\", which is not in the catalogue\n"
              "cfg/gamesifter.cfg:24:42: warning: pattern refused as too costly for the console (it ...; a filter may "
              "take 14 MB and 3 s): \"^(A{255}){2000}\"\n"
              "cfg/gamesifter.cfg:7:1: Unable to set group |Old tests|\n"
              "cfg/gamesifter.cfg:24:5: warning: filter \"Originals\" of group \"Arcade\" matches no game of the "
              "catalogue\n"
              "cfg/gamesifter.cfg:32:5: warning: filter \"Mazes\" of group \"By genre\" matches no game of the "
              "catalogue\n"
              "cfg/gamesifter.cfg:36:14: warning: group \"Nothing yet\" has no filters: its list is empty\n"
              "skins/gp2xmenu.bmp: warning: 240x320: the screen is 320x240\n"
              "images/hophar.png: warning: not a picture the selector can load: Unsupported image format\n"
              "3 message boxes, 0 fatal stops, 16 warnings.\n");
    EXPECT_EQ(run.status, 2);
}

// The selector cuts its own path at 255 characters before it looks for its
// folder: a folder of 254 characters still works, one of 255 does not.
TEST_F(CardCheck, FolderPathTooLongForTheSelector)
{
    // Leaves room for the folder name made below: from a base of 199 characters, "/long" and a
    // slash bring it to 205, and 49 more reach 254.
    ASSERT_LT(dir.size(), 200u);
    for (int length : {254, 255}) {
        std::string folder = dir + "/long";
        // Fills the path up to exactly `length` characters, the slash counted by the - 1. With a
        // slash after it, a folder of 254 just fits into the 255 characters the selector keeps,
        // and one of 255 does not.
        folder += "/" + std::string(length - folder.size() - 1, 'x');
        // Only the parent is made, as the rename needs the last part of the path to be free. In
        // the second round it exists already, which is no error.
        std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
        std::filesystem::rename(card, folder);
        // Check() and the next round's rename both go by `card`, so it has to follow the move.
        card = folder;
        RunResult run = Check();
        if (length == 254)
            EXPECT_EQ(run.out, "No problems found.\n");
        else
            EXPECT_EQ(run.out, "gamesifter.gpe: warning: the card's folder is 255 characters long here: the selector "
                               "keeps 255 characters of its own path, so it cannot enter its own folder and stops "
                               "with \"Unable to find drivers ./cfg/gamesifter-drivers.cfg\"; its folder's path must "
                               "be shorter than 255 characters\n"
                               "0 message boxes, 0 fatal stops, 1 warning.\n");
    }
}

TEST_F(CardCheck, HelpAndBadArguments)
{
    // No card is needed for these runs, so the binary is started directly with the bare arguments.
    RunResult help = RunBinary(GAMESIFTER_CHECK_BINARY, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with start 0 can only match at the very beginning, so this asks whether the help
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: gamesifter-check [--verbose] [--counts] [DIR]\n", 0), 0u);
    EXPECT_NE(help.out.find("Exit status: 0 when nothing was found"), std::string::npos);
    EXPECT_NE(help.out.find(", 3 when DIR\ncannot be entered or an argument is not one of the above.\n"),
              std::string::npos);
    // A wrong argument gives 3, apart from the 0 to 2 that tell what was found, so a script can
    // tell a wrong call from a bad card. The message goes to the error output, not into the
    // report.
    RunResult bad = RunBinary(GAMESIFTER_CHECK_BINARY, {"--fast"});
    EXPECT_EQ(bad.status, 3);
    EXPECT_EQ(bad.err, "gamesifter-check: unexpected argument \"--fast\" (see --help)\n");
    // The path is below the test's own folder, where nothing of that name has been made, so it
    // cannot exist by accident.
    RunResult absent = RunBinary(GAMESIFTER_CHECK_BINARY, {dir + "/nowhere"});
    EXPECT_EQ(absent.status, 3);
    EXPECT_EQ(absent.err, "gamesifter-check: cannot enter the card folder \"" + dir + "/nowhere\"\n");
}

}
