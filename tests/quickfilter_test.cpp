// The quick filter, the selection-state text both ways, and the start-up
// choice of group and filter from -state or the configured defaults.
#include "support/harness.h"

#include "filter_fixture.h"

#include "config/settings.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"

#include <algorithm>

namespace {

// Driver names in list order. Comparing two of these checks the order of the games as well as
// which ones are shown.
typedef std::vector<std::string> Names;

// The rows behind every expected list below. Adding or editing one means working out those lists
// again, along with the match count of 6 for PAC.
std::vector<GameRow> Games()
{
    return {
        {"Pac-Man", "pacman", "1980", "Namco", "", "Maze", "Arcade", true},
        {"Ms. Pac-Man", "mspacman", "1981", "Midway", "pacman", "Maze", "Arcade", false},
        {"Galaga", "galaga", "1981", "Namco", "", "Shooter", "Space", true},
        {"Street Fighter II", "sf2", "1991", "Capcom", "", "Fighting", "Versus", false},
        {"Pac-Land", "pacland", "1984", "Namco", "", "Platform", "Arcade", false},
        {"Super Pac-Man", "superpac", "1982", "Namco", "pacman", "Maze", "Arcade", false},
        {"Pac-Mania", "pacmania", "1987", "Namco", "", "Maze", "Arcade", false},
        {"Space Invaders", "invaders", "1978", "Taito", "", "Shooter", "Space", false},
    };
}

// "Space Invaders" holds PAC as well.
const Names PacGames = {"pacman", "mspacman", "pacland", "superpac", "pacmania", "invaders"};
// The five rows made by Namco, which is what group 0 shows with its first filter and so the view
// after a plain start.
const Names NamcoGames = {"pacman", "galaga", "pacland", "superpac", "pacmania"};
// Years beginning with 198. Street Fighter II of 1991 and Space Invaders of 1978 drop out.
const Names EightiesGames = {"pacman", "mspacman", "galaga", "pacland", "superpac", "pacmania"};
// Expected from the "Everything" filter, from a group with no filters and from a configuration
// with no groups.
const Names AllGames = {"pacman", "mspacman", "galaga", "sf2", "pacland", "superpac", "pacmania", "invaders"};

// The order is part of the tests, since states name groups and filters by index: "2,1" is
// "Everything" in "Years" and "0,1" is "Capcom" in "Makers". Group 1 has no filters on purpose, to
// reach the cases where there is no current filter.
const char* const ThreeGroups =
    "Filter-Group \"Makers\" {\n"
    "    \"Namco\"  MANUFACTURER EQUALS NAMCO\n"
    "    \"Capcom\" MANUFACTURER EQUALS CAPCOM\n"
    "}\n"
    "Filter-Group \"Empty\" {\n"
    "}\n"
    "Filter-Group \"Years\" {\n"
    "    \"Eighties\"   YEAR STARTS WITH 198\n"
    "    \"Everything\" ALL REGEXP \".*\"\n"
    "}\n";

// A card with the games above and the given configuration text, read as
// the program reads it; the console of the parse is not kept.
class SelectionTest : public CardTest {
protected:
    void Load(const std::string& config)
    {
        SetCatalogue(Games());
        ConsoleCapture quiet;
        quiet.Start();
        ParseConfig(config.c_str());
        quiet.Stop();
    }

    // Runs the start-up step with the program name and `args`; returns
    // the console.
    std::string Start(const std::vector<std::string>& args)
    {
        // Owns the argument text. It is filled completely before pointers into it are taken,
        // because a later insertion could move the strings and leave `argv` dangling.
        std::vector<std::string> store = {"gamesifter"};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : store)
            argv.push_back(a.data());
        // Ends the array with a null pointer as a real `argv` does. The count passed below comes
        // from `store` and leaves it out.
        argv.push_back(nullptr);
        ConsoleCapture console;
        console.Start();
        SetInitialFilterState((int)store.size(), argv.data());
        return console.Stop();
    }

    FilterGroup& Group(int index) { return ConfigSettings.Groups[index]; }

    // The process-wide records as a new run finds them.
    void FreshStart()
    {
        // The pointers are handed over before the `memset` wipes the settings' own copies. This
        // whole step has to come before `Load`, or the groups just parsed would be wiped.
        KeepReachable(ConfigSettings.Groups);
        KeepReachable(ConfigSettings.DriverLocations);
        KeepReachable(QuickFilter);
        memset(&ConfigSettings, 0, sizeof ConfigSettings);
        // The quick filter lives outside `ConfigSettings`, so it is cleared separately; otherwise
        // one case's text would still filter the next one's games.
        QuickFilter = NULL;
        QuickFilterText[0] = '\0';
    }
};

