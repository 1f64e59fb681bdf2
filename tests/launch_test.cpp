// Leaving the selector: the emulator's command line, the way back with the
// state, RUN-ON-EXIT and its words.
#include "support/harness.h"

#include "filter_fixture.h"

#include "app/launch.h"
#include "app/startup.h"
#include "config/settings.h"
#include "filter/engine.h"
#include "gfx/screen.h"
#include "platform/stopsignals.h"
#include "platform/test_platform.h"
#include "ui/gamelist.h"

#include <signal.h>
#include <sys/stat.h>

#include <regex>

namespace {

// What one call of the exec hook was given, and the state of the process at that moment. The
// signal lists have defaults, so a table of expected calls can leave them out; its test then
// compares the fields one by one.
struct Exec {
    std::string path;
    std::vector<std::string> argv;
    bool videoWasOpen;
    // The signals ignored and blocked as the exec was called.
    std::vector<int> ignored = {};
    std::vector<int> blocked = {};
};

// The signals ignored (SIG_IGN) or blocked now.
void SignalsNow(std::vector<int>& ignored, std::vector<int>& blocked)
{
    // With a null set, sigprocmask changes nothing and just reports the mask. The call of
    // sigaction below reads in the same way. Both lists are appended to, so the caller hands in
    // empty ones.
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int number = 1; number < NSIG; number++) {
        struct sigaction action;
        // sigaction fails for numbers that cannot be changed, such as those the C library keeps
        // for itself. They are passed over here and do not count as ignored.
        if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            ignored.push_back(number);
        if (sigismember(&mask, number) == 1)
            blocked.push_back(number);
    }
}

// Kept outside the fixture, because RecordExec has the parameters of an exec call and no way to be
// handed a test object. SetUp empties it.
std::vector<Exec> Execs;

// Stands in for the exec and returns -1, as a failed one does. The caller then goes on to its
// failure path, so one call shows both what would have been started and how the selector recovers.
int RecordExec(const char* path, char* const argv[])
{
    // The video counts as open if either SDL or the selector's own surface says so; both have to
    // be gone before another program takes over.
    Exec exec{path, {}, SDL_WasInit(SDL_INIT_VIDEO) != 0 || ScreenSurface != nullptr};
    for (int i = 0; argv[i] != nullptr; i++)
        exec.argv.push_back(argv[i]);
    // Read inside the hook, because the selector puts its own signals back as soon as the exec has
    // failed.
    SignalsNow(exec.ignored, exec.blocked);
    Execs.push_back(exec);
    return -1;
}

class LaunchTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        TestSetAutoDismiss(1);
        Execs.clear();
        // Set after the base SetUp and taken away in TearDown, so that no other test runs with a
        // recorder in place of the real exec.
        TestExec = RecordExec;
        // This path is what the emulator receives after "-menu".
        ProgramPath = "/card/gamesifter";
    }
    void TearDown() override
    {
        TestExec = nullptr;
        ProgramPath = nullptr;
        CardTest::TearDown();
    }
    // The screen's last drawing highlighted `row` of three games.
    static void Highlight(int row)
    {
        // Three games and one filter that matches them all, so `row` is also the index in the
        // catalogue: row 1 is frogfery.
        SetCatalogue({{"Eel Brawl", "eelbrawl", "1990", "M", "", "G", "C"},
                      {"Frog Ferry", "frogfery", "1990", "M", "", "G", "C"},
                      {"Hop Harbor", "hophar", "1990", "M", "", "G", "C"}});
        SetGroups({{"Main", {RegexpFilter("All", FieldAll, ".*")}}});
        ApplyFilter();
        // The filter has to be applied and its cursor set before the drawing, since the drawing is
        // what puts the highlight on the row.
        CurrentFilter()->cursor = row;
        DrawGameList();
    }
    // Runs `body` and returns what it wrote. The status is -1 if the body came back and the exit
    // status if it ended the program; pass a pointer to receive it.
    static std::string Console(const std::function<void()>& body, int* status = nullptr)
    {
        ConsoleCapture console;
        console.Start();
        int s = CatchExit(body);
        if (status)
            *status = s;
        return console.Stop();
    }
};

