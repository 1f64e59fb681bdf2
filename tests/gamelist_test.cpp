// The game list screen: what it draws where, the window around the
// cursor, its buttons, the skin and the delayed preview picture.
#include "support/glyphs.h"
#include "support/harness.h"
#include "support/png.h"

#include "filter_fixture.h"

#include "config/settings.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "platform/test_platform.h"
#include "ui/eventloop.h"
#include "ui/gamelist.h"

#include <cstdio>
#include <set>

namespace {

// Raw pixel value of the cleared screen, compared directly with what ScreenPixel returns. The
// tests also expect it as the frame around the preview picture and wherever the skin is
// see-through.
const Uint32 Blue = 255;

// Drives the list in two ways. Most tests set up Games() and then Groups(), call the key handler
// or the draw function directly and read pixels back from the live screen. The timed ones go
// through RunScreen(), which plays scripted presses against the real loop until it exits, and then
// inspect the screenshots saved on the way.
class ListTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        InitVideo();
        // Presses of the scripts are not repeated.
        ConfigSettings.RepeatDelay = 10000;
        execs = 0;
        // Launches end up in CountExec, so a test can press the run button without starting a
        // program and can check how often it was tried.
        TestExec = CountExec;
    }
    void TearDown() override
    {
        // The hook is a global, so it is taken out here to keep it from reaching tests of other
        // fixtures.
        TestExec = nullptr;
        CardTest::TearDown();
    }
    // Games "Game 00", "Game 01", ... with short names g00, g01, ...
    static void Games(int count, const std::set<int>& favorites = {})
    {
        std::vector<GameRow> rows;
        for (int i = 0; i < count; i++) {
            char description[16], name[8];
            snprintf(description, sizeof description, "Game %02d", i);
            snprintf(name, sizeof name, "g%02d", i);
            rows.push_back({description, name, "1990", "Maker", "", "Genre", "Category", favorites.count(i) > 0});
        }
        SetCatalogue(rows);
    }
    // Group "Main": "All" games, "Odd" short names, "None".
    static void Groups()
    {
        // "Odd" looks at the last digit of the short name, so g07 passes and g10 does not. "None"
        // accepts only an empty short name, which Games() never makes, and so gives an empty list.
        SetGroups({{"Main",
                    {RegexpFilter("All", FieldAll, ".*"), RegexpFilter("Odd", FieldGame, "[13579]$"),
                     RegexpFilter("None", FieldGame, "^$")}},
                   {"Second", {RegexpFilter("Second all", FieldAll, ".*")}}});
        ApplyFilter();
    }
    // Pads to two digits like the "%02d" in Games(), so 7 gives "Game 07" and 12 gives "Game 12".
    static std::string Name(int i)
    {
        std::string number = std::to_string(i);
        return "Game " + std::string(number.size() < 2 ? 2 - number.size() : 0, '0') + number;
    }
    static Uint32 Header() { return ScreenColour(183, 219, 255); }
    static Uint32 Row() { return ScreenColour(151, 203, 255); }
    static Uint32 Favourite() { return ScreenColour(224, 238, 224); }
    // Whether the marker is drawn on the row at `y` in `colour`.
    static bool MarkerAt(int y, Uint32 colour)
    {
        // The two glyphs start 3 pixels apart but are 9 wide, so their cells overlap. Each is
        // therefore checked only for its own ink, since an exact comparison of one cell would trip
        // over the other glyph.
        return InkMissing(Face9x18Bold(), '-', 27, y, colour) == 0 && InkMissing(Face9x18Bold(), '>', 30, y, colour) == 0;
    }
    // The right and bottom edges are exclusive: (0, 53, 40, 86) covers x 0 to 39 and y 53 to 85.
    static bool AllPixels(int x0, int y0, int x1, int y1, Uint32 colour)
    {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (ScreenPixel(x, y) != colour)
                    return false;
        return true;
    }
    // Calls the handler with this one button held, so combinations with 9, 10 or 11 cannot arise.
    // Tests look at the screen straight afterwards, which makes the redraw part of what the
    // handler has to do.
    static void Press(int button)
    {
        Uint8 state[ButtonCount] = {};
        state[button] = 1;
        GameListKeyHandler(button, state);
    }
    static int CountExec(const char*, char* const[])
    {
        execs++;
        // A real exec returns only when it fails, so -1 is the one answer that fits coming back
        // here.
        return -1;
    }
    static void SolidSkin(Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_Surface* skin = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xFF, 0xFF00, 0xFF0000, 0);
        SDL_FillRect(skin, nullptr, SDL_MapRGB(skin->format, r, g, b));
        // A see-through band where the rows are.
        SDL_Rect band = {0, 100, 320, 20};
        SDL_FillRect(skin, &band, SDL_MapRGB(skin->format, 128, 128, 128));
        std::filesystem::create_directories("skins");
        SDL_SaveBMP(skin, "skins/gp2xmenu.bmp");
        SDL_FreeSurface(skin);
    }
    // Runs the screen on the scripted presses ({time, button, hold}) and
    // leaves with L and R at `leaveAt`; returns the console.
    std::string RunScreen(const std::vector<std::vector<Uint32>>& presses, Uint32 leaveAt,
                          const std::vector<std::pair<Uint32, std::string>>& shots = {})
    {
        for (const auto& p : presses)
            TestScriptPress(p[0], (int)p[1], p[2]);
        for (const auto& shot : shots)
            TestSaveScreenAt(shot.first, (dir + "/" + shot.second).c_str());
        // L goes down without a scripted release and is still held when R follows 100 ms later,
        // which makes the leaving combination. L alone first steps to the next filter, so
        // screenshots have to be taken before `leaveAt`.
        TestScriptButton(leaveAt, 10, 1);
        TestScriptButton(leaveAt + 100, 11, 1);
        snprintf(ConfigSettings.RunOnExitCommand, sizeof ConfigSettings.RunOnExitCommand, "EXIT");
        ConsoleCapture console;
        console.Start();
        // RunGameSelector ends by exiting the process, so CatchExit turns that into a status. A
        // plain return would give -1 and fail the check below.
        int status = CatchExit([] { RunGameSelector(); });
        std::string out = console.Stop();
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Static because TestExec takes a plain function, which has no fixture object to count in.
    // SetUp() zeroes it for each test.
    static int execs;
    // What RunScreen() leaves at the end of the console, since it sets the exit command to "EXIT".
    // Tests append it to the output they expect from the screen itself.
    const std::string ExitLines =
        "OnExit run...EXIT\n\nProgram = EXIT\n\nExiting without launching a program\n\n";
};

