// Whole runs of the program binary: its first console lines and its exits.
#include "support/harness.h"

#include "app/absolutepath.h"
#include "app/startup.h"
#include "platform/test_platform.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>

namespace {

// Most of these tests run the program binary as a process of its own and judge it from outside by
// its console lines, error text and exit status. Button presses come from a script in an
// environment variable, so a run can close message boxes and leave the list with nobody at the
// controls. The signal test starts the binary without waiting for it, watches its output for the
// right moment, then sends the signal and collects the result. The path tests at the end call the
// startup functions directly, and so act on the working directory of the test process itself.
class StartupRun : public CardTest {};

TEST_F(StartupRun, FirstLinesNameTheProgramDirectory)
{
    std::string program = dir + "/sel/gamesifter.gpe";
    InstallProgram(program);
    RunResult run = RunBinary(program, {});
    std::vector<std::string> lines = Lines(run.out);
    // Stops the test here on short output, since both lines are indexed below.
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "Changing current directory to " + dir + "/sel");
    EXPECT_EQ(lines[1], "Initializing Video");
}

TEST_F(StartupRun, VideoDriverThatDoesNotExistEndsWithStatusOne)
{
    std::string program = dir + "/gamesifter";
    InstallProgram(program);
    RunResult run = RunBinary(program, {}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.status, 1);
    // A prefix test: rfind from position 0 can match only at the start. What follows the prefix is
    // SDL's own wording and is left open.
    EXPECT_EQ(run.err.rfind("Couldn't initialize SDL: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(Lines(run.err).size(), 1u);
}

class WholeRun : public BundledCardTest {
protected:
    // Index of the first line equal to `line` at or after `from`, or -1.
    static int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0)
    {
        // Whole lines are compared, so a line that merely begins with the text does not count.
        for (int i = from; i < (int)lines.size(); i++)
            if (lines[i] == line)
                return i;
        return -1;
    }
};

// Button 14 does nothing on the list: it only closes a message box if one
// is up. Then L and R together leave through RUN-ON-EXIT "EXIT".
const char* LeaveScript = "200:14:1,250:14:0,500:10:1,600:11:1,700:10:0,700:11:0";

// Each search starts at the line of the stage found before. A stage printed too early is therefore
// not seen again: Find gives -1, which is below `at`. A stage that is missing leaves `at` alone,
// so the later ones are still checked against the last good position.
TEST_F(WholeRun, BundledCardGoesThroughEveryStageInOrder)
{
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", LeaveScript}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = Lines(run.out);
    int at = 0;
    for (const char* stage : {"Initializing Video", "Reading Config", "Reading drivers", "Done reading 20 drivers - ",
                              "Parsing Favorites", "Config : Filter-Group", "Set Initial Filter State",
                              "SetInitialFilterState", "State was not supplied", "Starting Game Selector",
                              "OnExit run...EXIT", "Program = EXIT", "Exiting without launching a program"}) {
        int found = Find(lines, stage, at);
        EXPECT_GE(found, at) << stage << "\n" << run.out;
        if (found >= 0)
            at = found;
    }
    // The bare line must be absent; "Exiting without launching a program" does not match it, as
    // Find wants equality.
    EXPECT_EQ(Find(lines, "Exiting"), -1);
    EXPECT_EQ(run.err, "");
}

TEST_F(WholeRun, StateFromTheEmulatorIsEchoedAndUsed)
{
    RunResult run = RunBinary(program, {"-STATE", "1,2,3,\"\",3"}, {{"GAMESIFTER_TEST_BUTTONS", LeaveScript}});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_GE(Find(lines, "argv[1] = -STATE"), 0) << run.out;
    EXPECT_GE(Find(lines, "Using State 1,2,3,\"\",3"), 0) << run.out;
    EXPECT_EQ(Find(lines, "State was not supplied"), -1);
    // Searches the raw output, not whole lines, so the echo would be caught whatever text followed
    // it.
    EXPECT_EQ(run.out.find("argv[2]"), std::string::npos);
}

// The scripted press of button 12 lets the message go. The message has to be the very last line,
// and the filter stage must not appear, so the run ended there and did not go on without a
// catalogue.
TEST_F(WholeRun, MissingCatalogueStopsWithStatusZeroAfterItsMessage)
{
    std::filesystem::remove(card + "/cfg/gamesifter-drivers.cfg");
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "200:12:1,250:12:0"}});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Pause: Unable to find drivers ./cfg/gamesifter-drivers.cfg");
    EXPECT_EQ(Find(lines, "Set Initial Filter State"), -1);
}

TEST_F(WholeRun, WithoutAnyButtonTheMessageWaits)
{
    // No press ever comes: the box stays until the harness gives up.
    std::filesystem::remove(card + "/cfg/gamesifter-drivers.cfg");
    RunResult run = RunBinary(program, {});
    EXPECT_EQ(run.status, TestScriptEndedStatus);
}