// Six strings and the null that ends them make the seven entries: the executable, "-menu" with the
// selector's path, "-state" with the state, and the game.
TEST_F(LaunchTest, EmulatorGetsItsSevenEntriesFromTheChosenExecutable)
{
    // The executable is the first entry of the optimized drivers that names the game in any case,
    // and otherwise the current driver location. With the optimal driver switched off the table is
    // not used at all, although it has an entry for frogfery.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> optimized;
        int disabled;
        int row;
        const char* path;
        const char* state;
    } cases[] = {
        {"no optimized driver", {}, 0, 1, "./standard.gpe", "0,0,1,\"\",1"},
        {"the game's own driver, its name in any case", {{"FROGFERY", "./frog.gpe"}}, 0, 1, "./frog.gpe",
         "0,0,1,\"\",1"},
        {"a game listed twice runs the first", {{"frogfery", "./first.gpe"}, {"frogfery", "./second.gpe"}}, 0, 1,
         "./first.gpe", "0,0,1,\"\",1"},
        {"another game's driver is not used", {{"eelbrawl", "./eel.gpe"}}, 0, 1, "./standard.gpe", "0,0,1,\"\",1"},
        // Switched off by the menu: the state carries the switches.
        {"optimal driver switched off", {{"frogfery", "./frog.gpe"}}, 1, 1, "./standard.gpe", "0,0,1,\"\",1,1,0,0"},
    };
    for (const auto& c : cases) {
        InitVideo();
        // Setting the counts to 0 makes each case start with empty lists; otherwise the drivers of
        // an earlier case would be found first.
        ConfigSettings.DriverLocationCount = 0;
        ConfigSettings.OptimizedDriverCount = 0;
        AddDriverLocation(DriverLocation{"other", "./other.gpe"});
        AddDriverLocation(DriverLocation{"standard", "./standard.gpe"});
        // The second of the two locations, so a launch that simply took the first one would show
        // up as ./other.gpe. It is also the configured one, which keeps the state in its short
        // form unless another switch was changed.
        ConfigSettings.CurrentDriverLocation = 1;
        ConfigSettings.ConfiguredDriverLocation = 1;
        for (const auto& o : c.optimized) {
            OptimizedDriver driver = {};
            snprintf(driver.game, sizeof driver.game, "%s", o.first);
            snprintf(driver.path, sizeof driver.path, "%s", o.second);
            AddOptimizedDriver(driver);
        }
        ConfigSettings.OptimalDriverDisabled = c.disabled;
        Highlight(c.row);
        Execs.clear();
        std::string out = Console([] { LaunchGame(); });
        // Asserted, because the lines below read the first record.
        ASSERT_EQ(Execs.size(), 1u) << c.what;
        EXPECT_EQ(Execs[0].path, c.path) << c.what;
        EXPECT_EQ(Execs[0].argv,
                  (std::vector<std::string>{c.path, "-menu", "/card/gamesifter", "-state", c.state, "frogfery"}))
            << c.what;
        EXPECT_FALSE(Execs[0].videoWasOpen) << c.what;
        // The exec failed: its box, on a screen opened again.
        EXPECT_EQ(out, std::string("Pause: Unable to launch ") + c.path + "\n") << c.what;
        // The screen was closed for the exec and has to be opened again before the box can be
        // shown.
        EXPECT_NE(ScreenSurface, nullptr);
        // The failed launch leaves SDL running, and the next case opens the video anew.
        SDL_Quit();
    }
}

