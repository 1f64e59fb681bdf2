// The filter engine: the match test over every field and operator, apply
// and the cursor, stepping groups and filters, and selecting them by name.
#include "support/harness.h"

#include "filter_fixture.h"

#include "config/settings.h"
#include "data/missing.h"
#include "filter/engine.h"

#include <climits>

namespace {

// Each row gives description, short name, year, manufacturer, parent, genre, category and
// favorite. Tests index the rows directly (0 is pacman, 2 galaga, 3 sf2) and rely on pacman and
// galaga being the only favorites, so changing or reordering rows alters many expectations.
std::vector<GameRow> Arcade()
{
    return {
        {"Pac-Man", "pacman", "1980", "Namco", "", "Maze", "Arcade", true},
        {"Ms. Pac-Man", "mspacman", "1981", "Midway", "pacman", "Maze", "Arcade", false},
        {"Galaga", "galaga", "1981", "Namco", "", "Shooter", "Space", true},
        {"Street Fighter II", "sf2", "1991", "Capcom", "", "Fighting", "Versus", false},
        {"Street Fighter", "sf", "1987", "Capcom", "", "Fighting", "Versus", false},
        {"Space Invaders", "invaders", "1978", "Taito", "", "Shooter", "Space", false},
    };
}

// One group holding the filter under test; the catalogue is Arcade().
std::vector<std::string> ShownBy(const Filter& filter)
{
    // Catalogue and groups are set anew on each call, so one case leaves nothing behind for the
    // next. ApplyFilter then sets the visible flags that VisibleGames reads.
    SetCatalogue(Arcade());
    SetGroups({{"Only", {filter}}});
    ApplyFilter();
    return VisibleGames();
}

typedef std::vector<std::string> Names;

struct MatchCase {
    const char* what;
    Filter filter;
    // Short names in catalogue order, since the lists are compared element by element.
    Names shown;
};

class MatchTest : public CardTest {};

TEST_F(MatchTest, EveryFieldAndOperator)
{
    const Names all = {"pacman", "mspacman", "galaga", "sf2", "sf", "invaders"};
    // Values and texts are mixed in case on purpose, as matching ignores it. "N MSPAC" can only
    // match across the blank between "Ms. Pac-Man" and "mspacman". An empty value list matches
    // nothing under each text operator. For patterns, the include must match and the exclude must
    // not: "^street" finds sf2 and sf, and " II$" then drops sf2.
    const MatchCase cases[] = {
        {"ALL equals the whole of description, blank, short name",
         TextFilter("t", FieldAll, OpEquals, {"galaga galaga"}), {"galaga"}},
        {"ALL equals the description alone: nothing",
         TextFilter("t", FieldAll, OpEquals, {"galaga"}), {}},
        {"ALL starts with the description, whatever the short name",
         TextFilter("t", FieldAll, OpStartsWith, {"PAC"}), {"pacman"}},
        {"ALL contains the short name after the blank",
         TextFilter("t", FieldAll, OpContains, {"N MSPAC"}), {"mspacman"}},
        {"GAME equals the short name, not a longer one",
         TextFilter("t", FieldGame, OpEquals, {"SF"}), {"sf"}},
        {"GAME starts with a value longer than the name",
         TextFilter("t", FieldGame, OpStartsWith, {"SF2X"}), {}},
        {"DESC contains MAN in PAC-MAN", TextFilter("t", FieldDesc, OpContains, {"MAN"}),
         {"pacman", "mspacman"}},
        {"MANUFACTURER equals", TextFilter("t", FieldManufacturer, OpEquals, {"namco"}),
         {"pacman", "galaga"}},
        {"DESC starts with, the text's own case ignored",
         TextFilter("t", FieldDesc, OpStartsWith, {"ms. pac", "SPACE INVADERS", "GALAGAX"}),
         {"mspacman", "invaders"}},
        {"FAVORITE starts with the upper-cased word",
         TextFilter("t", FieldFavorite, OpStartsWith, {"TR"}), {"pacman", "galaga"}},
        {"YEAR starts with", TextFilter("t", FieldYear, OpStartsWith, {"198"}),
         {"pacman", "mspacman", "galaga", "sf"}},
        {"CLONEOF equals", TextFilter("t", FieldCloneOf, OpEquals, {"PACMAN"}), {"mspacman"}},
        {"CLONEOF empty by pattern", RegexpFilter("t", FieldCloneOf, "^$"),
         {"pacman", "galaga", "sf2", "sf", "invaders"}},
        {"GENRE with several values: any one passes",
         TextFilter("t", FieldGenre, OpContains, {"FIGHT", "MAZE"}),
         {"pacman", "mspacman", "sf2", "sf"}},
        {"GENRE equals with several values",
         TextFilter("t", FieldGenre, OpEquals, {"ROBOTS", "SHOOTER"}), {"galaga", "invaders"}},
        {"CATEGORY equals", TextFilter("t", FieldCategory, OpEquals, {"SPACE"}),
         {"galaga", "invaders"}},
        {"FAVORITE equals TRUE: exactly the favorites",
         TextFilter("t", FieldFavorite, OpEquals, {"TRUE"}), {"pacman", "galaga"}},
        {"FAVORITE equals FALSE", TextFilter("t", FieldFavorite, OpEquals, {"FALSE"}),
         {"mspacman", "sf2", "sf", "invaders"}},
        {"FAVORITE compares the upper-cased word",
         TextFilter("t", FieldFavorite, OpContains, {"RU"}), {"pacman", "galaga"}},
        {"EQUALS with an empty list", TextFilter("t", FieldDesc, OpEquals, {}), {}},
        {"STARTS WITH with an empty list", TextFilter("t", FieldDesc, OpStartsWith, {}), {}},
        {"CONTAINS with an empty list", TextFilter("t", FieldDesc, OpContains, {}), {}},
        {"REGEXP include only", RegexpFilter("t", FieldDesc, "^street"), {"sf2", "sf"}},
        {"REGEXP include and exclude", RegexpFilter("t", FieldDesc, "^street", " II$"), {"sf"}},
        {"REGEXP exclude matching nothing", RegexpFilter("t", FieldDesc, ".*", "^$"), all},
        {"REGEXP upper-cased text against an upper-cased pattern",
         RegexpFilter("t", FieldDesc, "[a-z]-man"), {"pacman", "mspacman"}},
        {"REGEXP that never matches", RegexpFilter("t", FieldDesc, "^$"), {}},
    };
    // All cases run in one test, so `what` is needed to tell which one failed.
    for (const MatchCase& c : cases)
        EXPECT_EQ(ShownBy(c.filter), c.shown) << c.what;
}

TEST_F(MatchTest, MissingGamesAreHiddenUnderEveryFilter)
{
    // "PACMAN" in capitals: the lookup ignores case.
    std::string record = "PACMAN";
    // Builds a 16-byte record: a 12-byte name field with a NUL after the sixth letter, then CR LF,
    // a NUL and a blank. The last two are appended as characters because a string literal would
    // end at its NUL.
    record.resize(12, ' ');
    record[6] = '\0';
    record += "\r\n";
    record += '\0';
    record += ' ';
    WriteFile("cfg/gamesifter-missing.cfg", record);
    ConfigSettings.FilterMissingGames = 1;
    // The record has to be on disk before this call, and the count below makes sure it was read as
    // one entry before any hiding is tested.
    LoadMissing();
    ASSERT_EQ(MissingList.count, 1);

    // The favorites are pacman and galaga; with pacman missing only galaga is left.
    EXPECT_EQ(ShownBy(TextFilter("t", FieldFavorite, OpEquals, {"TRUE"})), Names{"galaga"});
    EXPECT_EQ(ShownBy(RegexpFilter("t", FieldAll, ".*")),
              (Names{"mspacman", "galaga", "sf2", "sf", "invaders"}));
    // Even a filter that names the missing game does not bring it back.
    EXPECT_EQ(ShownBy(TextFilter("t", FieldGame, OpEquals, {"PACMAN"})), Names{});

    // Without any filter the missing-games step still holds.
    SetGroups({});
    // Row 0 is the missing pacman, row 1 mspacman. MatchesFilter is asked directly because there
    // is no filter for ApplyFilter to apply.
    EXPECT_FALSE(MatchesFilter(GameCatalogue.entries[0]));
    EXPECT_TRUE(MatchesFilter(GameCatalogue.entries[1]));

    // The list stays loaded, so this shows that the setting is consulted at matching time and that
    // switching it off is enough to bring pacman back.
    ConfigSettings.FilterMissingGames = 0;
    EXPECT_EQ(ShownBy(TextFilter("t", FieldFavorite, OpEquals, {"TRUE"})),
              (Names{"pacman", "galaga"}));
}

TEST_F(MatchTest, RegexpWithoutIncludePatternIsFatal)
{
    SetCatalogue(Arcade());
    // NULL stands for no include pattern, unlike "^$", which is a valid pattern that matches empty
    // text.
    SetGroups({{"Only", {RegexpFilter("t", FieldDesc, NULL)}}});
    ConsoleCapture console;
    console.Start();
    // Arranged before the call, because ApplyFilter does not return here: it shows its message and
    // exits, and CatchExit turns that exit into a status.
    PressLater(100);
    int status = CatchExit([] { ApplyFilter(); });
    std::string out = console.Stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Pause: RegExp value is NULL\n");
}

TEST_F(MatchTest, LongTextsAreCutInTheComparedText)
{
    // Longer than the compared-text buffer: cut, never overrun.
    GameRow row = Arcade()[0];
    row.description = std::string(3000, 'x');
    SetCatalogue({row});
    // Uncut, the text would be 3000 + 1 + 6 = 3007 characters. The pattern is anchored at both
    // ends, so it passes only if exactly 1023 upper-cased X's remain and the short name is cut
    // off.
    SetGroups({{"Only", {RegexpFilter("t", FieldAll, "^X{1023}$")}}});
    ApplyFilter();
    EXPECT_EQ(VisibleGames(), Names{"pacman"});
}

// One group with three filters that match two games, none and two, so stepping between them passes
// through an empty list.
class ApplyTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        SetCatalogue(Arcade());
        SetGroups({{"Arcade",
                    {TextFilter("Namco", FieldManufacturer, OpEquals, {"NAMCO"}),
                     TextFilter("None", FieldDesc, OpEquals, {"NO SUCH GAME"}),
                     TextFilter("Favorites", FieldFavorite, OpEquals, {"TRUE"})}}});
    }
    // A reference to the live filter, so tests can plant a state in it and see what the engine's
    // calls change.
    Filter& FilterAt(int index) { return ConfigSettings.Groups[0].filters[index]; }
};