// SIGTERM, SIGINT, SIGHUP or SIGQUIT ends the run wherever it waits for the
// buttons: status 0, every console line out, the last one naming the signal.
TEST_F(WholeRun, StopSignalsEndTheRunWithStatusZero)
{
    const struct {
        const char* what;
        int signal;
        bool boxUp;
        const char* waitFor;
        const char* last;
    } cases[] = {
        {"SIGTERM on the list", SIGTERM, false, "Starting Game Selector", "Exiting on SIGTERM"},
        {"SIGINT on the list", SIGINT, false, "Starting Game Selector", "Exiting on SIGINT"},
        {"SIGHUP on the list", SIGHUP, false, "Starting Game Selector", "Exiting on SIGHUP"},
        {"SIGQUIT on the list", SIGQUIT, false, "Starting Game Selector", "Exiting on SIGQUIT"},
        {"SIGTERM while a message box waits", SIGTERM, true, "Pause: Pos [12/", "Exiting on SIGTERM"},
    };
    const std::string config = ReadFile(card + "/cfg/gamesifter.cfg");
    for (const auto& c : cases) {
        WriteFile(card + "/cfg/gamesifter.cfg", (c.boxUp ? "Repeat-Dealy 400\n" : "") + config);
        // A change due after hours of the run's clock: the script is never
        // done, so only the signal ends the run.
        RunningBinary running = StartBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "4000000000:14:0"}});
        ASSERT_GT(running.pid, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OutputSoFar(running).find(c.waitFor) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            usleep(10000);
        kill(running.pid, c.signal);
        RunResult run = FinishBinary(running, 60);
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out << run.err;
        std::vector<std::string> lines = Lines(run.out);
        int waited = -1;
        for (int i = 0; i < (int)lines.size(); i++)
            if (lines[i].find(c.waitFor) == 0)
                waited = i;
        EXPECT_GE(waited, 0) << c.what << "\n" << run.out;
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.last) << c.what << "\n" << run.out;
    }
}

// A console that went away (gamesifter | head -5) ends nothing: the run
// goes on to its way out, past every line it can no longer write.
TEST_F(WholeRun, ClosedConsoleEndsNothing)
{
    int console[2];
    ASSERT_EQ(pipe(console), 0);
    close(console[0]);
    RunningBinary running =
        StartBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "200:10:1,300:11:1,400:10:0,400:11:0"}}, console[1]);
    close(console[1]);
    ASSERT_GT(running.pid, 0);
    RunResult run = FinishBinary(running, 60);
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(StartupRun, PathsAreMadeAbsoluteAgainstTheCurrentDirectory)
{
    const std::string longName(1100, 'n');
    // The links are resolved here because the current directory is reported without them.
    const std::string here = std::filesystem::canonical(dir).string();
    const struct {
        const char* from;
        std::string path;
        // The expected return value: 1 also for a path that was absolute already, 0 when the
        // result does not fit. In the last case 1100 letters meet a buffer of 1024, which leaves
        // 1023 and the closing null.
        int made;
        std::string absolute;
    } cases[] = {
        {"", "/mnt/sd/sel/gamesifter", 1, "/mnt/sd/sel/gamesifter"},
        {"", "sel/gamesifter", 1, here + "/sel/gamesifter"},
        {"", "gamesifter", 1, here + "/gamesifter"},
        {"", "././tools/poweroff", 1, here + "/tools/poweroff"},
        {"/", "tmp/gamesifter", 1, "/tmp/gamesifter"},
        // Too long for the buffer: left as it came, cut to fit.
        {"", longName, 0, longName.substr(0, 1023)},
    };
    for (const auto& c : cases) {
        // An empty `from` stands for the test's own folder. The case from "/" shows that no second
        // slash is put in after the root.
        ASSERT_EQ(chdir(*c.from ? c.from : dir.c_str()), 0);
        char absolute[1024];
        EXPECT_EQ(MakeAbsolutePath(c.path.c_str(), absolute, sizeof absolute), c.made) << c.path;
        EXPECT_EQ(absolute, c.absolute) << c.path;
    }
    // The working directory belongs to the whole process, so it is put back whichever case came
    // last.
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

class ProgramDirectory : public CardTest {
protected:
    std::string ChangeAndCapture(const std::string& path)
    {
        ConsoleCapture console;
        console.Start();
        ChangeToProgramDirectory(path.c_str());
        return console.Stop();
    }
    std::string Cwd()
    {
        char buffer[PATH_MAX];
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }
};

// Nothing stands before the only slash, so the directory is empty: the line is still printed, but
// the process stays where it was.
TEST_F(ProgramDirectory, RootProgramGivesEmptyDirectoryAndStays)
{
    EXPECT_EQ(ChangeAndCapture("/gamesifter.gpe"), "Changing current directory to \n");
    EXPECT_EQ(Cwd(), dir);
}

TEST_F(ProgramDirectory, LongPathIsCutAfter255CharactersBeforeTheLastSlash)
{
    // 300 characters: a slash and 9 letters, again and again; after the
    // cut at 255 the last slash is the one at index 250.
    std::string path;
    while (path.size() < 300)
        path += "/abcdefghi";
    // Slashes stand at 0, 10, 20 and so on. The cut keeps indexes 0 to 254, and dropping
    // everything from the slash at 250 leaves 25 whole pieces. The line is printed even though the
    // change to that folder does not take place.
    std::string expected = path.substr(0, 250);
    EXPECT_EQ(ChangeAndCapture(path), "Changing current directory to " + expected + "\n");
    EXPECT_EQ(Cwd(), dir);
}

// Unlike the root case, no line is printed at all.
TEST_F(ProgramDirectory, PathWithoutSlashKeepsTheCurrentDirectory)
{
    EXPECT_EQ(ChangeAndCapture("gamesifter"), "");
    EXPECT_EQ(Cwd(), dir);
}

TEST_F(ProgramDirectory, RelativePathChangesRelatively)
{
    std::filesystem::create_directories(dir + "/card/sel");
    // The path is printed as given, not made absolute; only Cwd() shows the full one.
    EXPECT_EQ(ChangeAndCapture("card/sel/gamesifter.gpe"), "Changing current directory to card/sel\n");
    EXPECT_EQ(Cwd(), dir + "/card/sel");
}

}
