// Holding Down in the desktop program with the X server's own key repeat
// on: the cursor moves as Repeat-Delay and Repeat-Rate give, and goes on
// moving for as long as the key is held. The row it reached is read from
// the state the selector passes to the emulator when A starts the game.
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

namespace {

const int GameCount = 300;

int Setting(const std::string& config, const std::string& keyword)
{
    std::smatch m;
    if (!std::regex_search(config, m, std::regex(keyword + " *= *([0-9]+)")))
        return -1;
    return std::stoi(m[1]);
}

// Rows a hold of `hold` ms moves: the press, then a repeat in the first
// reading more than `delay` ms after it (at the millisecond clock's
// resolution, delay + 1) and one every rate + 1 ms after that.
int ExpectedRows(int hold, int delay, int rate)
{
    int repeats = hold > delay ? (hold - delay - 1) / (rate + 1) + 1 : 0;
    return std::min(1 + repeats, GameCount - 1);
}

// The bundled card with 300 games and a stand-in emulator that writes down
// its command line; returns the card's configuration.
std::string MakeLongCard(const std::string& card)
{
    CopyBundledCardWithGames(card, GameCount);
    InstallRecordingEmulator(card);
    return ReadText(card + "/cfg/gamesifter.cfg");
}

// Time the process has spent ready to run but kept off the processor, in
// ms (/proc/PID/schedstat, its second figure, in ns).
double WaitingMs(pid_t pid)
{
    std::istringstream figures(ReadText("/proc/" + std::to_string(pid) + "/schedstat"));
    unsigned long long running = 0, waiting = 0;
    figures >> running >> waiting;
    return waiting / 1e6;
}

struct Hold {
    int rows = -1;
    double waitedMs = 0;   // the program, kept waiting while the key was held
    double longestMs = 0;  // the hold from before its press to after its release
};

Hold HeldRows(double seconds)
{
    Hold result;
    TempFolder temp;
    XServer x(1280, 1024);
    EXPECT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    MakeLongCard(card);
    DesktopProgram program(x, card, temp.path);
    std::string window = program.WaitForList();
    EXPECT_FALSE(window.empty()) << program.Output();
    if (window.empty())
        return result;
    // The server's repeat: on, as Xvfb starts, and said again where xset is.
    x.Run("xset r on");
    char hold[128];
    snprintf(hold, sizeof hold, "xdotool keydown --delay 0 Down sleep %.3f keyup --delay 0 Down", seconds);
    double waited = WaitingMs(program.pid);
    double start = Now();
    x.Run(hold);
    result.longestMs = (Now() - start) * 1000;
    result.waitedMs = WaitingMs(program.pid) - waited;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.Run("xdotool key a");
    std::string launched = LaunchedWith(card);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(launched, m, std::regex("-state [0-9]+,[0-9]+,([0-9]+),")))
        << "the emulator got: " << launched << "\n" << program.Output();
    result.rows = m.empty() ? -1 : std::stoi(m[1]);
    return result;
}

class DesktopHold : public ::testing::TestWithParam<double> {};

TEST_P(DesktopHold, MovesTheRowsTheRepeatDelayAndRateGive)
{
    TempFolder temp;
    std::string config = MakeLongCard(temp.path + "/card");
    int delay = Setting(config, "Repeat-Delay");
    int rate = Setting(config, "Repeat-Rate");
    ASSERT_GT(delay, 0);
    ASSERT_GT(rate, 0);
    int expected = ExpectedRows((int)(GetParam() * 1000), delay, rate);
    // GAMESIFTER_HOLD_RUNS: how many holds in a row (the bench runs ten).
    const char* runs = getenv("GAMESIFTER_HOLD_RUNS");
    int count = runs ? atoi(runs) : 1;
    for (int run = 0; run < count; run++) {
        Hold hold = HeldRows(GetParam());
        // A row either way for where the hold's ends fall between readings,
        // as asked. Each repeat is timed from the one before, so the time
        // the program was kept off a busy processor can make all later
        // repeats later: each whole repeat interval of it allows a row
        // less. The key was held no longer than the command that held it
        // ran. On a machine with a core to spare both add nothing.
        int lowest = expected - 1 - (int)floor(hold.waitedMs / (rate + 1));
        int highest = ExpectedRows((int)ceil(hold.longestMs), delay, rate) + 1;
        printf("hold of %.1f s: %d rows (expected %d; %.0f ms kept waiting, held %.0f ms at most: %d to %d)\n",
               GetParam(), hold.rows, expected, hold.waitedMs, hold.longestMs, lowest, highest);
        EXPECT_GE(hold.rows, lowest) << "run " << run + 1;
        EXPECT_LE(hold.rows, highest) << "run " << run + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, DesktopHold, ::testing::Values(1.0, 2.0, 5.0));

}