TEST_F(ApplyTest, SetsFlagsAndCounts)
{
    Filter& namco = FilterAt(0);
    // Planted values: the 4 must be reset to -1 by the apply, while cursor 1 is within the two
    // matches and must stay. The scanned count is 6, the whole catalogue, not just the matches.
    namco.selectedEntry = 4;
    namco.cursor = 1;
    ApplyFilter();
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
    EXPECT_EQ(namco.matchCount, 2);
    EXPECT_EQ(namco.selectedEntry, -1);
    EXPECT_EQ(namco.scannedCount, 6);
    EXPECT_EQ(namco.cursor, 1);
}

TEST_F(ApplyTest, CursorLeftBeyondTheMatchesComesBackToTheLastRow)
{
    // Two games match, so the last row is 1. Applying leaves the cursor at 5; the first move in
    // either direction brings it to 1, so moving up does not give 4.
    for (int move = 0; move < 2; move++) {
        Filter& namco = FilterAt(0);
        namco.cursor = 5;
        ApplyFilter();
        EXPECT_EQ(namco.cursor, 5);
        if (move == 0)
            CursorUp();
        else
            CursorDown();
        EXPECT_EQ(namco.cursor, 1) << "move " << move;
    }
}

TEST_F(ApplyTest, CursorStaysAtBothEndsAndDropsTheSelectedEntry)
{
    Filter& namco = FilterAt(0);
    ApplyFilter();
    // Moving up from row 0 leaves the cursor there but must still drop this selection.
    namco.selectedEntry = 2;
    CursorUp();
    EXPECT_EQ(namco.cursor, 0);
    EXPECT_EQ(namco.selectedEntry, -1);
    // Three moves down over two rows: the first reaches row 1 and the others must stay on it.
    CursorDown();
    CursorDown();
    CursorDown();
    EXPECT_EQ(namco.cursor, 1);
}

