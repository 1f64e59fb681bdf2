// A long run of random presses, holds and chords of every button the poller
// reports, on the real screens: the list, the menu bar and the keyboard,
// with launches and exits caught and the program started again as the
// emulator or the user would. After every event that reaches the list the
// cursor, the highlighted game, the screens' copies and the two files the
// program writes are checked.
//
// GAMESIFTER_SOAK="seed,count" runs another seed and count by hand.
#include "support/harness.h"

#include "filter_fixture.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "platform/test_platform.h"
#include "ui/eventloop.h"
#include "ui/gamelist.h"
#include "ui/keyboard.h"
#include "ui/menubar.h"
#include "ui/overlay.h"

#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <strings.h>

namespace {

const int ReportedButtons[] = {0, 4, 2, 6, 12, 13, 14, 15, 10, 11, 16, 17, 8, 9};

// What the checks compare the files with. Everything here is static: the
// soak jumps out of the program's loops as a replaced process would.
std::string OriginalFavorites, OriginalMissing;
std::vector<unsigned char> LoadedFavorites;
long MenuOpenings = 0, KeyboardOpenings = 0;
bool OriginalMissingExists = false;
int Failures = 0;
// The first failures, shown once the console is no longer caught.
std::string FailureLog;
long Checks = 0, Launches = 0, Exits = 0;
bool Launched = false;
char LaunchState[1024];

#define SOAK_CHECK(condition, what)                                                     \
    do {                                                                                \
        if (!(condition) && ++Failures <= 10) {                                         \
            std::ostringstream line;                                                    \
            line << "at " << TestClock() << " ms: " << what << "\n";                    \
            FailureLog += line.str();                                                   \
        }                                                                               \
    } while (0)

// The catalogue's favorites, then the names of the original file that no
// game has, as the file had them (blanks before a name and comments not
// read, each name once; a name that is a game's by its first 14
// characters is that game's).
std::string ExpectedFavorites()
{
    std::string text;
    for (int i = 0; i < GameCatalogue.count; i++)
        if (GameCatalogue.entries[i].favorite)
            text += std::string(GameCatalogue.entries[i].shortName) + "\r\n";
    std::istringstream lines(OriginalFavorites);
    std::vector<std::string> unlisted;
    for (std::string line; std::getline(lines, line);) {
        size_t start = line.find_first_not_of(" \t\f\b");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string name = line.substr(start);
        name = name.substr(0, name.find('\r'));
        if (name.empty())
            continue;
        bool listed = false;
        for (int i = 0; i < GameCatalogue.count && !listed; i++)
            listed = strcasecmp(GameCatalogue.entries[i].shortName, name.c_str()) == 0 ||
                     strcasecmp(GameCatalogue.entries[i].shortName, name.substr(0, 14).c_str()) == 0;
        for (const std::string& kept : unlisted)
            listed = listed || strcasecmp(kept.c_str(), name.c_str()) == 0;
        if (!listed) {
            unlisted.push_back(name);
            text += name + "\r\n";
        }
    }
    return text;
}

// The records a rescan writes: games with neither rom nor folder whose
// names fit a record.
std::string ExpectedMissing()
{
    std::string text;
    for (int i = 0; i < GameCatalogue.count; i++) {
        std::string name = GameCatalogue.entries[i].shortName;
        if (name.size() > 11 || FileExists("./roms/" + name + ".zip") || FileExists("./roms/" + name))
            continue;
        std::string record = name + '\0';
        record.resize(12, ' ');
        record += std::string("\r\n\0\0", 4);
        text += record;
    }
    return text;
}

void CheckInvariants()
{
    Checks++;
    Filter* filter = CurrentFilter();
    if (filter != NULL) {
        int visible = 0, atCursor = -1;
        for (int i = 0; i < GameCatalogue.count; i++) {
            if (!GameCatalogue.entries[i].visible)
                continue;
            if (visible == filter->cursor)
                atCursor = i;
            visible++;
        }
        SOAK_CHECK(filter->matchCount == visible, "match count " << filter->matchCount << ", visible " << visible);
        SOAK_CHECK(filter->scannedCount == GameCatalogue.count, "scanned " << filter->scannedCount);
        SOAK_CHECK(filter->cursor >= -1, "cursor " << filter->cursor);
        // The list was drawn last: it highlights the game under the cursor
        // when the cursor lies inside the list, and none otherwise.
        SOAK_CHECK(filter->selectedEntry == atCursor,
                   "highlighted " << filter->selectedEntry << ", cursor " << filter->cursor << " on " << atCursor);
        if (filter->selectedEntry >= 0)
            SOAK_CHECK(GameCatalogue.entries[filter->selectedEntry].visible, "highlighted game not visible");
    } else if (ConfigSettings.GroupCount == 0) {
        for (int i = 0; i < GameCatalogue.count; i++)
            SOAK_CHECK(GameCatalogue.entries[i].visible, "game " << i << " hidden without a filter");
    }
    SOAK_CHECK(strlen(QuickFilterText) <= 24, "quick filter text too long");
    for (const char* c = QuickFilterText; *c; c++)
        SOAK_CHECK((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'), "typed " << (int)*c);
    if (IsQuickFilterActive()) {
        // Without a group there is no current filter at all.
        SOAK_CHECK(filter == (GetCurrentGroup() != NULL ? QuickFilter : NULL), "quick filter not current");
        SOAK_CHECK(std::string(QuickFilter->description) == "*" + std::string(QuickFilterText) + "*",
                   "quick filter description " << QuickFilter->description);
    }
    SOAK_CHECK(MenuBackground == NULL && KeyboardBackground == NULL, "a screen copy outlived its screen");

    // The file as shipped while no mark has changed, else written from the marks.
    std::vector<unsigned char> marks;
    for (int i = 0; i < GameCatalogue.count; i++)
        marks.push_back(GameCatalogue.entries[i].favorite);
    std::string favorites = ReadFile("cfg/gamesifter-favorites.cfg");
    SOAK_CHECK((favorites == OriginalFavorites && marks == LoadedFavorites) || favorites == ExpectedFavorites(),
               "favorites file: " << favorites);
    bool missingExists = FileExists("cfg/gamesifter-missing.cfg");
    std::string missing = ReadFile("cfg/gamesifter-missing.cfg");
    SOAK_CHECK((missingExists == OriginalMissingExists && missing == OriginalMissing) ||
                   (missingExists && missing == ExpectedMissing()),
               "missing file of " << missing.size() << " bytes");
}

int SoakKeyHandler(int button, const Uint8* state)
{
    MenuOpenings += button == 8;
    KeyboardOpenings += button == 15 && !IsQuickFilterActive();
    GameListKeyHandler(button, state);
    CheckInvariants();
    return 0;
}

// A launch or a RUN-ON-EXIT program: the process would be replaced here.
int CatchExec(const char*, char* const argv[])
{
    Launched = argv[1] != NULL && strcmp(argv[1], "-menu") == 0;
    if (Launched) {
        Launches++;
        const Filter* filter = CurrentFilter();
        SOAK_CHECK(filter != NULL && filter->selectedEntry >= 0, "launched without a highlighted game");
        if (filter != NULL && filter->selectedEntry >= 0)
            SOAK_CHECK(strcmp(argv[5], GameCatalogue.entries[filter->selectedEntry].shortName) == 0,
                       "launched " << argv[5]);
        snprintf(LaunchState, sizeof LaunchState, "%s", argv[4]);
    }
    TestExitStatus = 0;
    longjmp(*TestExitJump, 1);
}

// Presses, holds past the repeat delay and chords, in time order; returns
// the time of the last change.
Uint32 ScriptRandomButtons(unsigned seed, int count)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    const int buttonCount = sizeof ReportedButtons / sizeof ReportedButtons[0];
    Uint32 t = 100;
    for (int i = 0; i < count; i++) {
        int kind = pick(10);
        int buttons = kind < 8 ? 1 : 2 + pick(2);
        Uint32 hold = kind < 6 ? 20 + pick(100) : 450 + pick(1000);
        Uint32 last = t;
        int chosen[3] = {-1, -1, -1};
        for (int k = 0; k < buttons; k++) {
            int b;
            do
                b = ReportedButtons[pick(buttonCount)];
            while (b == chosen[0] || b == chosen[1]);
            chosen[k] = b;
            Uint32 down = t + (k > 0 ? pick(30) : 0);
            TestScriptPress(down, b, hold);
            if (down + hold > last)
                last = down + hold;
        }
        t = last + 60 + pick(150);
    }
    return t;
}

void StartList()
{
    KeepReachable(SkinImage);
    SkinImage = ToScreenPicture(IMG_Load("./skins/gp2xmenu.bmp"));
    DrawGameList();
    RunEventLoop(SoakKeyHandler, GameListIdle);
}

class Soak : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        seed = 20261222;
        count = 10000;
        if (const char* setting = getenv("GAMESIFTER_SOAK"))
            sscanf(setting, "%u,%d", &seed, &count);
    }
    void TearDown() override
    {
        TestExec = nullptr;
        TestExitJump = nullptr;
        CardTest::TearDown();
    }

