// The menu bar over a painted screen: its band, titles and drop-downs on
// the pixels, and what its buttons change in the groups, filters and
// switches, and in the favorites and missing-games files.
#include "screen_fixture.h"

#include "data/missing.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "ui/eventloop.h"
#include "ui/gamelist.h"
#include "ui/keyboard.h"
#include "ui/menubar.h"

#include "filter_fixture.h"
#include "platform/platform.h"

namespace {

const Uint32 BandPixel = 55;
const Uint32 HighlightPixel = 70;

class MenuBar : public ScreenTest {
protected:
    void Open(const std::vector<int>& buttons) { Run(buttons, [] { OpenMenuBar(); }); }

    Uint32 Fill() { return ScreenColour(197, 192, 188); }
    Uint32 Black() { return ScreenColour(0, 0, 0); }
    Uint32 White() { return ScreenColour(255, 255, 255); }
    Uint32 Yellow() { return ScreenColour(255, 255, 0); }

    // The box filled over (x, y, w, h) and its outline one pixel beyond on
    // the right and at the bottom, with the screen untouched around it.
    void ExpectBox(int x, int y, int w, int h)
    {
        SCOPED_TRACE("box at " + std::to_string(x) + "," + std::to_string(y));
        for (int px : {x, x + w}) {
            EXPECT_EQ(ScreenPixel(px, y), Black()) << px;
            EXPECT_EQ(ScreenPixel(px, y + h), Black()) << px;
            EXPECT_EQ(ScreenPixel(px, y + h - 1), Black()) << px;
        }
        EXPECT_EQ(ScreenPixel(x + w - 1, y + h), Black());
        EXPECT_EQ(ScreenPixel(x + 1, y + 1), Fill());
        EXPECT_EQ(ScreenPixel(x + w - 1, y + h - 1), Fill());
        EXPECT_EQ(ScreenPixel(x + w + 1, y + 1), background);
        EXPECT_EQ(ScreenPixel(x + 1, y + h + 1), background);
        EXPECT_EQ(ScreenPixel(x - 1, y + 1), background);
    }

    // Item k of a box at x: black on the fill, or white on the bar.
    int ItemMismatches(int boxX, int k, const std::string& text, bool highlighted)
    {
        return TextMismatches(Face7x13Bold(), text, boxX + 5, 21 + 5 + 13 * k, highlighted ? White() : Black(),
                              highlighted ? HighlightPixel : Fill());
    }

    void ExpectBar(int boxX, int width, int k)
    {
        int y = 21 + 5 + 13 * k;
        for (int py : {y, y + 12}) {
            EXPECT_EQ(ScreenPixel(boxX, py), HighlightPixel) << py;
            EXPECT_EQ(ScreenPixel(boxX + width - 1, py), HighlightPixel) << py;
            EXPECT_EQ(ScreenPixel(boxX + width, py), Black()) << py;
        }
        EXPECT_EQ(ScreenPixel(boxX + 1, y - 1), Fill());
        EXPECT_EQ(ScreenPixel(boxX + 1, y + 13), Fill());
    }

    FilterGroup& Group(int g) { return ConfigSettings.Groups[g]; }
};

TEST_F(MenuBar, BandTitlesAndTheGroupsBoxOnOpening)
{
    Open({8});
    // The band, 20 rows, over the whole width; the screen below it.
    for (int x : {0, 5, 319})
        EXPECT_EQ(ScreenPixel(x, 19), BandPixel) << x;
    EXPECT_EQ(ScreenPixel(5, 0), BandPixel);
    EXPECT_EQ(ScreenPixel(5, 20), background);
    EXPECT_EQ(ScreenPixel(200, 120), background);

    // Groups open: its cell of 6 x 9 pixels behind the title, the others on the band.
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Groups", 10, 0, Yellow(), HighlightPixel), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Filters", 82, 0, Yellow(), BandPixel), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Adv", 163, 0, Yellow(), BandPixel), 0);
    EXPECT_EQ(ScreenPixel(10, 19), HighlightPixel);
    EXPECT_EQ(ScreenPixel(63, 19), HighlightPixel);
    EXPECT_EQ(ScreenPixel(64, 19), BandPixel);
    EXPECT_EQ(ScreenPixel(9, 19), BandPixel);

    // "By maker" is the longest name: 8 x 7 + 10 wide, 3 x 13 + 10 high.
    ExpectBox(10, 21, 66, 49);
    EXPECT_EQ(ItemMismatches(10, 0, "Arcade", true), 0);
    ExpectBar(10, 66, 0);
    EXPECT_EQ(ItemMismatches(10, 1, "By maker", false), 0);
    EXPECT_EQ(ItemMismatches(10, 2, "Empty", false), 0);
}