// With no group there is no current filter and so no game to launch. The program stops with status
// 0 behind a box, before any exec is tried.
TEST_F(LaunchTest, WithoutACurrentFilterTheLaunchIsAFatalStop)
{
    InitVideo();
    SetGroups({});
    int status = 0;
    std::string out = Console([] { LaunchGame(); }, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Pause: Launch - CurrentFilter = NULL\n");
    EXPECT_TRUE(Execs.empty());
}

TEST_F(LaunchTest, RunOnExitRunsItsWordsOrTheConsoleMenuAndEndsWithStatusZero)
{
    const std::string menu = "/usr/gp2x/gp2xmenu";
    const std::vector<std::string> menuArgs = {menu, "--boot", "--disable-autorun"};
    std::string twelve = "/bin/prog";
    std::vector<std::string> ten;
    // Twelve words are written after the program, but the expected list takes w1 to w10, since the
    // words beyond the tenth are not passed on.
    for (int i = 1; i <= 12; i++) {
        twelve += " w" + std::to_string(i);
        if (i <= 10)
            ten.push_back("w" + std::to_string(i));
    }
    // The folder the test stands in, which is where relative programs are looked up. It is read
    // once, before RunOnExit can change it.
    const std::string here = std::filesystem::current_path().string();
    // `execs` lists the calls in order. As the recorder lets each one fail, a program is followed
    // by the console menu, which is the last resort. With EXIT nothing is started at all, whatever
    // words follow it.
    const struct {
        const char* what;
        std::string command;
        std::vector<Exec> execs;
        std::vector<std::string> lines;
    } cases[] = {
        {"EXIT", "EXIT", {}, {"OnExit run...EXIT", "", "Program = EXIT", "", "Exiting without launching a program", ""}},
        {"exit in any case", "exit", {}, {"OnExit run...exit", "", "Program = exit", "", "Exiting without launching a program", ""}},
        {"EXIT now", "EXIT now", {},
         {"OnExit run...EXIT now", "", "Program = EXIT", "", "Param 0 = now", "", "Exiting without launching a program", ""}},
        {"an empty text goes to the console menu", "", {{menu, menuArgs, false}}, {}},
        {"a program that cannot run, then the menu",
         "/opt/menu \"two words\" --fast",
         {{"/opt/menu", {"/opt/menu", "two words", "--fast"}, false}, {menu, menuArgs, false}},
         {"OnExit run.../opt/menu \"two words\" --fast", "", "Program = /opt/menu", "", "Param 0 = two words", "",
          "Param 1 = --fast", "", "Changing current directory to /opt",
          "RunOnExit Failed (/opt/menu \"two words\" --fast)", ""}},
        {"a program alone gets its path", "/opt/menu", {{"/opt/menu", {"/opt/menu"}, false}, {menu, menuArgs, false}},
         {"OnExit run.../opt/menu", "", "Program = /opt/menu", "", "Changing current directory to /opt",
          "RunOnExit Failed (/opt/menu)", ""}},
        // A relative program is found from the card's folder, before the
        // change into its own.
        {"a program in a folder of the card", "tools/poweroff now",
         {{here + "/tools/poweroff", {here + "/tools/poweroff", "now"}, false}, {menu, menuArgs, false}},
         {"OnExit run...tools/poweroff now", "", "Program = tools/poweroff", "", "Param 0 = now", "",
          "Changing current directory to tools", "RunOnExit Failed (tools/poweroff now)", ""}},
        {"a program beside the selector", "poweroff",
         {{here + "/poweroff", {here + "/poweroff"}, false}, {menu, menuArgs, false}},
         {"OnExit run...poweroff", "", "Program = poweroff", "", "RunOnExit Failed (poweroff)", ""}},
    };
    for (const auto& c : cases) {
        InitVideo();
        snprintf(ConfigSettings.RunOnExitCommand, sizeof ConfigSettings.RunOnExitCommand, "%s", c.command.c_str());
        Execs.clear();
        int status = -1;
        std::string out = Console([] { RunOnExit(); }, &status);
        // The program ends with status 0 even though the execs failed.
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(Lines(out), c.lines) << c.what;
        ASSERT_EQ(Execs.size(), c.execs.size()) << c.what;
        for (size_t i = 0; i < Execs.size(); i++) {
            EXPECT_EQ(Execs[i].path, c.execs[i].path) << c.what;
            EXPECT_EQ(Execs[i].argv, c.execs[i].argv) << c.what;
            EXPECT_FALSE(Execs[i].videoWasOpen) << c.what;
        }
        // RunOnExit may have changed into the program's folder, as in the tools/poweroff case. The
        // next relative program would be searched for there if the test did not go back.
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    snprintf(ConfigSettings.RunOnExitCommand, sizeof ConfigSettings.RunOnExitCommand, "%s", twelve.c_str());
    Execs.clear();
    Console([] { RunOnExit(); });
    ASSERT_EQ(Execs.size(), 2u);
    EXPECT_EQ(Execs[0].path, "/bin/prog");
    // The program's own path comes first in its arguments, so the full list is that path and ten
    // words.
    ten.insert(ten.begin(), "/bin/prog");
    EXPECT_EQ(Execs[0].argv, ten);
}

// SDL leaves SIGALRM ignored, which would outlive the exec; whatever else
// is ignored or blocked must not reach the next program either, and comes
// back when the exec fails.
TEST_F(LaunchTest, EveryProgramStartsWithDefaultSignalsAndNoneBlocked)
{
    // `execs` is the number of calls a case must make: two for the RUN-ON-EXIT program, because
    // the menu is tried after it fails. Both have to start with default signals, so what was put
    // back after the first failure must be cleared again.
    const struct {
        const char* what;
        const char* runOnExit;
        std::function<void()> leave;
        size_t execs;
    } cases[] = {
        {"the emulator", "", [] { LaunchGame(); }, 1},
        {"the RUN-ON-EXIT program, then the console menu", "/opt/menu --fast", [] { RunOnExit(); }, 2},
        {"the console menu", "", [] { RunOnExit(); }, 1},
    };
    for (const auto& c : cases) {
        InitVideo();
        ConfigSettings.DriverLocationCount = 0;
        AddDriverLocation(DriverLocation{"standard", "./standard.gpe"});
        ConfigSettings.CurrentDriverLocation = 0;
        snprintf(ConfigSettings.RunOnExitCommand, sizeof ConfigSettings.RunOnExitCommand, "%s", c.runOnExit);
        Highlight(1);
        std::vector<int> ignoredBefore, blockedBefore;
        // Installs the selector's own handlers. The next lines add an ignored SIGPIPE and a
        // blocked SIGUSR1, so there is something of each kind to clear before the exec and to
        // restore after it.
        CatchStopSignals();
        signal(SIGPIPE, SIG_IGN);
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigprocmask(SIG_BLOCK, &usr1, nullptr);
        SignalsNow(ignoredBefore, blockedBefore);
        // SIGALRM is the case this test was written around. If SDL did not ignore it, the checks
        // below could pass without showing anything, so the test fails here instead.
        ASSERT_NE(std::find(ignoredBefore.begin(), ignoredBefore.end(), SIGALRM), ignoredBefore.end())
            << "SDL no longer ignores SIGALRM: the case shows nothing";
        struct sigaction stopBefore;
        sigaction(SIGTERM, nullptr, &stopBefore);

        Execs.clear();
        Console(c.leave);
        ASSERT_EQ(Execs.size(), c.execs) << c.what;
        // Checked on the records, which were made at the moment of the call. Looking now would
        // show the restored state.
        for (const Exec& exec : Execs) {
            EXPECT_EQ(exec.ignored, std::vector<int>{}) << c.what << ": " << exec.path;
            EXPECT_EQ(exec.blocked, std::vector<int>{}) << c.what << ": " << exec.path;
        }
        // The exec failed: the selector's own signals as they were.
        std::vector<int> ignoredAfter, blockedAfter;
        SignalsNow(ignoredAfter, blockedAfter);
        EXPECT_EQ(ignoredAfter, ignoredBefore) << c.what;
        EXPECT_EQ(blockedAfter, blockedBefore) << c.what;
        struct sigaction stopAfter;
        sigaction(SIGTERM, nullptr, &stopAfter);
        EXPECT_EQ(stopAfter.sa_handler, stopBefore.sa_handler) << c.what;
        // Equal handlers alone could mean that both were the default; this shows that the
        // selector's handler was really installed.
        EXPECT_NE(stopAfter.sa_handler, SIG_DFL) << c.what;
        // Undoes what the case set up, so the next case, and later tests in the same process, do
        // not inherit a blocked or ignored signal.
        sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        SDL_Quit();
    }
}

// A quote opens a quoted word only at its start, and a # starts a comment only there, so a"b and
// c#d stay whole. A word that is too long is split and not cut off: 600 letters give 511 and then
// the remaining 89, because reading goes on where the buffer was full.
TEST(ReadWordTest, WordsQuotesAndTheCutAt511)
{
    const std::string long600(600, 'x');
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"  one\ttwo\nthree ", {"one", "two", "three"}},
        {"\"two words\" after", {"two words", "after"}},
        {"a\"b c#d", {"a\"b", "c#d"}},
        {"one # a comment\ntwo", {"one", "two"}},
        {"\"\" hidden", {}},
        {"\"open to the end", {"open to the end"}},
        {long600 + " y", {std::string(511, 'x'), std::string(89, 'x'), "y"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        int position = 0;
        char word[512];
        for (;;) {
            ReadWord(c.text.c_str(), position, word, sizeof word);
            // An empty word stands for the end of the text, but "" reads as an empty word too. A
            // loop like this one therefore stops there, and `hidden` is not reached.
            if (word[0] == '\0')
                break;
            words.push_back(word);
        }
        EXPECT_EQ(words, c.words) << c.text;
    }
    int position = 0;
    char tiny[1] = {'z'};
    // A buffer of one character has room for the terminator alone. The word becomes empty and the
    // position stays at 0, so nothing of the text is lost.
    ReadWord("word", position, tiny, 1);
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_EQ(position, 0);
}

// The bundled card with the program beside it and a stand-in emulator
// that records what it was given and starts the selector again.
class RoundTrip : public BundledCardTest {
protected:
    void SetUp() override
    {
        BundledCardTest::SetUp();
        // RUN-ON-EXIT has to be the first line, because the test of the card page replaces it
        // there. The second group has two filters, so that group, filter and row can all differ
        // from 0. Of the games only eelbrawl gets a driver of its own.
        WriteFile(card + "/cfg/gamesifter.cfg",
                  "RUN-ON-EXIT \"EXIT\"\nRepeat-Delay 10000\nUpdate-Image-Freq 100000\n"
                  "Driver-Locations {\n standard \"./romrunner.gpe\"\n other \"./romrunner-other.gpe\"\n}\n"
                  "Game-Optimized-Drivers {\n eelbrawl \"./romrunner-fast.gpe\"\n}\n"
                  "Filter-Group \"First\" { \"All\" ALL REGEXP \".*\" }\n"
                  "Filter-Group \"Second\" {\n \"Mazes\" GENRE EQUALS MAZE\n \"Not mazes\" ALL REGEXP \".*\" EXCLUDE \"MAZE\"\n}\n");
        // A plain skin, so that no box about it takes the first press.
        SDL_Surface* skin = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0xFF, 0xFF00, 0xFF0000, 0);
        std::filesystem::create_directories(card + "/skins");
        SDL_SaveBMP(skin, (card + "/skins/gp2xmenu.bmp").c_str());
        SDL_FreeSurface(skin);
        for (const char* emulator : {"romrunner.gpe", "romrunner-fast.gpe", "romrunner-other.gpe"}) {
            std::string path = card + "/" + emulator;
            // The script counts its runs in `launches` and writes its name and arguments, one to a
            // line, to launch1 or launch2. The first run replaces itself with the selector, taking
            // the path from $2 and the state from $4, with the button script of SECOND_RUN. The
            // second run exits, which ends the circle.
            WriteFile(path,
                      "#!/bin/sh\n"
                      "n=$(cat launches 2>/dev/null || echo 0); n=$((n + 1)); echo $n > launches\n"
                      "printf '%s\\n' \"$0\" \"$@\" > launch$n\n"
                      "[ $n -ge 2 ] && exit 0\n"
                      "GAMESIFTER_TEST_BUTTONS=\"$SECOND_RUN\" exec ${GAMESIFTER_EMULATOR:+\"$GAMESIFTER_EMULATOR\"} \"$2\" -state \"$4\"\n");
            // The selector executes the file directly, so it needs the permission to run.
            chmod(path.c_str(), 0755);
        }
    }
};

TEST_F(RoundTrip, EmulatorBringsTheUserBackToTheSameGroupFilterAndRow)
{
    // SELECT+L to the next group, L to its next filter, down three times,
    // then B. The second run presses B at once: the same game and state.
    const char* first =
        "200:9:1,300:10:1,350:10:0,400:9:0,"
        "600:10:1,650:10:0,800:4:1,850:4:0,1000:4:1,1050:4:0,1200:4:1,1250:4:0,1400:13:1,1450:13:0";
    // A button script is a list of time:button:state, with 1 for a press and 0 for a release. The
    // second script is handed to the selector by the emulator script.
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", first}, {"SECOND_RUN", "400:13:1,450:13:0"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> launch1 = Lines(ReadFile(card + "/launch1"));
    std::vector<std::string> launch2 = Lines(ReadFile(card + "/launch2"));
    // Six lines: the name of the script and its five arguments.
    ASSERT_EQ(launch1.size(), 6u) << run.out;
    EXPECT_EQ(launch1[1], "-menu");
    EXPECT_EQ(launch1[2], program);
    EXPECT_EQ(launch1[3], "-state");
    // Group 1, filter 1 and row 3, counted from 0: the second group, its second filter, and three
    // rows down.
    EXPECT_EQ(launch1[4], "1,1,3,\"\",3");
    // The second selector was given no moves, so equal lines mean that group, filter and row came
    // from the state.
    EXPECT_EQ(launch2, launch1);
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Using State 1,1,3,\"\",3"), lines.end()) << run.out;
}