// Begins every test with the three groups loaded and no state given, so "Namco" in group 0 is
// current and no quick filter is set.
class QuickFilterTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        Load(ThreeGroups);
        Start({});
    }
};

TEST_F(QuickFilterTest, CreatedEmptyAsDescriptionContainsItsText)
{
    // Active means that there is text, not that the record exists. The answer is therefore the
    // same before and after `CreateQuickFilter`, and the group's filter stays current.
    EXPECT_FALSE(IsQuickFilterActive());
    CreateQuickFilter();
    ASSERT_NE(QuickFilter, nullptr);
    EXPECT_FALSE(IsQuickFilterActive());
    EXPECT_EQ(QuickFilter->field, FieldDesc);
    EXPECT_EQ(QuickFilter->op, OpContains);
    // Compares addresses, not characters: the filter's first value is the shared text buffer
    // itself, so an edit to the buffer changes the value without a copy.
    EXPECT_EQ(QuickFilter->values[0].text, QuickFilterText);
    // A null text ends the list of values.
    EXPECT_EQ(QuickFilter->values[1].text, nullptr);
    EXPECT_EQ(QuickFilter->cursor, 0);
    EXPECT_EQ(CurrentFilter(), &Group(0).filters[0]);
}

TEST_F(QuickFilterTest, SettingATextTakesTheGroupFiltersPlace)
{
    CursorDown();
    CursorDown();
    // The second argument becomes the quick filter's own row, kept apart from the row 2 that the
    // two moves down left in the group's filter.
    SetQuickFilter("PAC", 3);
    EXPECT_TRUE(IsQuickFilterActive());
    EXPECT_EQ(CurrentFilter(), QuickFilter);
    EXPECT_STREQ(QuickFilter->description, "*PAC*");
    EXPECT_EQ(QuickFilter->cursor, 3);
    EXPECT_EQ(QuickFilter->matchCount, 6);
    EXPECT_EQ(VisibleGames(), PacGames);

    // Clearing brings back the group's filter on the row it was left on.
    CursorUp();
    SetQuickFilter("", 0);
    EXPECT_FALSE(IsQuickFilterActive());
    EXPECT_EQ(CurrentFilter(), &Group(0).filters[0]);
    // The `CursorUp` above moved the quick filter's row, as that was current then, so the group's
    // filter still has row 2.
    EXPECT_EQ(Group(0).filters[0].cursor, 2);
    EXPECT_EQ(VisibleGames(), NamcoGames);
}

TEST_F(QuickFilterTest, TextIsCutAtTwentyFourAndMayComeFromItsOwnBuffer)
{
    // Thirty characters go in and the first 24, A to X, are kept. The description adds an asterisk
    // at both ends and so has 26.
    SetQuickFilter("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0);
    EXPECT_STREQ(QuickFilterText, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_STREQ(QuickFilter->description, "*ABCDEFGHIJKLMNOPQRSTUVWX*");

    // The keyboard applies the text it has been editing in place.
    snprintf(QuickFilterText, sizeof QuickFilterText, "MAN");
    // Source and destination are the same buffer here, so the text must not be cleared before it
    // has been read.
    SetQuickFilter(QuickFilterText, 0);
    EXPECT_STREQ(QuickFilterText, "MAN");
    EXPECT_STREQ(QuickFilter->description, "*MAN*");
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "mspacman", "superpac", "pacmania"}));
}

// One command line and the selection expected after it. The state's fields are group, filter, row,
// quick text and quick row.
struct StateCase {
    std::vector<std::string> args;
    int group, filter, row; // row of the group's filter; -2: the group has none
    std::string quickText;  // "" = quick filter off
    // Compared only when `quickText` isn't empty.
    int quickRow;
    Names shown;
};