TEST_F(ApplyTest, CursorAtTheEndsOfIntDoesNotOverflow)
{
    Filter& namco = FilterAt(0);
    ApplyFilter();
    // Adding 1 here would be signed overflow, which is undefined, so the limit has to be applied
    // before the step. INT_MIN with a move up is the mirror case.
    namco.cursor = INT_MAX;
    CursorDown();
    EXPECT_EQ(namco.cursor, 1);
    namco.cursor = INT_MIN;
    CursorUp();
    EXPECT_EQ(namco.cursor, 0);
}

TEST_F(ApplyTest, EmptyListKeepsCursorAtMinusOneUntilAMove)
{
    // Chooses the Favorites filter by index; clearing each favorite flag then leaves it without
    // matches.
    ConfigSettings.Groups[0].currentFilterIndex = 2;
    Filter& favorites = FilterAt(2);
    for (int i = 0; i < GameCatalogue.count; i++)
        GameCatalogue.entries[i].favorite = 0;
    ApplyFilter();
    EXPECT_EQ(favorites.matchCount, 0);
    CursorDown();
    EXPECT_EQ(favorites.cursor, -1);
    CursorUp();
    EXPECT_EQ(favorites.cursor, -1);

    // Row 3 is sf2. The list now has one game, yet applying leaves the cursor at -1, so code that
    // reads the cursor must allow for -1 with matches present. The next move down goes from -1 to
    // 0.
    GameCatalogue.entries[3].favorite = 1;
    ApplyFilter();
    EXPECT_EQ(favorites.cursor, -1);
    EXPECT_EQ(VisibleGames(), Names{"sf2"});
    CursorDown();
    EXPECT_EQ(favorites.cursor, 0);
}