    void Run()
    {
        // One process may run several soaks, one after the other.
        LoadedFavorites.clear();
        MenuOpenings = KeyboardOpenings = Checks = Launches = Exits = 0;
        Failures = 0;
        FailureLog.clear();
        OriginalFavorites = ReadFile("cfg/gamesifter-favorites.cfg");
        OriginalMissingExists = FileExists("cfg/gamesifter-missing.cfg");
        OriginalMissing = ReadFile("cfg/gamesifter-missing.cfg");
        ConsoleCapture console;
        console.Start();
        ASSERT_EQ(CatchExit([] {
                      InitVideo();
                      ReadConfig();
                  }),
                  -1);
        for (int i = 0; i < GameCatalogue.count; i++)
            LoadedFavorites.push_back(GameCatalogue.entries[i].favorite);
        // Held presses repeat, but not on every millisecond.
        if (ConfigSettings.RepeatDelay < 100)
            ConfigSettings.RepeatDelay = 400;
        if (ConfigSettings.RepeatRate < 20)
            ConfigSettings.RepeatRate = 60;
        ScriptRandomButtons(seed, count);
        TestExec = CatchExec;
        Launched = false;

        static jmp_buf replaced;
        static char program[] = "gamesifter", option[] = "-state";
        TestExitJump = &replaced;
        if (setjmp(replaced) != 0) {
            if (TestExitStatus == TestScriptEndedStatus) {
                TestExitJump = nullptr;
                // The script may end inside the menu or the keyboard; the
                // next soak of this process starts with neither open.
                DropBackground(MenuBackground);
                DropBackground(KeyboardBackground);
                std::string out = console.Stop();
                EXPECT_EQ(Failures, 0) << "seed " << seed << "\n" << FailureLog;
                std::printf("soak: seed %u, %d actions, %ld checks, %ld menus, %ld keyboards, %ld launches, %ld exits\n",
                            seed, count, Checks, MenuOpenings, KeyboardOpenings, Launches, Exits);
                return;
            }
            // Started again: by the emulator with the state it was given, or by the user.
            if (!Launched)
                Exits++;
            if (ScreenSurface == NULL)
                InitVideo();
            DropPreviewImage();
            if (Launched) {
                char* argv[] = {program, option, LaunchState, nullptr};
                SetInitialFilterState(3, argv);
                char state[1024];
                SOAK_CHECK(std::string(MakeSelectionState(state, sizeof state)) == LaunchState,
                           "came back on " << state << " after " << LaunchState);
            } else {
                char* argv[] = {program, nullptr};
                SetInitialFilterState(1, argv);
            }
            Launched = false;
        } else {
            char* argv[] = {program, nullptr};
            SetInitialFilterState(1, argv);
        }
        StartList();
    }

