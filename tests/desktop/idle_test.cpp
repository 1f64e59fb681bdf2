// The desktop program waiting on the list, or with a button held, takes a
// few percent of one core, measured from the processor time the kernel
// counts for it.
#include "xdesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

TEST(DesktopIdle, WaitingTenSecondsOnTheListTakesUnderATenthOfACore)
{
    TempFolder temp;
    XServer x(1920, 1080);
    ASSERT_TRUE(x.Running());
    CopyBundledCard(temp.path + "/card");
    DesktopProgram program(x, temp.path + "/card", temp.path);
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    double startWall = Now();
    double startProcessor = ProcessorSeconds(program.pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double share = (ProcessorSeconds(program.pid) - startProcessor) / (Now() - startWall);
    printf("idle on the list: %.1f %% of one core\n", share * 100);
    EXPECT_LT(share, 0.10);
}

// SELECT is taken as held and repeated, to no effect on the list; Down
// moves a row at every repeat, each a new frame of 1280x960 for the window
// (5 to 10 % of a core of its own). Both wait between repeats instead of
// reading the keys without rest, which took a whole core.
TEST(DesktopIdle, HoldingSelectOrDownFourSecondsTakesAFewPercentOfACore)
{
    struct Held {
        const char* key;
        double most;
    };
    for (const Held held : { Held{ "space", 0.10 }, Held{ "Down", 0.25 } }) {
        const char* key = held.key;
        SCOPED_TRACE(key);
        TempFolder temp;
        XServer x(1920, 1080);
        ASSERT_TRUE(x.Running());
        CopyBundledCardWithGames(temp.path + "/card", 300);
        DesktopProgram program(x, temp.path + "/card", temp.path);
        std::string window = program.WaitForList();
        ASSERT_FALSE(window.empty()) << program.Output();
        x.Run("xset r on");
        double startWall = Now();
        double startProcessor = ProcessorSeconds(program.pid);
        x.Run(std::string("xdotool keydown --delay 0 ") + key + " sleep 4 keyup --delay 0 " + key);
        double share = (ProcessorSeconds(program.pid) - startProcessor) / (Now() - startWall);
        printf("%s held 4 s: %.1f %% of one core\n", key, share * 100);
        EXPECT_LT(share, held.most);
        // The window is sent only the rows that changed: it shows the
        // last frame all the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Picture console = SavedScreen(x, program, temp.path + "/card", 1);
        ASSERT_EQ(console.width, 320);
        EXPECT_EQ(ScaledMismatches(console, 4, Screenshot(x, window, temp.path + "/window.png"), 0, 0), 0);
    }
}

}
