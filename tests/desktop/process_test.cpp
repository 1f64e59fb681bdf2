// The desktop program as a process a PC user starts: its card is the folder
// of the program file however it was reached, and without an X display it
// stops with one line instead of drawing into the terminal.
#include "xdesktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A program started as a user's shell would: argv as given (a name without
// "/" is looked up in PATH), the environment changed by `env` (an empty
// value unsets), standard output and error into files of their own.
class Started {
public:
    Started(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& from)
        : outPath(from + "/out.txt"), errPath(from + "/err.txt")
    {
        std::vector<std::string> store = args;
        pid = fork();
        if (pid == 0) {
            if (chdir(from.c_str()) != 0)
                _exit(127);
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("GAMESIFTER_SCALE");
            setenv("XDG_CONFIG_HOME", (from + "/config").c_str(), 1);
            for (const auto& kv : env) {
                if (kv.second.empty())
                    unsetenv(kv.first.c_str());
                else
                    setenv(kv.first.c_str(), kv.second.c_str(), 1);
            }
            dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            dup2(open("/dev/null", O_RDONLY), 0);
            std::vector<char*> argv;
            for (auto& a : store)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Started()
    {
        if (!ended && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits until the program ends, shows a message box or its output holds
    // `text` `count` times; false after `seconds` without any of them.
    bool WaitFor(const std::string& text, int count, double seconds)
    {
        for (double end = Now() + seconds; Now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            std::string out = Out();
            if (Ended() || Occurrences(out, text) >= count || out.find("Pause:") != std::string::npos)
                return true;
        }
        return false;
    }
    // Waits until the program ends; false after `seconds`.
    bool WaitForEnd(double seconds)
    {
        for (double end = Now() + seconds; Now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
            if (Ended())
                return true;
        return false;
    }
    bool Ended()
    {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }
    static int Occurrences(const std::string& in, const std::string& text)
    {
        int n = 0;
        for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
            n++;
        return n;
    }
    std::string Out() const { return ReadText(outPath); }
    std::string Err() const { return ReadText(errPath); }
    pid_t pid = -1;
    bool ended = false;
    int status = 0;

private:
    std::string outPath, errPath;
};

TEST(DesktopProcess, WithoutADisplayStopsWithSdlsReasonOnOneLineAndStatusOne)
{
    TempFolder temp;
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    const struct {
        const char* display;
    } cases[] = {
        { "" },
        // A display named but no server there.
        { ":31999" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("DISPLAY=") + c.display);
        Started program({ card + "/gamesifter" }, { { "DISPLAY", c.display } }, temp.path);
        // SDL's text-art driver would take the terminal and keep running.
        ASSERT_TRUE(program.WaitFor("\x1b", 1, 20)) << "still running after 20 s";
        ASSERT_TRUE(program.Ended()) << "drew into the terminal: " << program.Out().substr(0, 200);
        ASSERT_TRUE(WIFEXITED(program.status));
        EXPECT_EQ(WEXITSTATUS(program.status), 1);
        std::string err = program.Err();
        EXPECT_EQ(err.rfind("Couldn't initialize SDL: ", 0), 0u) << err;
        EXPECT_EQ(Started::Occurrences(err, "\n"), 1) << err;
        EXPECT_EQ(program.Out().find("Reading Config"), std::string::npos);
    }
}

TEST(DesktopProcess, AVideoDriverTheUserNamesIsHonoured)
{
    TempFolder temp;
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    Started program({ card + "/gamesifter" }, { { "DISPLAY", "" }, { "SDL_VIDEODRIVER", "dummy" } }, temp.path);
    ASSERT_TRUE(program.WaitFor("Starting Game Selector", 1, 30));
    EXPECT_FALSE(program.Ended()) << program.Err();
    EXPECT_NE(program.Out().find("Starting Game Selector"), std::string::npos) << program.Err();
}

TEST(DesktopProcess, FindsItsCardStartedThroughASymlinkOrThroughPathAndComesBackAfterAGame)
{
    TempFolder temp;
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    InstallReturningEmulator(card);
    std::filesystem::create_directory(temp.path + "/bin");
    std::filesystem::create_symlink("../card/gamesifter", temp.path + "/bin/gamesifter");
    std::filesystem::create_directory(temp.path + "/elsewhere");
    const struct {
        const char* how;
        std::string program;
        std::map<std::string, std::string> env;
    } cases[] = {
        { "symlink", temp.path + "/bin/gamesifter", { { "DISPLAY", x.display } } },
        { "PATH", "gamesifter",
          { { "DISPLAY", x.display }, { "PATH", temp.path + "/bin:" + std::string(getenv("PATH")) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove(card + "/launched.txt");
        Started program({ c.program }, c.env, temp.path + "/elsewhere");
        ASSERT_TRUE(program.WaitFor("Starting Game Selector", 1, 30));
        ASSERT_FALSE(program.Ended()) << program.Out() << program.Err();
        std::string out = program.Out();
        EXPECT_NE(out.find("Changing current directory to " + card + "\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Pause:"), std::string::npos) << out;
        // B runs the game; the emulator starts the selector by the path it
        // was handed, which must name the program from the card's folder.
        std::string window = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
        window = window.substr(0, window.find('\n'));
        x.Run("xdotool windowfocus --sync " + window);
        ASSERT_TRUE(program.WaitFor("Loading image", 1, 30));
        x.Run("xdotool key b");
        ASSERT_TRUE(program.WaitFor("Starting Game Selector", 2, 30));
        EXPECT_EQ(Started::Occurrences(program.Out(), "Starting Game Selector"), 2) << program.Out() << program.Err();
        EXPECT_NE(ReadText(card + "/launched.txt").find("-menu " + card + "/gamesifter -state "), std::string::npos)
            << ReadText(card + "/launched.txt");
    }
}

}

namespace {

// `cmake --install` as a user runs it, into a prefix of the test's own;
// then the program started as a desktop's menu starts it, by its entry.
TEST(DesktopProcess, InstalledItStartsFromItsMenuEntryOnTheBundledCard)
{
    TempFolder temp;
    std::string prefix = temp.path + "/prefix";
    Started install({ GAMESIFTER_CMAKE, "--install", GAMESIFTER_BUILD_DIR, "--prefix", prefix }, {}, temp.path);
    ASSERT_TRUE(install.WaitForEnd(120));
    ASSERT_EQ(install.status, 0) << install.Out() << install.Err();

    std::string folder = prefix + "/lib/gamesifter";
    for (const char* program : { "/gamesifter", "/romrunner.gpe", "/romrunner-fast.gpe" })
        EXPECT_EQ(access((folder + program).c_str(), X_OK), 0) << program;
    EXPECT_EQ(ReadText(folder + "/cfg/gamesifter-drivers.cfg"),
              ReadText(GAMESIFTER_SOURCE_DIR "/card/cfg/gamesifter-drivers.cfg"));
    EXPECT_EQ(std::filesystem::canonical(prefix + "/bin/gamesifter"), std::filesystem::canonical(folder + "/gamesifter"));
    Picture icon = ReadPicture(prefix + "/share/icons/hicolor/48x48/apps/gamesifter.png");
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);

    std::string entry = prefix + "/share/applications/gamesifter.desktop";
    Started validate({ "desktop-file-validate", entry }, {}, temp.path);
    ASSERT_TRUE(validate.WaitForEnd(30));
    EXPECT_EQ(validate.status, 0);
    EXPECT_EQ(validate.Out() + validate.Err(), "");
    std::string text = ReadText(entry);
    std::string exec = "Exec=\"" + prefix + "/bin/gamesifter\"\n";
    ASSERT_NE(text.find(exec), std::string::npos) << text;

    // A menu starts it from the home folder, the card's folder unknown.
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::filesystem::create_directory(temp.path + "/home");
    Started program({ prefix + "/bin/gamesifter" }, { { "DISPLAY", x.display } }, temp.path + "/home");
    ASSERT_TRUE(program.WaitFor("Starting Game Selector", 1, 30));
    EXPECT_FALSE(program.Ended()) << program.Err();
    std::string out = program.Out();
    EXPECT_NE(out.find("Changing current directory to " + folder + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Pause:"), std::string::npos) << out;
}

// A prefix given relative to where the install runs: the menu entry is
// read by a desktop from elsewhere, so it names the command by its whole path.
TEST(DesktopProcess, ARelativePrefixGivesAMenuEntryOfTheWholePath)
{
    TempFolder temp;
    Started install({ GAMESIFTER_CMAKE, "--install", GAMESIFTER_BUILD_DIR, "--prefix", "prefix" }, {}, temp.path);
    ASSERT_TRUE(install.WaitForEnd(120));
    ASSERT_EQ(install.status, 0) << install.Out() << install.Err();
    std::string prefix = std::filesystem::canonical(temp.path).string() + "/prefix";
    EXPECT_EQ(access((prefix + "/lib/gamesifter/gamesifter").c_str(), X_OK), 0);
    std::string text = ReadText(prefix + "/share/applications/gamesifter.desktop");
    EXPECT_NE(text.find("Exec=\"" + prefix + "/bin/gamesifter\"\n"), std::string::npos) << text;
}

TEST(DesktopProcess, RunSelectorRefusesACardThatIsNoFolderBeforeBuildingAnything)
{
    TempFolder temp;
    WriteText(temp.path + "/file", "");
    for (const std::string& card : { temp.path + "/none", temp.path + "/file" }) {
        SCOPED_TRACE(card);
        Started tool({ GAMESIFTER_SOURCE_DIR "/tools/run-selector", card }, {}, temp.path);
        ASSERT_TRUE(tool.WaitForEnd(30));
        EXPECT_EQ(WEXITSTATUS(tool.status), 2);
        EXPECT_EQ(tool.Out(), "");
        EXPECT_NE(tool.Err().find("usage: tools/run-selector"), std::string::npos) << tool.Err();
    }
}

}
