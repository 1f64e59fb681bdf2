// F11 and Alt+Enter held as a person holds a key, with the X server's key
// repeat on: each hold switches between the window and full screen once,
// and Enter pressed with Alt is never START (the menu would open).
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

// The xdotool command that holds the key for `ms` milliseconds; Alt goes
// down a little before Enter, and up a little after it or, in the holds of
// 20 and 500 ms, a little before it.
std::string Hold(bool altEnter, int ms)
{
    // 0: the quickest press, as xdotool's own "key" makes it.
    if (ms == 0)
        return altEnter ? "xdotool key alt+Return" : "xdotool key F11";
    std::string sleep = " sleep " + std::to_string(ms / 1000.0) + " ";
    if (!altEnter)
        return "xdotool keydown --delay 0 F11" + sleep + "keyup --delay 0 F11";
    std::string press = "xdotool keydown --delay 0 alt sleep 0.03 keydown --delay 0 Return";
    if (ms == 100)
        return press + sleep + "keyup --delay 0 Return sleep 0.03 keyup --delay 0 alt";
    return press + sleep + "keyup --delay 0 alt sleep 0.03 keyup --delay 0 Return";
}

struct Desktop {
    int width, height;
    int windowWidth, windowHeight; // the default window's size there
};

TEST(DesktopSwitch, EachHoldOfF11OrAltEnterSwitchesOnceAndAltEnterIsNoStart)
{
    for (const Desktop& desktop : { Desktop{ 640, 480, 320, 240 }, Desktop{ 800, 600, 640, 480 } }) {
        SCOPED_TRACE(std::to_string(desktop.width) + "x" + std::to_string(desktop.height));
        TempFolder temp;
        XServer x(desktop.width, desktop.height);
        ASSERT_TRUE(x.Running());
        std::string card = temp.path + "/card";
        CopyBundledCard(card);
        DesktopProgram program(x, card, temp.path);
        std::string window = program.WaitForList();
        ASSERT_FALSE(window.empty()) << program.Output();
        x.Run("xset r on");
        Picture list = SavedScreen(x, program, card, 1);
        ASSERT_EQ(list.width, 320);
        int switches = 0;
        int shots = 1;
        for (bool altEnter : { false, true }) {
            for (int ms : { 0, 20, 100, 500 }) {
                SCOPED_TRACE(std::string(altEnter ? "Alt+Enter" : "F11") + " held " + std::to_string(ms) + " ms");
                x.Run(Hold(altEnter, ms));
                switches++;
                bool full = switches % 2 == 1;
                for (double end = Now() + 10; Now() < end && Count(program.Output(), "Switched to ") < switches;)
                    Pause(20);
                // A second switch would come within a few readings of the
                // release, or of the first switch.
                Pause(500);
                std::string out = program.Output();
                EXPECT_EQ(Count(out, "Switched to "), switches) << out;
                EXPECT_EQ(out.substr(out.rfind("Switched to ")), full ? "Switched to full screen\n" : "Switched to the window\n");
                WindowSize size = WaitForSize(x, window, full ? desktop.width : desktop.windowWidth,
                                              full ? desktop.height : desktop.windowHeight);
                EXPECT_EQ(size.width, full ? desktop.width : desktop.windowWidth);
                EXPECT_EQ(size.height, full ? desktop.height : desktop.windowHeight);
                if (altEnter) {
                    // The list as it was: no menu bar opened.
                    Picture now = SavedScreen(x, program, card, ++shots);
                    ASSERT_EQ(now.width, 320);
                    EXPECT_EQ(ScaledMismatches(list, 1, now, 0, 0), 0);
                }
                switches = Count(program.Output(), "Switched to ");
            }
        }
    }
}

}
