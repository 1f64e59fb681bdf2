// The desktop window on a real X server: the console's screen scaled by a
// whole factor pixel for pixel, full screen and back, and the default size.
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

TEST(DesktopWindow, ShowsTheConsoleScreenScaledPixelForPixelInAWindowAndFullScreen)
{
    TempFolder temp;
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Running());
    CopyBundledCard(temp.path + "/card");
    DesktopProgram program(x, temp.path + "/card", temp.path, { "--scale", "3" });
    std::string window = program.WaitForList();
    ASSERT_FALSE(window.empty()) << program.Output();
    EXPECT_EQ(x.Run("xdotool getwindowname " + window), "gamesifter - " + temp.path + "/card\n");
    Pause(400);

    WindowSize size = SizeOfWindow(x, window);
    EXPECT_EQ(size.width, 960);
    EXPECT_EQ(size.height, 720);
    Picture console = SavedScreen(x, program, temp.path + "/card", 1);
    ASSERT_EQ(console.width, 320);
    ASSERT_EQ(console.height, 240);
    Picture shot = Screenshot(x, window, temp.path + "/window.png");
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    EXPECT_EQ(ScaledMismatches(console, 3, shot, 0, 0), 0);

    // Full screen: 1024 / 240 gives 4, centred on black with 32 rows
    // above and below.
    x.Run("xdotool key F11");
    size = WaitForSize(x, window, 1280, 1024);
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 1024);
    Pause(300);
    Picture whole = Screenshot(x, "root", temp.path + "/full.png");
    ASSERT_EQ(whole.width, 1280);
    ASSERT_EQ(whole.height, 1024);
    EXPECT_EQ(ScaledMismatches(console, 4, whole, 0, 32), 0);
    int bright = 0;
    for (int py = 0; py < 1024; py++)
        if (py < 32 || py >= 992)
            for (int px = 0; px < 1280; px++)
                bright += whole.At(px, py) != 0;
    EXPECT_EQ(bright, 0) << "the bands above and below the picture are not black";

    // Alt+Enter does the same, and the picture comes back in the window.
    x.Run("xdotool key alt+Return");
    size = WaitForSize(x, window, 960, 720);
    EXPECT_EQ(size.width, 960);
    EXPECT_EQ(size.height, 720);
    Pause(300);
    shot = Screenshot(x, window, temp.path + "/again.png");
    EXPECT_EQ(ScaledMismatches(console, 3, shot, 0, 0), 0);
    // Enter with Alt was taken by the switch, not as START: no menu opened.
    EXPECT_EQ(ScaledMismatches(console, 1, SavedScreen(x, program, temp.path + "/card", 2), 0, 0), 0);
}

struct SizeCase {
    int serverWidth, serverHeight;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int width, height;
};

TEST(DesktopWindow, OpensAtTheLargestWholeFactorThatFitsTheDesktopUnlessTold)
{
    const SizeCase cases[] = {
        // 1080 rows less room for a frame and a panel hold 4 x 240.
        { 1920, 1080, {}, {}, 1280, 960 },
        { 800, 600, {}, {}, 640, 480 },
        // Twice would not leave room for the frame.
        { 640, 480, {}, {}, 320, 240 },
        { 1920, 1080, {}, { { "GAMESIFTER_SCALE", "1" } }, 320, 240 },
        { 1920, 1080, { "--scale", "2" }, { { "GAMESIFTER_SCALE", "5" } }, 640, 480 },
        // A scale that is no whole number of 1 to 8 leaves the default.
        { 800, 600, {}, { { "GAMESIFTER_SCALE", "9" } }, 640, 480 },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.serverWidth) + "x" + std::to_string(c.serverHeight) +
                     (c.args.empty() ? "" : " " + c.args[0] + " " + c.args[1]) +
                     (c.env.empty() ? "" : " " + c.env.begin()->first + "=" + c.env.begin()->second));
        TempFolder temp;
        XServer x(c.serverWidth, c.serverHeight);
        ASSERT_TRUE(x.Running());
        CopyBundledCard(temp.path + "/card");
        DesktopProgram program(x, temp.path + "/card", temp.path, c.args, c.env);
        std::string window = program.WaitForWindow();
        ASSERT_FALSE(window.empty()) << program.Output();
        WindowSize size = SizeOfWindow(x, window);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(DesktopWindow, StartsFullScreenWhenAsked)
{
    TempFolder temp;
    XServer x(1920, 1080);
    ASSERT_TRUE(x.Running());
    CopyBundledCard(temp.path + "/card");
    DesktopProgram program(x, temp.path + "/card", temp.path, { "--fullscreen" });
    std::string window = program.WaitForWindow();
    ASSERT_FALSE(window.empty()) << program.Output();
    WindowSize size = WaitForSize(x, window, 1920, 1080);
    EXPECT_EQ(size.width, 1920);
    EXPECT_EQ(size.height, 1080);
    x.Run("xdotool windowfocus --sync " + window);
    // Every press switches once: the switch can lose the key's release,
    // which would leave SDL taking F11 as held and drop the next press.
    for (int press = 0; press < 6; press++) {
        SCOPED_TRACE("F11 press " + std::to_string(press + 1));
        x.Run("xdotool key F11");
        bool windowed = press % 2 == 0;
        size = WaitForSize(x, window, windowed ? 1280 : 1920, windowed ? 960 : 1080);
        EXPECT_EQ(size.width, windowed ? 1280 : 1920);
        EXPECT_EQ(size.height, windowed ? 960 : 1080);
        Pause(100);
    }
}

}

namespace {

// A launch that fails has closed SDL; the message box opens the window
// again, at the same size, and shows through the same scaling.
TEST(DesktopWindow, TheBoxAfterAFailedLaunchShowsScaledInTheWindowOpenedAgain)
{
    TempFolder temp;
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    std::filesystem::remove(card + "/romrunner.gpe");
    DesktopProgram program(x, card, temp.path, { "--scale", "2" });
    std::string window = program.WaitForList();
    ASSERT_FALSE(window.empty()) << program.Output();
    x.Run("xdotool key a");
    ASSERT_TRUE(program.WaitForOutput("Pause: Unable to launch ./romrunner.gpe"));
    window = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
    window = window.substr(0, window.find('\n'));
    x.Run("xdotool windowfocus --sync " + window);
    Pause(300);
    WindowSize size = SizeOfWindow(x, window);
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    Picture console = SavedScreen(x, program, card, 1);
    ASSERT_EQ(console.width, 320);
    EXPECT_EQ(ScaledMismatches(console, 2, Screenshot(x, window, temp.path + "/box.png"), 0, 0), 0);
    // White text on black: the box, not the list; F12 did not close it.
    EXPECT_EQ(console.At(0, 0), 0u);
}

}