    unsigned seed = 0;
    int count = 0;
};

TEST_F(Soak, BundledCard)
{
    std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Run();
}

// Long and empty texts, format characters, Latin-1 bytes, a short name too
// long for a missing record or a picture path, a name twice; a group
// without filters, one that matches nothing; no skin, no pictures, a
// favorites file of junk and a missing file cut short.
TEST_F(Soak, HostileCard)
{
    std::string longText(400, 'W');
    std::string longName(250, 'n');
    WriteFile("cfg/gamesifter-drivers.cfg",
              "\"" + longText + "\",long,1990,\"" + longText + "\",,\"" + longText + "\",\"" + longText + "\"\n"
              ",empty,,,,,\n"
              "\"%s%n%d 100%\",format,1991,%n,,%s,%d\n"
              "Caf\xe9 \xc0 la carte,cafe,1992,Ma\xeetre,,Puzzle,Food\n"
              "Twice,twice,1993,Maker,,Puzzle,Food\n"
              "Twice again,twice,1993,Maker,,Puzzle,Food\n"
              "A name too long,twelvechars1,1994,Maker,,Action,\"\"\n"
              "Longest,\"" + longName + "\",1995,Maker,,Action,x\n"
              "Present,present,1996,Maker,,Action,x\n");
    WriteFile("roms/present.zip", "rom");
    WriteFile("cfg/gamesifter-favorites.cfg", "# junk\r\n  twice\nnot-a-game\n" + std::string(40, 'x') + "\nLONG\n");
    WriteFile("cfg/gamesifter-missing.cfg", std::string("emptyzz\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 27));
    WriteFile("cfg/gamesifter.cfg",
              "Repeat-Delay = 300\nRepeat-Rate = 40\nUpdate-Image-Freq = 150\nRUN-ON-EXIT \"EXIT\"\n"
              "Filter-Missing-Games YES\n"
              "Filter-Group \"" + std::string(60, 'G') + "\" {\n"
              "    \"" + std::string(40, 'D') + "\" ALL REGEXP \".*\"\n"
              "    \"Nothing\" DESC EQUALS \"\"\n"
              "    \"%s%n\" DESC CONTAINS \"%\"\n"
              "    \"Favorites\" FAVORITE EQUALS TRUE\n"
              "}\n"
              "Filter-Group \"No filters\" {\n}\n"
              "Filter-Group \"\" {\n    \"\" ALL REGEXP \"^(A|T)\" EXCLUDE \"AGAIN\"\n}\n");
    Run();
}

TEST_F(Soak, CardWithoutGroups)
{
    ReadCatalogueOf({"one", "two", "three"});
    WriteFile("cfg/gamesifter.cfg", "Repeat-Delay = 300\nRepeat-Rate = 40\nUpdate-Image-Freq = 200\nRUN-ON-EXIT \"EXIT\"\n");
    count = count / 4;
    Run();
}

}