TEST_F(SelectionTest, StateTextRestoresTheSelection)
{
    const std::string longText(150, 'P');
    // Rows aren't limited to the list: 17 is kept although "Eighties" shows six games, while -7
    // becomes -1. A bad group falls back to 0 but keeps the other fields, so "7,1,2" selects
    // "Capcom" at row 2; a bad filter falls back to 0 and keeps its row. Missing fields count as
    // 0, and the last of two states wins. The quick text works with or without quotes, and
    // lower-case "pac" matches nothing.
    const StateCase cases[] = {
        {{"-state", "2,0,17,\"\",17"}, 2, 0, 17, "", 0, EightiesGames},
        {{"-STATE", "2,1,4,\"\",9"}, 2, 1, 4, "", 0, AllGames},
        {{"-state"}, 0, 0, 0, "", 0, NamcoGames},
        {{"-state", "2,1,5,\"\",5", "-state", "0,1,2,\"\",2"}, 0, 1, 2, "", 0, {"sf2"}},
        {{"-state", "7,1,2,\"\",2"}, 0, 1, 2, "", 0, {"sf2"}},
        {{"-state", "0,9,2,\"\",2"}, 0, 0, 2, "", 0, NamcoGames},
        {{"-state", "0,-1,2,\"\",2"}, 0, 0, 2, "", 0, NamcoGames},
        {{"-state", "0,0,-7,\"\",0"}, 0, 0, -1, "", 0, NamcoGames},
        {{"-state", "2,1,3,\"PAC\",3"}, 2, 1, 3, "PAC", 3, PacGames},
        {{"-state", "2,0,1,PAC,2"}, 2, 0, 1, "PAC", 2, PacGames},
        {{"-state", "0,0,1,\"pac\",0"}, 0, 0, 1, "pac", 0, {}},
        {{"-state", "2,1"}, 2, 1, 0, "", 0, AllGames},
        {{"-state", "2"}, 2, 0, 0, "", 0, EightiesGames},
        {{"-state", ""}, 0, 0, 0, "", 0, NamcoGames},
        {{"-state", "0,0,1,\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\",1"}, 0, 0, 1, "ABCDEFGHIJKLMNOPQRSTUVWX", 1, {}},
        {{"-state", "0,0,1,\"" + longText + "\",2"}, 0, 0, 1, longText.substr(0, 24), 2, {}},
        {{"-state", "1,1,5,\"\",5"}, 1, 0, -2, "", 0, AllGames},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        FreshStart();
        Load(ThreeGroups);
        Start(c.args);
        // Stops the test on failure, since the checks below look into the expected group.
        ASSERT_EQ(ConfigSettings.CurrentGroup, c.group);
        EXPECT_EQ(Group(c.group).currentFilterIndex, c.filter);
        // The empty group has no filter record whose row could be read.
        if (c.row == -2)
            EXPECT_EQ(Group(c.group).count, 0);
        else
            EXPECT_EQ(Group(c.group).filters[c.filter].cursor, c.row);
        EXPECT_EQ(IsQuickFilterActive(), !c.quickText.empty());
        if (!c.quickText.empty()) {
            EXPECT_EQ(QuickFilterText, c.quickText);
            EXPECT_EQ(QuickFilter->cursor, c.quickRow);
            EXPECT_EQ(CurrentFilter(), QuickFilter);
        }
        EXPECT_EQ(VisibleGames(), c.shown);
    }
}

TEST_F(SelectionTest, StateWithoutGroupsKeepsOnlyTheQuickFilter)
{
    Load("");
    Start({"-state", "2,1,3,\"PAC\",3"});
    EXPECT_EQ(ConfigSettings.CurrentGroup, 0);
    EXPECT_EQ(GetCurrentGroup(), nullptr);
    // There is no current filter without a group, even with a quick text set. The text and its row
    // are still restored, but they don't narrow the list.
    EXPECT_EQ(CurrentFilter(), nullptr);
    EXPECT_STREQ(QuickFilterText, "PAC");
    EXPECT_EQ(QuickFilter->cursor, 3);
    EXPECT_EQ(VisibleGames(), AllGames);
}

TEST_F(SelectionTest, StateTextIsMadeFromTheSelection)
{
    // States that must come back unchanged. Without a quick text the last field repeats the group
    // filter's row, and the empty group gives 0 for both.
    const char* const states[] = {
        "2,0,17,\"\",17",
        "2,1,3,\"PAC\",3",
        "0,1,0,\"\",0",
        "1,0,0,\"\",0",
    };
    for (const char* state : states) {
        SCOPED_TRACE(state);
        FreshStart();
        Load(ThreeGroups);
        Start({"-state", state});
        char made[64];
        EXPECT_STREQ(MakeSelectionState(made, sizeof made), state);
    }
}