TEST_F(ApplyTest, EachFilterKeepsItsOwnCursor)
{
    ApplyFilter();
    CursorDown();
    // The first step lands on the filter without matches, the second on Favorites. The third wraps
    // to Namco, whose cursor must still be at 1.
    NextFilter();
    NextFilter();
    EXPECT_EQ(CurrentFilter(), &FilterAt(2));
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
    EXPECT_EQ(FilterAt(2).cursor, 0);
    NextFilter();
    EXPECT_EQ(CurrentFilter(), &FilterAt(0));
    EXPECT_EQ(FilterAt(0).cursor, 1);
}

class SteppingTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        SetCatalogue(Arcade());
        // The group without filters sits in the middle, so one step forward from the first group
        // lands on it, while one step back wraps to the last.
        SetGroups({{"Makers",
                    {TextFilter("Namco", FieldManufacturer, OpEquals, {"NAMCO"}),
                     TextFilter("Capcom", FieldManufacturer, OpEquals, {"CAPCOM"}),
                     TextFilter("Taito", FieldManufacturer, OpEquals, {"TAITO"})}},
                   {"Empty", {}},
                   {"Years", {TextFilter("Eighties", FieldYear, OpStartsWith, {"198"})}}});
    }
};

TEST_F(SteppingTest, FiltersWrapBothWaysAndApply)
{
    // No ApplyFilter comes before this, so the flags checked below show that stepping applies the
    // new filter itself.
    PreviousFilter();
    EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 2);
    EXPECT_EQ(VisibleGames(), Names{"invaders"});
    NextFilter();
    EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 0);
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
    NextFilter();
    EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 1);
    EXPECT_EQ(VisibleGames(), (Names{"sf2", "sf"}));
}

TEST_F(SteppingTest, GroupsWrapBothWaysAndKeepTheirFilter)
{
    // Moves the first group to its filter 1, so that coming back to it can be told from a reset to
    // 0.
    NextFilter();
    PreviousGroup();
    EXPECT_EQ(ConfigSettings.CurrentGroup, 2);
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "mspacman", "galaga", "sf"}));
    NextGroup();
    EXPECT_EQ(ConfigSettings.CurrentGroup, 0);
    EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 1);
    EXPECT_EQ(VisibleGames(), (Names{"sf2", "sf"}));
}

TEST_F(SteppingTest, GroupWithoutFiltersHasNoFilterAndChangesNothing)
{
    // Gives the flags a known state, as stepping into the empty group will not set them.
    ApplyFilter();
    NextGroup();
    ASSERT_EQ(GetCurrentGroup(), &ConfigSettings.Groups[1]);
    EXPECT_EQ(CurrentFilter(), nullptr);
    // The flags stay as the previous apply left them.
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
    PreviousFilter();
    NextFilter();
    CursorDown();
    EXPECT_EQ(ConfigSettings.Groups[1].currentFilterIndex, 0);
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
}