TEST_F(MenuBar, FiltersBoxStartsUnderItsTitleAndLongDescriptionWidensItRight)
{
    Group(1).currentFilterIndex = 1;
    ConfigSettings.CurrentGroup = 1;
    Open({6, 8});
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Groups", 10, 0, Yellow(), BandPixel), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Filters", 82, 0, Yellow(), HighlightPixel), 0);
    EXPECT_EQ(ScreenPixel(82 + 63, 19), BandPixel);
    // 27 characters: 199 wide, from 82 to the outline at 281.
    ExpectBox(82, 21, 199, 36);
    EXPECT_EQ(ItemMismatches(82, 0, "Lumen", false), 0);
    EXPECT_EQ(ItemMismatches(82, 1, "A description 27 characters", true), 0);
    ExpectBar(82, 199, 1);
}

TEST_F(MenuBar, AdvBoxEndsAt315)
{
    ConfigSettings.FilterMissingGames = 1;
    Open({2, 8});
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Adv", 163, 0, Yellow(), HighlightPixel), 0);
    EXPECT_EQ(ScreenPixel(163 + 27, 10), BandPixel);
    // "Filter Missing Games : Yes", 26 characters: 192 wide from 123, 88 high.
    ExpectBox(123, 21, 192, 88);
    ExpectBar(123, 192, 0);
    const char* items[] = {"Quick Filter",         "Driver: standard",     "Optimal Driver: Enabled",
                           "Filter Missing Games : Yes", "Rescan Missing Games", "Toggle Favorite"};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(ItemMismatches(123, k, items[k], k == 0), 0) << items[k];
}

TEST_F(MenuBar, EmptyColumnsShowASmallBox)
{
    ConfigSettings.CurrentGroup = 2;
    Open({6, 8});
    ExpectBox(82, 21, 10, 10);
    EXPECT_EQ(MenuSelection, 0);
}

// A group of 30 filters "Filter 01" .. "Filter 30", 9 characters each: its
// column is taller than the screen, so the box shows 16 of them.
class MenuBarLongColumn : public MenuBar {
public:
    MenuBarLongColumn()
    {
        config = "Repeat-Delay = 500\nFilter-Group \"Many\" {\n";
        for (int f = 1; f <= 30; f++)
            config += std::string("    \"Filter ") + (f < 10 ? "0" : "") + std::to_string(f) + "\" ALL CONTAINS A\n";
        config += "}\n";
    }

    static std::string FilterName(int item) { return (item < 9 ? "Filter 0" : "Filter ") + std::to_string(item + 1); }

    // The Filters box at 82, 73 wide, as tall as 16 items: its outline on
    // the screen's last row. Each row shows filter first + row, and the
    // marks for more above and below are there only where there are more.
    void ExpectShown(int first, int highlighted, bool marksAbove, bool marksBelow)
    {
        SCOPED_TRACE("first " + std::to_string(first));
        for (int px : {82, 155}) {
            EXPECT_EQ(ScreenPixel(px, 21), Black()) << px;
            EXPECT_EQ(ScreenPixel(px, 239), Black()) << px;
        }
        EXPECT_EQ(ScreenPixel(83, 238), Fill());
        EXPECT_EQ(ScreenPixel(156, 100), background);
        for (int row = 0; row < 16; row++)
            EXPECT_EQ(ItemMismatches(82, row, FilterName(first + row), first + row == highlighted), 0) << row;
        ExpectBar(82, 73, highlighted - first);
        // A triangle four rows high in each padding, centred at x 118, its
        // point against the outline.
        struct Mark {
            bool shown;
            int rows[4];
            int halves[4];
        } marks[] = {{marksAbove, {22, 23, 24, 25}, {0, 1, 2, 3}}, {marksBelow, {235, 236, 237, 238}, {3, 2, 1, 0}}};
        for (const Mark& mark : marks) {
            for (int i = 0; i < 4; i++) {
                int y = mark.rows[i], half = mark.halves[i];
                EXPECT_EQ(ScreenPixel(118 - half, y), mark.shown ? Black() : Fill()) << y;
                EXPECT_EQ(ScreenPixel(118 + half, y), mark.shown ? Black() : Fill()) << y;
                EXPECT_EQ(ScreenPixel(118 + half + 1, y), Fill()) << y;
            }
        }
    }
};