// Presses of `buttons` one after another, 200 ms apart from 200 ms on.
std::string Presses(const std::vector<int>& buttons)
{
    std::string script;
    Uint32 at = 200;
    for (int button : buttons) {
        // For {13} this gives "200:13:1,250:13:0". Each button is released after 50 ms, before the
        // next one goes down, so two presses never overlap.
        script += (script.empty() ? "" : ",") + std::to_string(at) + ":" + std::to_string(button) + ":1," +
                  std::to_string(at + 50) + ":" + std::to_string(button) + ":0";
        at += 200;
    }
    return script;
}

TEST_F(RoundTrip, SelectorStartedByARelativePathComesBack)
{
    // From the card's parent, as "sel/gamesifter": the emulator runs in the
    // card's folder, where only the absolute path still names the selector.
    RunResult run = RunBinary("sel/gamesifter", {}, {{"GAMESIFTER_TEST_BUTTONS", Presses({13})},
                                                     {"SECOND_RUN", Presses({13})}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> launch1 = Lines(ReadFile(card + "/launch1"));
    ASSERT_EQ(launch1.size(), 6u) << run.out << run.err;
    // The path handed on is made absolute from the folder the selector was started in. The
    // relative one would be looked up inside the card's folder and not be found.
    EXPECT_EQ(launch1[2], std::filesystem::current_path().string() + "/sel/gamesifter");
    EXPECT_EQ(Lines(ReadFile(card + "/launch2")), launch1) << run.out << run.err;
}

TEST_F(RoundTrip, MenuSwitchesSurviveTheGame)
{
    // START, left to Adv, down to the command, B, START; then B on the list.
    // The second run presses B at once: the same game from the same program.
    const int Start = 8, Left = 2, Down = 4, B = 13;
    // A switch that was changed adds three fields to the state: the driver location, the optimal
    // driver with 1 for on, and the filter for missing games. "1,1,0" is the second location with
    // the optimal driver on, and "0,0,0" has it off. With nothing changed the fields are left out.
    const struct {
        const char* what;
        std::vector<int> buttons;
        const char* state;
        const char* emulator;
        const char* game;
    } cases[] = {
        {"nothing switched: the plain state", {B}, "0,0,0,\"\",0", "./romrunner.gpe", "astromin"},
        {"Driver: the next location", {Start, Left, Down, B, Start, B}, "0,0,0,\"\",0,1,1,0",
         "./romrunner-other.gpe", "astromin"},
        {"Optimal Driver disabled", {Down, Down, Down, Down, Down, Down, Start, Left, Down, Down, B, Start, B},
         "0,0,6,\"\",6,0,0,0", "./romrunner.gpe", "eelbrawl"},
        // Row 2 is astrominb, listed missing; with the switch on, brickbar.
        {"Filter Missing Games on", {Down, Down, Start, Left, Down, Down, Down, B, Start, B}, "0,0,2,\"\",2,0,1,1",
         "./romrunner.gpe", "brickbar"},
    };
    for (const auto& c : cases) {
        // Starts the count again, so the next case writes launch1 and launch2 anew. With the old
        // count the script would exit at once and the files of the case before would be compared.
        std::filesystem::remove(card + "/launches");
        RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Presses(c.buttons)},
                                                {"SECOND_RUN", Presses({B})}});
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out << run.err;
        std::vector<std::string> launch1 = Lines(ReadFile(card + "/launch1"));
        std::vector<std::string> launch2 = Lines(ReadFile(card + "/launch2"));
        ASSERT_EQ(launch1.size(), 6u) << c.what << "\n" << run.out << run.err;
        EXPECT_EQ(launch1[0], c.emulator) << c.what;
        EXPECT_EQ(launch1[4], c.state) << c.what;
        EXPECT_EQ(launch1[5], c.game) << c.what;
        // The second run changes nothing in the menu. It can reach the same program with the same
        // state only if the switches were read back from it.
        EXPECT_EQ(launch2, launch1) << c.what << "\n" << run.out;
    }
}

