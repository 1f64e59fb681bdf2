// The missing-games rescan draws a frame per game; the window is sent at
// most the display's 60 frames a second, always the last, so that a
// rescan takes as long in a large window as in a small one.
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

const int GameCount = 2000;

// Seconds from "Reading Config" to the list's first frame, on a card of
// 2000 games without a missing-games list and with Filter-Missing-Games
// on, so that start-up rescans them all (every tenth has a rom); then the
// window at rest is checked against the screen the program saves.
double StartUpRescan(int scale)
{
    TempFolder temp;
    XServer x(1920, 1080);
    EXPECT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCardWithGames(card, GameCount);
    std::string config = ReadText(card + "/cfg/gamesifter.cfg");
    size_t at = config.find("Filter-Missing-Games NO");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return -1;
    WriteText(card + "/cfg/gamesifter.cfg", config.replace(at, 23, "Filter-Missing-Games YES"));
    std::filesystem::remove(card + "/cfg/gamesifter-missing.cfg");
    for (int i = 0; i < GameCount; i += 10)
        WriteText(card + "/roms/g" + (i < 100 ? std::string(i < 10 ? "00" : "0") : "") + std::to_string(i) + ".zip", "");

    DesktopProgram program(x, card, temp.path, { "--scale", std::to_string(scale) });
    EXPECT_TRUE(program.WaitForOutput("Reading Config", 30)) << program.Output();
    double start = Now();
    EXPECT_TRUE(program.WaitForOutput("Starting Game Selector", 120)) << program.Output();
    double seconds = Now() - start;
    EXPECT_NE(program.Output().find("Searching for ./roms/g1999 (no)"), std::string::npos);
    EXPECT_EQ(program.Output().find("Searching for ./roms/g1990 "), std::string::npos);

    std::string window = program.WaitForList();
    EXPECT_FALSE(window.empty()) << program.Output();
    if (window.empty())
        return seconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Picture console = SavedScreen(x, program, card, 1);
    EXPECT_EQ(console.width, 320);
    Picture shot = Screenshot(x, window, temp.path + "/window.png");
    EXPECT_EQ(ScaledMismatches(console, scale, shot, 0, 0), 0);
    return seconds;
}

TEST(DesktopRescan, TakesAsLongAtScale4AsAtScale1)
{
    double small = StartUpRescan(1);
    double large = StartUpRescan(4);
    printf("a start-up rescan of %d games: %.2f s at scale 1, %.2f s at scale 4\n", GameCount, small, large);
    // Room for a busy machine; sending every frame took ten times longer.
    EXPECT_LT(large, 2 * small + 1);
}

}
