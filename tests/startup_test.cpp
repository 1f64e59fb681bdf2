// Whole runs of the program binary: its first console lines and its exits.
#include "support/harness.h"

#include "app/startup.h"

#include <unistd.h>

#include <climits>

namespace {

class StartupRun : public CardTest {};

TEST_F(StartupRun, FirstLinesNameTheProgramDirectory)
{
    std::string program = dir + "/sel/gamesifter.gpe";
    InstallProgram(program);
    RunResult run = RunBinary(program, {});
    std::vector<std::string> lines = Lines(run.out);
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
    EXPECT_EQ(run.err.rfind("Couldn't initialize SDL: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(Lines(run.err).size(), 1u);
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
    std::string expected = path.substr(0, 250);
    EXPECT_EQ(ChangeAndCapture(path), "Changing current directory to " + expected + "\n");
    EXPECT_EQ(Cwd(), dir);
}

TEST_F(ProgramDirectory, PathWithoutSlashKeepsTheCurrentDirectory)
{
    EXPECT_EQ(ChangeAndCapture("gamesifter"), "");
    EXPECT_EQ(Cwd(), dir);
}

TEST_F(ProgramDirectory, RelativePathChangesRelatively)
{
    std::filesystem::create_directories(dir + "/card/sel");
    EXPECT_EQ(ChangeAndCapture("card/sel/gamesifter.gpe"), "Changing current directory to card/sel\n");
    EXPECT_EQ(Cwd(), dir + "/card/sel");
}

}
