// A window the user sizes under a window manager: the console's screen at
// the largest whole factor that fits, centred on black, and the size kept
// for the selector the emulator starts again and for the next start.
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Openbox on the server, once it manages windows (it ends with the server).
bool StartWindowManager(const XServer& x)
{
    x.Run("openbox --sm-disable >/dev/null 2>&1 &");
    for (double end = Now() + 20; Now() < end; Pause(50))
        if (x.Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            return true;
    return false;
}

// Pixels of `shot` outside the rectangle (left, top, width, height) that
// are not black.
int BrightOutside(const Picture& shot, int left, int top, int width, int height)
{
    int bright = 0;
    for (int py = 0; py < shot.height; py++)
        for (int px = 0; px < shot.width; px++)
            if ((px < left || px >= left + width || py < top || py >= top + height) && shot.At(px, py) != 0)
                bright++;
    return bright;
}

std::string FindWindow(const XServer& x)
{
    std::string id = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
    return id.substr(0, id.find('\n'));
}

int Occurrences(const std::string& in, const std::string& text)
{
    int n = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        n++;
    return n;
}

TEST(DesktopResize, ShowsTheLargestWholeScaleCentredAndKeepsTheSizeForTheReturnAndTheNextStart)
{
    TempFolder temp;
    XServer x(1400, 1050);
    ASSERT_TRUE(x.Running());
    ASSERT_TRUE(StartWindowManager(x));
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    InstallReturningEmulator(card);
    {
        // The scale asked for is handed on to the selector the emulator
        // starts again; a size the user chose since then wins over it.
        DesktopProgram program(x, card, temp.path, { "--scale", "3" });
        std::string window = program.WaitForList();
        ASSERT_FALSE(window.empty()) << program.Output();
        Picture console = SavedScreen(x, program, card, 1);
        ASSERT_EQ(console.width, 320);
        const struct {
            int width, height;
            int scale, left, top;
        } sizes[] = {
            { 1000, 700, 2, 180, 110 },
            { 700, 900, 2, 30, 210 },
            // Smaller than the console's screen: the window grows back to it.
            { 200, 150, 1, 0, 0 },
            { 1300, 980, 4, 10, 10 },
        };
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
            x.Run("xdotool windowsize " + window + " " + std::to_string(s.width) + " " + std::to_string(s.height));
            int width = s.scale == 1 ? 320 : s.width, height = s.scale == 1 ? 240 : s.height;
            WindowSize size = WaitForSize(x, window, width, height);
            ASSERT_EQ(size.width, width);
            ASSERT_EQ(size.height, height);
            Pause(400);
            Picture shot = Screenshot(x, window, temp.path + "/resized.png");
            ASSERT_EQ(shot.width, width);
            EXPECT_EQ(ScaledMismatches(console, s.scale, shot, s.left, s.top), 0);
            EXPECT_EQ(BrightOutside(shot, s.left, s.top, 320 * s.scale, 240 * s.scale), 0);
        }

        x.Run("xdotool key b");
        ASSERT_NE(LaunchedWith(card), "");
        for (double end = Now() + 30; Now() < end && Occurrences(program.Output(), "Loading image") < 2;)
            Pause(50);
        ASSERT_EQ(Occurrences(program.Output(), "Starting Game Selector"), 2) << program.Output();
        window = FindWindow(x);
        WindowSize size = WaitForSize(x, window, 1300, 980);
        EXPECT_EQ(size.width, 1300);
        EXPECT_EQ(size.height, 980);
        Pause(300);
        EXPECT_EQ(ScaledMismatches(console, 4, Screenshot(x, window, temp.path + "/back.png"), 10, 10), 0);
    }
    DesktopProgram again(x, card, temp.path);
    std::string window = again.WaitForWindow();
    ASSERT_FALSE(window.empty()) << again.Output();
    WindowSize size = WaitForSize(x, window, 1300, 980);
    EXPECT_EQ(size.width, 1300);
    EXPECT_EQ(size.height, 980);
}

}

namespace {

// Where the kept size is looked for, and what is done with a file that
// holds none. No window manager: the window takes the size asked for.
TEST(DesktopResize, TheKeptSizeIsReadFromTheUsersSettingsFolderAndAWrongOneIsNamed)
{
    XServer x(1400, 1050);
    ASSERT_TRUE(x.Running());
    const struct {
        const char* xdgConfigHome; // "config" is the test's folder's; others as they stand
        const char* below;         // the file's folder below the test's folder
        const char* text;
        std::vector<std::string> args;
        int width, height;
        const char* named; // what the console says of the file, or ""
    } cases[] = {
        { "config", "config/gamesifter", "1000x700\n", {}, 1000, 700, "" },
        // Without XDG_CONFIG_HOME, or with one that is not absolute: ~/.config.
        { "", "home/.config/gamesifter", "1000x700\n", {}, 1000, 700, "" },
        { "relative", "home/.config/gamesifter", "1000x700", {}, 1000, 700, "" },
        // A scale asked for wins.
        { "config", "config/gamesifter", "1000x700\n", { "--scale", "2" }, 640, 480, "" },
        // Smaller than the console's screen, or not a size: the default.
        { "config", "config/gamesifter", "300x700\n", {}, 960, 720, "holds no window size" },
        { "config", "config/gamesifter", "1000x700 and more\n", {}, 960, 720, "holds no window size" },
        { "config", "config/gamesifter", "", {}, 960, 720, "holds no window size" },
        // The whole desktop is a size to keep; one kept on a larger display
        // would show the list past this one's edges: the default.
        { "config", "config/gamesifter", "1400x1050\n", {}, 1400, 1050, "" },
        { "config", "config/gamesifter", "2000x1500\n", {}, 960, 720,
          "holds 2000x1500, larger than the desktop's 1400x1050; the default size instead" },
        { "config", "config/gamesifter", "1401x700\n", {}, 960, 720, "larger than the desktop's" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.below) + ": \"" + c.text + "\"");
        TempFolder temp;
        std::string card = temp.path + "/card";
        CopyBundledCard(card);
        std::filesystem::create_directories(temp.path + "/" + c.below);
        WriteText(temp.path + "/" + c.below + "/window.cfg", c.text);
        std::string xdg = std::string(c.xdgConfigHome) == "config" ? temp.path + "/config" : c.xdgConfigHome;
        DesktopProgram program(x, card, temp.path, c.args,
                               { { "XDG_CONFIG_HOME", xdg }, { "HOME", temp.path + "/home" } });
        std::string window = program.WaitForWindow();
        ASSERT_FALSE(window.empty()) << program.Output();
        WindowSize size = SizeOfWindow(x, window);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        const std::string said = program.Output();
        if (*c.named == '\0') {
            EXPECT_EQ(said.find("window.cfg"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
    }
}

}