TEST_F(MenuBarLongColumn, ShowsSixteenItemsAndScrollsWithTheHighlight)
{
    // At the top: the first sixteen, more below.
    Open({6, 8});
    EXPECT_EQ(MenuSelection, 0);
    ExpectShown(0, 0, false, true);
    // Down to the 13th: it stays on the eighth row, more on both sides.
    Open({6, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 8});
    EXPECT_EQ(MenuSelection, 12);
    EXPECT_EQ(GetCurrentGroup()->currentFilterIndex, 12);
    ExpectShown(5, 12, true, true);
    // Up from the first wraps to the last, on the last row.
    GetCurrentGroup()->currentFilterIndex = 0;
    Open({6, 0, 8});
    EXPECT_EQ(MenuSelection, 29);
    ExpectShown(14, 29, true, false);
    // And down from there wraps back to the top.
    Open({6, 4, 8});
    ExpectShown(0, 0, false, true);
}

TEST_F(MenuBarLongColumn, SixteenItemsFitWithoutMarks)
{
    GetCurrentGroup()->count = 16;
    GetCurrentGroup()->currentFilterIndex = 15;
    Open({6, 8});
    ExpectShown(0, 15, false, false);
}

TEST_F(MenuBar, BoxCrossingTheRightEdgeIsPulledLeftButNotPastTheLeftEdge)
{
    struct Case {
        int length;
        int boxX;
    } cases[] = {
        // 311 wide: from 4 to the outline at 315, like the Adv box.
        {43, 4},
        // 367 wide, wider than the screen: from 0, its 45 first characters shown.
        {51, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string name;
        for (int i = 0; i < c.length; i++)
            name += (char)('a' + i % 26);
        snprintf(Group(0).name, sizeof Group(0).name, "%s", name.c_str());
        Open({8});
        int width = c.length * 7 + 10;
        EXPECT_EQ(ScreenPixel(c.boxX, 21), Black());
        EXPECT_EQ(ScreenPixel(c.boxX, 69), Black());
        if (c.boxX > 0) {
            EXPECT_EQ(ScreenPixel(c.boxX - 1, 66), background);
        }
        if (c.boxX + width < 320) {
            EXPECT_EQ(ScreenPixel(c.boxX + width, 66), Black());
            EXPECT_EQ(ScreenPixel(c.boxX + width + 1, 66), background);
        } else {
            EXPECT_EQ(ScreenPixel(319, 66), Fill());
        }
        int fits = (320 - c.boxX - 5) / 7;
        EXPECT_EQ(ItemMismatches(c.boxX, 0, name.substr(0, std::min(fits, c.length)), true), 0);
        EXPECT_EQ(ItemMismatches(c.boxX, 1, "By maker", false), 0);
        // The title stays where it was.
        EXPECT_EQ(TextMismatches(Face9x18Bold(), "Groups", 10, 0, Yellow(), HighlightPixel), 0);
    }
}

// Every opening starts in Groups on the current group; the selection the
// screen was left with, and the group and filter made current.
struct MoveCase {
    const char* name;
    std::vector<int> buttons;
    int column, selection, group, filter;
};

class MenuMoves : public MenuBar, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoves, LeaveTheSelectionAndCurrentGroupAndFilter)
{
    const MoveCase& c = GetParam();
    std::vector<int> buttons = c.buttons;
    buttons.push_back(8);
    Open(buttons);
    EXPECT_EQ(MenuColumn, c.column);
    EXPECT_EQ(MenuSelection, c.selection);
    EXPECT_EQ(ConfigSettings.CurrentGroup, c.group);
    EXPECT_EQ(GetCurrentGroup()->currentFilterIndex, c.filter);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuMoves,
    ::testing::Values(MoveCase{"DownMakesNextGroupCurrent", {4}, 0, 1, 1, 0},
                      MoveCase{"UpFromFirstGroupWrapsToLast", {0}, 0, 2, 2, 0},
                      MoveCase{"DownFromLastGroupWrapsToFirst", {4, 4, 4}, 0, 0, 0, 0},
                      MoveCase{"RightOpensFiltersOnCurrentFilter", {6}, 1, 0, 0, 0},
                      MoveCase{"DownInFiltersMakesNextFilterCurrent", {6, 4, 4}, 1, 2, 0, 2},
                      MoveCase{"UpInFiltersWrapsToLast", {6, 0}, 1, 2, 0, 2},
                      MoveCase{"RightFromAdvWrapsToGroupsOnCurrentGroup", {4, 6, 6, 6}, 0, 1, 1, 0},
                      MoveCase{"LeftFromGroupsWrapsToAdvOnQuickFilter", {4, 2}, 2, 0, 1, 0},
                      MoveCase{"LeftFromAdvGoesBackToFilters", {6, 4, 6, 2}, 1, 1, 0, 1},
                      MoveCase{"UpOnQuickFilterWrapsToToggleFavorite", {2, 0}, 2, 5, 0, 0},
                      MoveCase{"DownOnToggleFavoriteWrapsToQuickFilter", {2, 0, 4}, 2, 0, 0, 0},
                      MoveCase{"OtherButtonsChangeNothing", {9, 10, 11, 14, 15, 16, 17}, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuBar, GroupChangedInTheMenuIsAppliedAtOnce)
{
    Open({4, 8});
    // By maker's first filter, Lumen: the two Lumen games.
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"alpha", "abcrace"}));
    EXPECT_EQ(ItemMismatches(10, 1, "By maker", true), 0);
    EXPECT_EQ(ItemMismatches(10, 0, "Arcade", false), 0);
}

