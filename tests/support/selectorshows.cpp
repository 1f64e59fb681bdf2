#include "selectorshows.h"

#include "harness.h"

#include <regex>

namespace {

const char StandIn[] = "#!/bin/sh\necho \"started: $4 $5\"\n";

// Down, then B; L and R together leave an empty list.
std::string DownThenStart()
{
    // Each entry is a time in ms, a button, and 1 for press or 0 for release.
    return "400:4:1,450:4:0,900:13:1,950:13:0,1400:10:1,1400:11:1,1500:10:0,1500:11:0";
}

// The row and game in the stand-in's line.
bool Started(const std::string& out, int& row, std::string& game)
{
    // The row is the state's third field: `started: 0,2,4,"",0,0,0,0 astromin` gives row 4 and
    // astromin. Group 1 only anchors the line start.
    static const std::regex Line("(^|\n)started: -?[0-9]+,-?[0-9]+,(-?[0-9]+),\"[^\"]*\",[-0-9,]* ([^\n]*)\n");
    std::smatch m;
    if (!std::regex_search(out, m, Line))
        return false;
    row = std::stoi(m[2]);
    game = m[3];
    return true;
}

int CountOf(const RunResult& run)
{
    int row = -1;
    std::string game;
    if (Started(run.out, row, game))
        return row + 1;
    // An empty list counts only with a clean exit and this message, so a crash or a killed run is
    // not taken for 0.
    if (run.status == 0 && run.out.find("Exiting without launching a program") != std::string::npos)
        return 0;
    return -1;
}

}

void InstallSelectorWithStandIn(const std::string& card)
{
    InstallProgram(card + "/gamesifter");
    for (const char* name : { "/romrunner.gpe", "/romrunner-fast.gpe" }) {
        std::string path = card + name;
        std::filesystem::remove(path);
        WriteFile(path, StandIn);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

std::vector<int> SelectorCounts(const std::string& card, const std::vector<FilterRun>& runs)
{
    // A few at a time: each is a process of its own.
    const size_t AtOnce = 6;
    std::vector<int> counts(runs.size(), -1);
    for (size_t first = 0; first < runs.size(); first += AtOnce) {
        std::vector<RunningBinary> running;
        for (size_t i = first; i < runs.size() && i < first + AtOnce; i++) {
            const FilterRun& run = runs[i];
            // Driver location 0, optimized drivers off, missing games as asked.
            std::string state = std::to_string(run.group) + "," + std::to_string(run.filter) + ",999999,\"\",0,0,0," +
                                std::to_string(run.filterMissing);
            running.push_back(StartBinary(card + "/gamesifter", { "-state", state },
                                          { { "GAMESIFTER_TEST_BUTTONS", DownThenStart() } }));
        }
        // The whole batch is finished before the next starts, and first + i keeps the counts in
        // the order of `runs`. A run still going after 120 seconds is killed.
        for (size_t i = 0; i < running.size(); i++)
            counts[first + i] = CountOf(FinishBinary(running[i], 120));
    }
    return counts;
}

std::string GameStartedFromRow(const std::string& card, int row)
{
    std::string buttons;
    for (int i = 0; i < row; i++)
        buttons += std::to_string(400 + 100 * i) + ":4:1," + std::to_string(450 + 100 * i) + ":4:0,";
    // B comes 400 ms after the slot following the last press down: for row 2 the presses are at
    // 400 and 500, B at 1000, L and R at 1500.
    int at = 400 + 100 * row + 400;
    buttons += std::to_string(at) + ":13:1," + std::to_string(at + 50) + ":13:0," + std::to_string(at + 500) +
               ":10:1," + std::to_string(at + 500) + ":11:1";
    RunResult run = RunBinary(card + "/gamesifter", {}, { { "GAMESIFTER_TEST_BUTTONS", buttons } });
    int shownRow = -1;
    std::string game;
    return Started(run.out, shownRow, game) ? game : "";
}