// The file picks the second driver location; a state may carry the Adv
// menu's switches after its five fields, all three or none.
TEST_F(SelectionTest, StateCarriesTheMenuSwitchesOnlyWhenTheyDiffer)
{
    // The default is named after the list that defines it. "fast" has index 1, so the file's own
    // switches would read 1,1,0 in a state.
    const std::string config = std::string(ThreeGroups) +
                               "Driver-Locations {\n standard \"./a.gpe\"\n fast \"./b.gpe\"\n}\n"
                               "Default-Driver-Location fast\n";
    const struct {
        const char* state;
        // The values expected after the start. The state's second switch is the opposite of
        // `optimalDisabled`: "0,0,1" gives driver 0, disabled 1 and missing 1, while "1,1,0" gives
        // 1, 0 and 0.
        int driver, optimalDisabled, filterMissing;
        // Both row fields are written from the current filter. With PAC active, "2,0,1,"PAC",3"
        // therefore comes back with 3 in both places, and the group's row 1 is not in the text.
        const char* made;
    } cases[] = {
        {"2,0,1,\"\",1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,0,1", 0, 1, 1, "2,0,1,\"\",1,0,0,1"},
        {"2,0,1,\"\",1,1,0,0", 1, 1, 0, "2,0,1,\"\",1,1,0,0"},
        {"2,0,1,\"PAC\",3,0,1,0", 0, 0, 0, "2,0,3,\"PAC\",3,0,1,0"},
        // As the file has them: nothing to carry on.
        {"2,0,1,\"\",1,1,1,0", 1, 0, 0, "2,0,1,\"\",1"},
        // Fields that do not parse leave every switch as the file set it.
        {"2,0,1,\"\",1,2,0,1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,2,1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,-1,0,1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,0", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,0,1,1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,0,1 ", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,0,x", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0,,0,1", 1, 0, 0, "2,0,1,\"\",1"},
        {"2,0,1,\"\",1,0000000000,0,1", 1, 0, 0, "2,0,1,\"\",1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        FreshStart();
        Load(config);
        Start({"-state", c.state});
        EXPECT_EQ(ConfigSettings.CurrentDriverLocation, c.driver);
        EXPECT_EQ(ConfigSettings.OptimalDriverDisabled, c.optimalDisabled);
        // One bad switch rejects all three: "0,0,1,1" has good values but one too many, so the
        // driver stays at 1 and not 0. The five fields before them still count.
        EXPECT_EQ(ConfigSettings.FilterMissingGames, c.filterMissing);
        // The five fields restore the selection as they always did.
        EXPECT_EQ(ConfigSettings.CurrentGroup, 2);
        EXPECT_EQ(Group(2).filters[0].cursor, 1);
        char made[64];
        EXPECT_STREQ(MakeSelectionState(made, sizeof made), c.made);
    }
}

TEST_F(SelectionTest, StateTextIsCutAtTheBuffersSize)
{
    Load(ThreeGroups);
    Start({"-state", "2,1,3,\"PAC\",3"});
    char made[16];
    // The filler makes a write past the given size visible.
    memset(made, '#', sizeof made);
    // A size of 6 holds five characters and the closing NUL at index 5, so index 6 must still be
    // filler. The real array is larger, which keeps the check itself within bounds.
    EXPECT_EQ(MakeSelectionState(made, 6), made);
    EXPECT_STREQ(made, "2,1,3");
    EXPECT_EQ(made[6], '#');
}

TEST_F(SelectionTest, ConsoleNamesTheArgumentsButNotTheState)
{
    Load(ThreeGroups);
    // The value after "-state" is skipped in the list and reported on its own line at the end.
    // Numbering follows the real positions, so "pacman" is still argument 3.
    EXPECT_EQ(Start({"-state", "2,1,17,\"\",17", "pacman"}),
              "\nSetInitialFilterState\n\n"
              "argv[1] = -state\n"
              "argv[3] = pacman\n"
              "Using State 2,1,17,\"\",17\n");
}

TEST_F(SelectionTest, ConsoleWithoutAState)
{
    Load(ThreeGroups);
    // With nothing after it, "-state" is listed like any other argument and counts as no state.
    EXPECT_EQ(Start({"-menu", "-state"}),
              "\nSetInitialFilterState\n\n"
              "argv[1] = -menu\n"
              "argv[2] = -state\n"
              "State was not supplied\n");
    EXPECT_EQ(Start({}), "\nSetInitialFilterState\n\nState was not supplied\n");
}

TEST_F(SelectionTest, StartingAgainResetsEveryCursorAndIndex)
{
    Load(ThreeGroups);
    Start({"-state", "2,1,6,\"\",6"});
    // Leaves marks in a group that the state didn't touch, to show that a restart resets more than
    // the current group.
    Group(0).filters[1].cursor = 4;
    Group(0).currentFilterIndex = 1;
    Start({});
    EXPECT_EQ(ConfigSettings.CurrentGroup, 0);
    // Group 1 is passed over as it has no filters and so no rows to look at.
    for (int g : {0, 2}) {
        EXPECT_EQ(Group(g).currentFilterIndex, 0);
        for (int f = 0; f < Group(g).count; f++)
            EXPECT_EQ(Group(g).filters[f].cursor, 0);
    }
}

struct DefaultsCase {
    const char* settings;
    const char* boxes; // the "Pause:" lines of the console, in order
    int group, filter;
    Names shown;
};

TEST_F(SelectionTest, DefaultsChooseTheGroupAndFilter)
{
    // Names match in any case, so "years" finds "Years". After an unknown group the filter is
    // still looked up in group 0, where "Capcom" is index 1. An unknown filter leaves index 0. A
    // default filter without a default group is ignored without a box, even though group 0 has a
    // "Capcom".
    const DefaultsCase cases[] = {
        {"DEFAULT-FILTER-GROUP = \"years\"\nDEFAULT-FILTER = \"EVERYTHING\"\n", "", 2, 1, AllGames},
        {"DEFAULT-FILTER-GROUP = \"Nope\"\nDEFAULT-FILTER = \"Capcom\"\n",
         "Pause: Unable to set group |Nope|\n", 0, 1, {"sf2"}},
        {"DEFAULT-FILTER-GROUP = \"Years\"\nDEFAULT-FILTER = \"Nope\"\n",
         "Pause: Unable to find filter Nope\n", 2, 0, EightiesGames},
        {"DEFAULT-FILTER = \"Capcom\"\n", "", 0, 0, NamcoGames},
        {"DEFAULT-FILTER-GROUP = \"Empty\"\nDEFAULT-FILTER = \"Capcom\"\n",
         "Pause: Unable to find filter Capcom\n", 1, 0, AllGames},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.settings);
        FreshStart();
        Load(std::string(c.settings) + ThreeGroups);
        // Lined up before `Start`, as none of these cases shows more than one box. The test below
        // expects two boxes and lines up two presses.
        PressLater(100);
        std::string boxes;
        for (const std::string& line : Lines(Start({})))
            if (line.rfind("Pause: ", 0) == 0)
                boxes += line + "\n";
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(ConfigSettings.CurrentGroup, c.group);
        EXPECT_EQ(Group(c.group).currentFilterIndex, c.filter);
        EXPECT_EQ(VisibleGames(), c.shown);
    }
}