TEST_F(SteppingTest, GroupIndexOutsideTheTableReadsAsTheFirst)
{
    // 3 is the first index past the three groups. GetCurrentGroup also writes the 0 back, so the
    // stored index is repaired and not just read as 0.
    for (int index : {3, 7, -1, INT_MAX, INT_MIN}) {
        ConfigSettings.CurrentGroup = index;
        EXPECT_EQ(GetCurrentGroup(), &ConfigSettings.Groups[0]) << index;
        EXPECT_EQ(ConfigSettings.CurrentGroup, 0) << index;
    }
}

class NoGroupsTest : public CardTest {};

TEST_F(NoGroupsTest, NothingIsCurrentAndNothingChanges)
{
    SetCatalogue(Arcade());
    SetGroups({});
    // Hides galaga by hand: if any call below applied a filter or reset the flags, it would show
    // up again in the list.
    GameCatalogue.entries[2].visible = 0;
    EXPECT_EQ(GetCurrentGroup(), nullptr);
    EXPECT_EQ(CurrentFilter(), nullptr);
    ApplyFilter();
    CursorDown();
    CursorUp();
    NextFilter();
    PreviousFilter();
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "mspacman", "sf2", "sf", "invaders"}));
    NextGroup();
    EXPECT_EQ(ConfigSettings.CurrentGroup, 0);
    PreviousGroup();
    // With no groups the index may become -1, so GetCurrentGroup has to notice the empty table
    // before it uses the index.
    EXPECT_EQ(ConfigSettings.CurrentGroup, -1);
    EXPECT_EQ(GetCurrentGroup(), nullptr);
    // True although the row's visible flag is 0: matching does not look at the flag left by an
    // earlier apply.
    EXPECT_TRUE(MatchesFilter(GameCatalogue.entries[2]));
}

class SelectByNameTest : public SteppingTest {};

TEST_F(SelectByNameTest, NamesMatchIgnoringCase)
{
    // Unlike selecting a filter, selecting a group applies its current filter, as the visible
    // games below show.
    SelectGroupByName("yEARS");
    EXPECT_EQ(ConfigSettings.CurrentGroup, 2);
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "mspacman", "galaga", "sf"}));

    // Applies Namco, the group's first filter. Its two games are still the visible ones after
    // Taito is selected, though the index is already 2.
    SelectGroupByName("makers");
    SelectFilterByName("TAITO");
    EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 2);
    // Selecting a filter does not apply it.
    EXPECT_EQ(VisibleGames(), (Names{"pacman", "galaga"}));
}

struct BoxCase {
    const char* group;  // selected first when not NULL
    const char* filter; // then this filter when not NULL
    // The exact console text, which also proves that only one message was shown.
    const char* console;
};

TEST_F(SelectByNameTest, NamesThatMatchNothingShowAMessageAndChangeNothing)
{
    const BoxCase cases[] = {
        {"Nope", NULL, "Pause: Unable to set group |Nope|\n"},
        {NULL, "Nope", "Pause: Unable to find filter Nope\n"},
        {"Empty", "Nope", "Pause: Unable to find filter Nope\n"},
    };
    for (const BoxCase& c : cases) {
        // Reset for each case, because selecting "Empty" moves the group. Filter 1 is used instead
        // of 0 so that a wrong fall back to the first filter would be noticed.
        ConfigSettings.CurrentGroup = 0;
        ConfigSettings.Groups[0].currentFilterIndex = 1;
        ApplyFilter();
        ConsoleCapture console;
        console.Start();
        PressLater(100);
        if (c.group)
            SelectGroupByName(c.group);
        if (c.filter)
            SelectFilterByName(c.filter);
        EXPECT_EQ(console.Stop(), c.console);
        // "Empty" is a real group, so selecting it succeeds and only its filter is not found; the
        // checks for an unchanged group do not hold for it.
        if (c.group && strcmp(c.group, "Empty") == 0)
            continue;
        EXPECT_EQ(ConfigSettings.CurrentGroup, 0);
        EXPECT_EQ(ConfigSettings.Groups[0].currentFilterIndex, 1);
        EXPECT_EQ(VisibleGames(), (Names{"sf2", "sf"}));
    }
}

TEST_F(NoGroupsTest, SelectingAFilterWithoutGroupsShowsAMessage)
{
    SetGroups({});
    ConsoleCapture console;
    console.Start();
    PressLater(100);
    SelectFilterByName("Favorites");
    // The wording differs from "Unable to find filter", which tells having no group at all from a
    // group without that name.
    EXPECT_EQ(console.Stop(), "Pause: Unable to set filter to Favorites\n");
}

}