TEST_F(MenuBar, ClosingButtonsOfGroupsAndFilters)
{
    for (int button : {12, 13}) {
        Open({6, button});
        EXPECT_EQ(MenuColumn, 1);
        Open({button});
        EXPECT_EQ(MenuColumn, 0);
    }
    EXPECT_EQ(MenuBackground, nullptr);
}

TEST_F(MenuBar, ClosingPausesAndWaitsForTheButtonToBeReleased)
{
    Uint32 pressed = TestClock() + 100;
    PressLater(100, 8, 300);
    Open({});
    EXPECT_GE(TestClock(), pressed + 300);
    EXPECT_EQ(PlatformButton(JoystickHandle, 8), 0);

    pressed = TestClock() + 100;
    Open({8});
    // A short press: the 100 ms pause alone.
    EXPECT_GE(TestClock(), pressed + 100);
    EXPECT_LT(TestClock(), pressed + 150);
}

TEST_F(MenuBar, ScreenIsRestoredFromTheCopyAtEveryDrawing)
{
    // The rescan's progress bands paint rows 60..99; the next drawing puts
    // back the screen as it was when the menu opened.
    Open({2, 4, 4, 4, 4, 13, 8});
    EXPECT_EQ(ScreenPixel(5, 70), background);
    EXPECT_EQ(ScreenPixel(5, 90), background);
    EXPECT_EQ(ScreenPixel(110, 62), background);
    EXPECT_EQ(ScreenPixel(132, 62), Fill());
    EXPECT_EQ(MenuColumn, 2);
    EXPECT_EQ(MenuSelection, 4);
}

TEST_F(MenuBar, DriverCommandCyclesThroughTheLocations)
{
    Open({2, 4, 13, 8});
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 1);
    // "Driver: fast" is shorter than the Filter Missing Games item: 185 wide.
    EXPECT_EQ(ItemMismatches(130, 1, "Driver: fast", true), 0);
    Open({2, 4, 13, 8});
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 0);
}

class MenuBarOneDriver : public MenuBar {
public:
    MenuBarOneDriver() { config = "Repeat-Delay = 500\nFilter-Group \"Arcade\" {\n \"Everything\" ALL REGEXP \".*\"\n}\n"; }
};

TEST_F(MenuBarOneDriver, DriverCommandKeepsTheOnlyLocation)
{
    Open({2, 4, 13, 13, 8});
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 0);
    EXPECT_EQ(ItemMismatches(130, 1, "Driver: standard", true), 0);
}

TEST_F(MenuBar, OptimalDriverCommandToggles)
{
    Open({2, 4, 4, 13, 8});
    EXPECT_EQ(ConfigSettings.OptimalDriverDisabled, 1);
    EXPECT_EQ(ItemMismatches(130, 2, "Optimal Driver: Disabled", true), 0);
    Open({2, 4, 4, 13, 8});
    EXPECT_EQ(ConfigSettings.OptimalDriverDisabled, 0);
}

TEST_F(MenuBar, FilterMissingGamesAppliesAtOnceAndItsTextChangesInTheSameDrawing)
{
    ASSERT_EQ(VisibleGames().size(), 5u);
    Open({2, 4, 4, 4, 13, 8});
    EXPECT_EQ(ConfigSettings.FilterMissingGames, 1);
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"alpha", "abcrace", "cabbage", "echo"}));
    EXPECT_EQ(CurrentFilter()->matchCount, 4);
    ExpectBox(123, 21, 192, 88);
    EXPECT_EQ(ItemMismatches(123, 3, "Filter Missing Games : Yes", true), 0);

    Open({2, 0, 0, 0, 13, 8});
    EXPECT_EQ(ConfigSettings.FilterMissingGames, 0);
    EXPECT_EQ(VisibleGames().size(), 5u);
    EXPECT_EQ(ItemMismatches(130, 3, "Filter Missing Games : No", true), 0);
}