// The RUN-ON-EXIT example of docs/card.md on the bundled card: a program in
// a folder of the card, found from the card's folder and run in its own,
// with its path and its words as the arguments it receives.
TEST_F(RoundTrip, RunOnExitExampleOfTheCardPageRunsAsShown)
{
    const std::string page = ReadFile(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    // A block is a comment that names a file, followed by a fenced text. The name becomes the key
    // in the map and the text its value; the text itself cannot contain a backquote.
    const std::regex marked("<!-- run-on-exit: ([^ ]+) -->\n```\n([^`]*)```\n");
    std::map<std::string, std::string> blocks;
    for (std::sregex_iterator m(page.begin(), page.end(), marked), end; m != end; ++m)
        blocks[(*m)[1]] = (*m)[2];
    // Also guards the lookups below, since operator[] on the map would quietly add an empty text
    // for a missing name.
    ASSERT_EQ(blocks.size(), 3u);
    std::string config = ReadFile(card + "/cfg/gamesifter.cfg");
    const std::string plain = "RUN-ON-EXIT \"EXIT\"\n";
    // The replacement cuts off as many characters as this line has, which is right only if the
    // line stands at the very start.
    ASSERT_EQ(config.find(plain), 0u);
    WriteFile(card + "/cfg/gamesifter.cfg", blocks["cfg/gamesifter.cfg"] + config.substr(plain.size()));
    WriteFile(card + "/tools/goodbye", blocks["tools/goodbye"]);
    chmod((card + "/tools/goodbye").c_str(), 0755);

    // Buttons 10 and 11 held together leave the selector, which is what starts the RUN-ON-EXIT
    // program.
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "500:10:1,600:11:1,700:10:0,700:11:0"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The page shows its example under a fixed folder. The real one is put in its place, without
    // symbolic links, so that the lines can be compared as they are.
    std::string shown = std::regex_replace(blocks["output"], std::regex("/mnt/sd/sel"),
                                           std::filesystem::canonical(card).string());
    std::vector<std::string> expected = Lines(shown);
    std::vector<std::string> lines = Lines(run.out);
    // Asserted, because the next line counts back from the end and would leave the vector if there
    // were fewer lines.
    ASSERT_GE(lines.size(), expected.size()) << run.out;
    // The selector writes lines of its own before the program starts, so just the end of the
    // output is compared.
    EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected) << run.out << run.err;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Changing current directory to tools"), lines.end()) << run.out;
}