int ListTest::execs;

TEST_F(ListTest, HeaderGroupHelpRowsAndMarkerInTheirColours)
{
    Games(3, {1});
    Groups();
    DrawGameList();
    EXPECT_EQ(TextMismatches(Face7x13(), "Filter: All", 5, 1, Header(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face7x13(), "Group: Main", 5, 225, Header(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face7x13(), "B=Run  Start=Menu", 180, 225, Header(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Game 00", 40, 38, Row(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Game 01", 40, 53, Favourite(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Game 02", 40, 68, Row(), Blue), 0);
    EXPECT_TRUE(MarkerAt(38, Row()));
    EXPECT_TRUE(AllPixels(0, 53, 40, 86, Blue));
    EXPECT_TRUE(AllPixels(0, 86, 320, 225, Blue));
    EXPECT_EQ(CurrentFilter()->selectedEntry, 0);

    // The cursor is changed behind the handler's back, so the next draw alone must erase the old
    // marker and bring selectedEntry up to date.
    CurrentFilter()->cursor = 1;
    DrawGameList();
    EXPECT_TRUE(MarkerAt(53, Favourite()));
    EXPECT_TRUE(AllPixels(0, 38, 40, 53, Blue));
    EXPECT_EQ(CurrentFilter()->selectedEntry, 1);
}

TEST_F(ListTest, WindowKeepsTheCursorOnTheSixthRowExceptNearTheEnds)
{
    Games(20);
    Groups();
    const struct {
        // Eleven rows fit, so with 20 games the first row is cursor - 5 held between 0 and 20 - 11
        // = 9. Cursor 6 gives 1, 14 gives 9, and 15 would give 10 but stays at 9.
        int cursor, first;
    } cases[] = {{0, 0}, {3, 0}, {5, 0}, {6, 1}, {10, 5}, {14, 9}, {15, 9}, {19, 9}};
    for (const auto& c : cases) {
        CurrentFilter()->cursor = c.cursor;
        DrawGameList();
        EXPECT_EQ(TextMismatches(Face9x18Bold(), Name(c.first), 40, 38, Row(), Blue), 0) << c.cursor;
        EXPECT_EQ(TextMismatches(Face9x18Bold(), Name(c.first + 10), 40, 188, Row(), Blue), 0) << c.cursor;
        EXPECT_TRUE(MarkerAt(38 + 15 * (c.cursor - c.first), Row())) << c.cursor;
        EXPECT_EQ(CurrentFilter()->selectedEntry, c.cursor);
    }
}

TEST_F(ListTest, RowsCountOnlyTheGamesThatPass)
{
    Games(20);
    Groups();
    NextFilter();  // "Odd": ten games, all shown from the top
    CurrentFilter()->cursor = 3;
    DrawGameList();
    for (int row = 0; row < 10; row++)
        EXPECT_EQ(TextMismatches(Face9x18Bold(), Name(2 * row + 1), 40, 38 + 15 * row, Row(), Blue), 0) << row;
    EXPECT_TRUE(AllPixels(0, 188, 320, 206, Blue));
    // The cursor counts passing games while selectedEntry is an index into the whole catalogue:
    // position 3 among 1, 3, 5, 7 is game 7.
    EXPECT_EQ(CurrentFilter()->selectedEntry, 7);
}

TEST_F(ListTest, DirectionButtonsMoveByOneAndByTen)
{
    Games(8);
    Groups();
    CurrentFilter()->cursor = 3;
    const struct {
        int button, cursor;
    } steps[] = {{6, 7}, {4, 7}, {0, 6}, {2, 0}, {0, 0}, {4, 1}};
    for (const auto& step : steps) {
        Press(step.button);
        EXPECT_EQ(CurrentFilter()->cursor, step.cursor) << step.button;
        EXPECT_TRUE(MarkerAt(38 + 15 * step.cursor, Row())) << step.button;
    }
}

TEST_F(ListTest, EmptyListDrawsNoRowsAndLaunchesNothing)
{
    Games(5);
    Groups();
    NextFilter();
    NextFilter();  // "None"
    // With no waiting time, the 5 ms delay below is enough to make each idle call due. An empty
    // console then shows that no picture was even looked for.
    ConfigSettings.UpdateImageFreq = 0;
    ConsoleCapture console;
    console.Start();
    for (int button : {12, 13}) {
        Press(button);
        PlatformDelay(5);
        GameListIdle();
    }
    EXPECT_EQ(console.Stop(), "");
    EXPECT_EQ(execs, 0);
    EXPECT_EQ(CurrentFilter()->selectedEntry, -1);
    EXPECT_TRUE(AllPixels(0, 20, 320, 222, Blue));
    EXPECT_EQ(PreviewImage, nullptr);
}

TEST_F(ListTest, WithoutACurrentFilterOnlyTheStatusLinesAreDrawn)
{
    Games(5);
    const struct {
        std::vector<GroupRow> groups;
        const char* groupLine;
    } cases[] = {{{}, "Group: (none)"}, {{{"Empty", {}}}, "Group: Empty"}};
    for (const auto& c : cases) {
        SetGroups(c.groups);
        ASSERT_EQ(CurrentFilter(), nullptr);
        for (int button : {0, 4, 2, 6, 10, 11, 9, 14, 16, 17})
            Press(button);
        EXPECT_EQ(TextMismatches(Face7x13(), "Filter: (none)", 5, 1, Header(), Blue), 0);
        EXPECT_EQ(TextMismatches(Face7x13(), c.groupLine, 5, 225, Header(), Blue), 0);
        EXPECT_EQ(TextMismatches(Face7x13(), "B=Run  Start=Menu", 180, 225, Header(), Blue), 0);
        EXPECT_TRUE(AllPixels(0, 20, 320, 222, Blue));
    }
}

TEST_F(ListTest, QuickFilterHeaderAndItsClearingButton)
{
    Games(12);
    Groups();
    // The ordinary filter's place must survive the quick filter: "1" leaves games 01, 10 and 11,
    // and clearing it has to bring the marker back to the fifth row.
    CurrentFilter()->cursor = 4;
    SetQuickFilter("1", 0);
    DrawGameList();
    EXPECT_EQ(TextMismatches(Face7x13(), "Quick Filter Enabled : *1*", 5, 1, Header(), Blue), 0);
    EXPECT_TRUE(AllPixels(0, 225, 180, 238, Blue));
    EXPECT_EQ(TextMismatches(Face7x13(), "B=Run  Start=Menu", 180, 225, Header(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Game 01", 40, 38, Row(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face9x18Bold(), "Game 10", 40, 53, Row(), Blue), 0);

    Press(15);
    EXPECT_FALSE(IsQuickFilterActive());
    EXPECT_EQ(CurrentFilter()->cursor, 4);
    EXPECT_EQ(TextMismatches(Face7x13(), "Filter: All", 5, 1, Header(), Blue), 0);
    EXPECT_EQ(TextMismatches(Face7x13(), "Group: Main", 5, 225, Header(), Blue), 0);
    EXPECT_TRUE(MarkerAt(38 + 15 * 4, Row()));
}

TEST_F(ListTest, ShouldersStepFiltersGroupsOrLeave)
{
    strcpy(ConfigSettings.RunOnExitCommand, "EXIT");
    const struct {
        std::vector<int> held;
        int button;
        int group, filter, exitStatus;
        // Alone, 10 steps forward and 11 steps back, wrapping from filter 0 to 2. With 9 held they
        // step groups, and as there are two, both directions reach 1. Both shoulders together
        // leave, whether or not 9 is held. While a quick filter is active, none of this happens,
        // not even leaving. An exitStatus of -1 means the handler returned.
        bool quick;
    } cases[] = {
        {{}, 10, 0, 1, -1, false},     {{}, 11, 0, 2, -1, false},     {{9}, 10, 1, 0, -1, false},
        {{9}, 11, 1, 0, -1, false},    {{11}, 10, 0, 0, 0, false},    {{10}, 11, 0, 0, 0, false},
        {{9, 11}, 10, 0, 0, 0, false}, {{}, 10, 0, 0, -1, true},      {{9}, 11, 0, 0, -1, true},
        {{11}, 10, 0, 0, -1, true},
    };
    for (const auto& c : cases) {
        // An earlier case may have gone through the leaving path, so each one gets a fresh screen,
        // and Groups() puts both indexes back to 0.
        SDL_Quit();
        InitVideo();
        Games(6);
        Groups();
        SetQuickFilter(c.quick ? "GAME" : "", 0);
        Uint8 state[ButtonCount] = {};
        state[c.button] = 1;
        for (int b : c.held)
            state[b] = 1;
        ConsoleCapture console;
        console.Start();
        int status = CatchExit([&] { GameListKeyHandler(c.button, state); });
        console.Stop();
        EXPECT_EQ(status, c.exitStatus) << c.button;
        EXPECT_EQ(ConfigSettings.CurrentGroup, c.group) << c.button;
        EXPECT_EQ(GetCurrentGroup()->currentFilterIndex, c.filter) << c.button;
    }
}

TEST_F(ListTest, PreviewComesOnceTheButtonsRestLongerThanTheSetting)
{
    SolidSkin(40, 80, 40);
    Games(3);
    Groups();
    WriteKeyedPng("images/g02.png", 60, 40, Rgb{200, 30, 30});
    ConfigSettings.UpdateImageFreq = 2000;
    // Down twice; the idle update may run once 2000 ms have passed after 300.
    std::string out = RunScreen({{100, 4, 60}, {300, 4, 60}}, 2600, {{2301, "before.bmp"}, {2302, "after.bmp"}});
    EXPECT_EQ(out, "Loading image ./images/g02.png\nSelectedGameIDImage = -1\nSelectedGameIDImage = 2\n" + ExitLines);

    // Replaces the live screen with the saved picture, so the pixel helpers from here on read the
    // screenshot.
    ReadScreenshotAsScreen("before.bmp");
    Uint32 skin = ScreenColour(40, 80, 40);
    EXPECT_TRUE(AllPixels(230, 170, 310, 222, skin));
    ReadScreenshotAsScreen("after.bmp");
    EXPECT_EQ(TextMismatches(Face7x13(), "Filter: All", 5, 1, Header(), skin), 0);
    EXPECT_TRUE(MarkerAt(68, Row()));
    // The picture's corner at (300, 220), its frame two pixels around it,
    // and its grey pixel showing the frame through.
    EXPECT_EQ(ScreenPixel(241, 181), Blue);
    // The 60x40 picture is placed by its bottom right corner, so it starts at 300 - 60 = 240 and
    // 220 - 40 = 180, and its last pixel is (299, 219).
    EXPECT_EQ(ScreenPixel(240, 180), ScreenColour(200, 30, 30));
    EXPECT_EQ(ScreenPixel(299, 219), ScreenColour(200, 30, 30));
    EXPECT_TRUE(AllPixels(238, 178, 302, 180, Blue));
    EXPECT_TRUE(AllPixels(238, 220, 302, 222, Blue));
    EXPECT_TRUE(AllPixels(238, 178, 240, 222, Blue));
    EXPECT_TRUE(AllPixels(300, 178, 302, 222, Blue));
    EXPECT_EQ(ScreenPixel(237, 178), skin);
    EXPECT_EQ(ScreenPixel(302, 222), skin);
    // The skin's grey band shows the cleared screen.
    EXPECT_TRUE(AllPixels(0, 100, 320, 120, Blue));
    EXPECT_EQ(ScreenPixel(5, 99), skin);
}

TEST_F(ListTest, MissingPreviewIsTriedAgainAtEveryIdleUpdate)
{
    SolidSkin(40, 80, 40);
    Games(3);
    Groups();
    // Only the game the cursor has left gets a picture, so showing it for g01 would be caught
    // below.
    WriteKeyedPng("images/g00.png", 40, 30, Rgb{0, 200, 0});
    ConfigSettings.UpdateImageFreq = 100;
    std::string out = RunScreen({{60, 4, 30}}, 400, {{390, "shot.bmp"}});
    // Down at 60; updates at 161, 262 and 363, each trying g01 again.
    std::string tried = "Loading image ./images/g01.png\n";
    // Exactly three tries fit. The L press at 400 starts the wait again, putting the next update
    // at 501, and the screen is left at 500. A failed try prints no SelectedGameIDImage lines.
    EXPECT_EQ(out, tried + tried + tried + ExitLines);
    ReadScreenshotAsScreen("shot.bmp");
    EXPECT_TRUE(AllPixels(200, 150, 320, 222, ScreenColour(40, 80, 40)));
}

TEST_F(ListTest, MissingSkinShowsSDLsWordsThenTheClearedScreen)
{
    Games(3);
    Groups();
    // No skin was written, so its box holds the screen until button 14 at 200. The first
    // screenshot falls before that press and the second after it.
    std::string out = RunScreen({{200, 14, 30}}, 600, {{150, "box.bmp"}, {500, "list.bmp"}});
    EXPECT_EQ(Lines(out)[0], "Pause: Couldn't open ./skins/gp2xmenu.bmp");
    ReadScreenshotAsScreen("box.bmp");
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "Couldn't open ./skins/gp2xmenu.bmp", 10, 20, ScreenColour(255, 255, 255),
                             ScreenColour(0, 0, 0)),
              0);
    ReadScreenshotAsScreen("list.bmp");
    EXPECT_EQ(TextMismatches(Face7x13(), "Filter: All", 5, 1, Header(), Blue), 0);
    EXPECT_TRUE(AllPixels(0, 100, 320, 222, Blue));
}

TEST_F(ListTest, PreviewIsDroppedByMovesAndShouldersOnly)
{
    Games(3);
    Groups();
    WriteKeyedPng("images/g00.png", 40, 30, Rgb{0, 200, 0});
    WriteKeyedPng("images/g01.png", 40, 30, Rgb{0, 0, 200});
    ConsoleCapture console;
    console.Start();
    const struct {
        int button;
        bool kept;
    } cases[] = {{0, false}, {4, false}, {2, false}, {6, false}, {10, false}, {11, false},
                 {9, true},  {14, true},  {16, true}, {17, true}};
    for (const auto& c : cases) {
        CurrentFilter()->cursor = 0;
        GetCurrentGroup()->currentFilterIndex = 0;
        // The filter index was written directly, so the filter has to be run again before drawing,
        // which sets selectedEntry for the game at the cursor.
        ApplyFilter();
        DrawGameList();
        LoadPreviewImage();
        ASSERT_NE(PreviewImage, nullptr);
        Press(c.button);
        EXPECT_EQ(PreviewImage != nullptr, c.kept) << c.button;
        EXPECT_EQ(SelectedGameIDImage, c.kept ? 0 : -1) << c.button;
    }
    console.Stop();
}

TEST_F(ListTest, AfterAFailedLaunchTheListWorksOnTheNewScreen)
{
    SolidSkin(90, 40, 40);
    Games(3);
    Groups();
    WriteKeyedPng("images/g00.png", 40, 30, Rgb{0, 200, 0});
    DriverLocation location = {"standard", "./not-there.gpe"};
    AddDriverLocation(location);
    ConfigSettings.UpdateImageFreq = 100;
    TestExec = nullptr;
    // The preview comes at 101; B at 300 fails and its box waits for 14.
    std::string out = RunScreen({{300, 13, 30}, {500, 14, 30}, {700, 4, 30}}, 900, {{650, "back.bmp"}, {850, "moved.bmp"}});
    std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 5u) << out;
    // Loading the preview prints three lines, so the failure is the fourth. This also shows that
    // idle updates between 101 and 300 do not load a picture that is already there.
    EXPECT_EQ(lines[3], "Pause: Unable to launch ./not-there.gpe");
    ReadScreenshotAsScreen("back.bmp");
    Uint32 skin = ScreenColour(90, 40, 40);
    EXPECT_EQ(ScreenPixel(2, 30), skin);
    // The corner is the same for every picture size, so this pixel belongs to the 40x30 picture
    // too and shows that it is back after the failed launch.
    EXPECT_EQ(ScreenPixel(299, 219), ScreenColour(0, 200, 0));
    EXPECT_TRUE(MarkerAt(38, Row()));
    ReadScreenshotAsScreen("moved.bmp");
    EXPECT_TRUE(MarkerAt(53, Row()));
    EXPECT_EQ(ScreenPixel(2, 30), skin);
}

}