TEST_F(MenuBar, RescanRewritesTheFileAndLeavesTheListInMemory)
{
    ConfigSettings.FilterMissingGames = 1;
    ApplyFilter();
    Open({2, 4, 4, 4, 4, 13, 8});
    EXPECT_EQ(ReadFile("cfg/gamesifter-missing.cfg"), MissingRecordOf("delta") + MissingRecordOf("echo"));
    EXPECT_NE(out.find("Searching for ./roms/echo (no)\n"), std::string::npos) << out;
    // Still the list read at start-up, and the filter not applied again.
    EXPECT_EQ(MissingList.count, 1);
    EXPECT_EQ(IsMissing("echo"), 0);
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"alpha", "abcrace", "cabbage", "echo"}));
}

TEST_F(MenuBar, ToggleFavoriteRewritesTheFileAndClosesWithoutApplying)
{
    // On the Favorites filter, its one game drawn on the first row.
    NextFilter();
    ASSERT_EQ(VisibleGames(), (std::vector<std::string>{"alpha"}));
    CurrentFilter()->selectedEntry = 0;
    Open({2, 0, 13});
    EXPECT_EQ(GameCatalogue.entries[0].favorite, 0);
    EXPECT_EQ(ReadFile("cfg/gamesifter-favorites.cfg"), "");
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"alpha"}));

    CurrentFilter()->selectedEntry = 0;
    Open({2, 0, 12});
    EXPECT_EQ(GameCatalogue.entries[0].favorite, 1);
    EXPECT_EQ(ReadFile("cfg/gamesifter-favorites.cfg"), "alpha\r\n");
}

TEST_F(MenuBar, ToggleFavoriteWithoutAHighlightedGameChangesNothing)
{
    // A group changed in the menu leaves no row highlighted.
    CurrentFilter()->selectedEntry = 2;
    Open({4, 0, 2, 0, 13});
    EXPECT_EQ(MenuColumn, 2);
    for (int i = 0; i < GameCatalogue.count; i++)
        EXPECT_EQ(GameCatalogue.entries[i].favorite, i == 0 ? 1 : 0) << i;
    EXPECT_EQ(ReadFile("cfg/gamesifter-favorites.cfg"), "alpha\n");
}

TEST_F(MenuBar, QuickFilterCommandOpensTheKeyboardOverTheListAndCloses)
{
    // Adv, Quick Filter; A, ok on the keyboard.
    Open({2, 13, 13, 15});
    EXPECT_STREQ(QuickFilterText, "A");
    EXPECT_TRUE(IsQuickFilterActive());
    EXPECT_EQ(CurrentFilter(), QuickFilter);
    EXPECT_EQ(MenuBackground, nullptr);
    EXPECT_EQ(KeyboardBackground, nullptr);
    // The keyboard's last drawing, over the list without the menu's band.
    EXPECT_EQ(ScreenPixel(5, 5), background);
    EXPECT_EQ(ScreenPixel(31, 41), ScreenColour(252, 230, 201));
}

class MenuBarNoGroups : public MenuBar {
public:
    MenuBarNoGroups() { config = "Repeat-Delay = 500\n"; }
};

TEST_F(MenuBarNoGroups, EveryColumnStillWorks)
{
    CurrentFilter();
    Open({4, 0, 0, 6, 4, 0, 8});
    EXPECT_EQ(MenuColumn, 1);
    ExpectBox(82, 21, 10, 10);
    EXPECT_EQ(ConfigSettings.GroupCount, 0);
    Open({8});
    ExpectBox(10, 21, 10, 10);
    // Toggle Favorite with no filter at all: the menu closes, nothing changes.
    Open({2, 0, 13});
    EXPECT_EQ(GameCatalogue.entries[0].favorite, 1);
    EXPECT_EQ(VisibleGames().size(), 5u);
}

}

namespace {

TEST_F(MenuBar, ToggledFavoriteComesBackInTheFavoriteColourOnTheList)
{
    // START on the list's second row, ABC Racer; Adv, Toggle Favorite.
    CursorDown();
    DrawGameList();
    Run({2, 0, 13}, [] { GameListKeyHandler(8, ButtonState); });
    EXPECT_EQ(ReadFile("cfg/gamesifter-favorites.cfg"), "alpha\r\nabcrace\r\n");
    Uint32 favourite = ScreenColour(224, 238, 224);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(InkMissing(Face9x18Bold(), "ABC Racer"[i], 40 + 9 * i, 53, favourite), 0) << i;
    EXPECT_EQ(InkMissing(Face9x18Bold(), '>', 30, 53, favourite), 0);
}

}