// Whole runs: the emulator and the RUN-ON-EXIT program are stand-ins that
// write down the signals they were started with ignored and blocked.
TEST_F(RoundTrip, ProgramsStartedGetNoSignalIgnoredOrBlocked)
{
    const std::string config = ReadFile(card + "/cfg/gamesifter.cfg");
    const struct {
        const char* what;
        const char* runOnExit;
        const char* buttons;
    } cases[] = {
        {"the emulator", "EXIT", "400:13:1,450:13:0"},
        {"the RUN-ON-EXIT program", "./report-signals", "500:10:1,600:11:1,700:10:0,700:11:0"},
    };
    for (const auto& c : cases) {
        WriteFile(card + "/cfg/gamesifter.cfg",
                  std::regex_replace(config, std::regex("RUN-ON-EXIT \"EXIT\""),
                                     std::string("RUN-ON-EXIT \"") + c.runOnExit + "\""));
        // This `program` hides the fixture's member of the same name inside the loop. RunBinary
        // below stands outside it and gets the selector again.
        for (const char* program : {"romrunner.gpe", "report-signals"}) {
            // The exec replaces the shell with grep, which then reads its own status. Ignored and
            // blocked signals are passed on through an exec, so what grep reports is what the
            // selector handed over.
            WriteFile(card + "/" + program, "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > signals\n");
            chmod((card + "/" + program).c_str(), 0755);
        }
        // Without this, the second case could pass on the file the first one wrote.
        std::filesystem::remove(card + "/signals");
        RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", c.buttons}});
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out << run.err;
        std::vector<std::string> lines = Lines(ReadFile(card + "/signals"));
        ASSERT_EQ(lines.size(), 2u) << c.what << "\n" << run.out << run.err;
        EXPECT_EQ(lines[0], "SigBlk:\t0000000000000000") << c.what;
        ASSERT_EQ(lines[1].rfind("SigIgn:\t", 0), 0u) << c.what;
        // The C library keeps the signals from 32 to SIGRTMIN - 1 for itself
        // and refuses to change them; the test's own starter may ignore them.
        unsigned long long ignored = std::stoull(lines[1].substr(8), nullptr, 16);
        // Signal n has bit n - 1 in the mask. With SIGRTMIN at 34, for example, signals 32 and 33
        // are taken out, which are bits 31 and 32.
        for (int number = 32; number < SIGRTMIN; number++)
            ignored &= ~(1ULL << (number - 1));
        EXPECT_EQ(ignored, 0u) << c.what << ": " << lines[1];
    }
}

TEST_F(RoundTrip, KeysPressedOnTheListDoNotDismissALaterBox)
{
    // Both executables go, so the launch fails whether or not the chosen game has a driver of its
    // own.
    std::filesystem::remove(card + "/romrunner.gpe");
    std::filesystem::remove(card + "/romrunner-fast.gpe");
    // Presses while the list runs, then B on a game whose emulator is gone:
    // its box must wait for a press that never comes.
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "200:4:1,250:4:0,400:14:1,450:14:0,600:12:1,650:12:0"}});
    // The status of a run whose button script ended while the program was still waiting. If a
    // press made on the list had been kept, it would have dismissed the box and the run would have
    // gone on.
    EXPECT_EQ(run.status, TestScriptEndedStatus) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    // The box is the last thing written, so nothing happened after it appeared.
    EXPECT_EQ(lines.back(), "Pause: Unable to launch ./romrunner.gpe");
}

}