TEST_F(SelectionTest, DefaultsWithoutGroupsShowBothMessages)
{
    Load("DEFAULT-FILTER-GROUP = Arcade\nDEFAULT-FILTER = Favorites\n");
    PressLater(100);
    PressLater(1000);
    std::string out = Start({});
    // Searched for as one piece, which also fixes the order: the group's box first, then the
    // filter's. With no group at all the filter's message is worded differently from that of a
    // failed lookup.
    EXPECT_NE(out.find("Pause: Unable to set group |Arcade|\nPause: Unable to set filter to Favorites\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(VisibleGames(), AllGames);
}

TEST_F(SelectionTest, ProgramStartedWithAStateReportsIt)
{
    // Real files take the place of `SetCatalogue` and `Load` here, because the installed program
    // reads its own configuration.
    WriteFile("cfg/gamesifter-drivers.cfg", "Pac-Man,pacman,1980,Namco,,Maze,\"Arcade\"\n");
    WriteFile("cfg/gamesifter.cfg", ThreeGroups);
    InstallProgram(dir + "/gamesifter");
    RunResult run = RunBinary(dir + "/gamesifter", {"-STATE", "2,1,3,\"PAC\",3", "pacman"});
    std::vector<std::string> lines = Lines(run.out);
    auto stage = std::find(lines.begin(), lines.end(), "Set Initial Filter State");
    ASSERT_NE(stage, lines.end()) << run.out;
    // The switch is echoed as typed, in capitals. The first empty string is the blank line that
    // the step prints before its name.
    std::vector<std::string> expected = {"", "SetInitialFilterState", "", "argv[1] = -STATE", "argv[3] = pacman",
                                         "Using State 2,1,3,\"PAC\",3"};
    // Six expected lines and the stage line itself must be there, or the range built below would
    // run past the end.
    ASSERT_GE(lines.end() - stage, (long)expected.size() + 1) << run.out;
    EXPECT_EQ(std::vector<std::string>(stage + 1, stage + 1 + expected.size()), expected) << run.out;
}

}
