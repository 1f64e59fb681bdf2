// A program started with its standard streams closed (a launcher that
// closes them, `gamesifter >&-`): the files it opens must not take their
// numbers, or its console lines go into them and onto the card.
#include "support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A toggle of the first game's favorite (START, left to the menu, up, B),
// a rescan of the missing games (START, left, up twice, B, START), then L
// with R to leave.
const char ToggleThenRescan[] = "100:8:1,150:8:0,300:2:1,350:2:0,500:0:1,550:0:0,700:13:1,750:13:0,"
                                "1000:8:1,1050:8:0,1200:2:1,1250:2:0,1400:0:1,1450:0:0,1500:0:1,1550:0:0,"
                                "1700:13:1,1750:13:0,2200:8:1,2250:8:0,3000:10:1,3000:11:1";

class ClosedStreams : public BundledCardTest {};

TEST_F(ClosedStreams, TheCardFilesGetNoConsoleLines)
{
    const std::string favorites = card + "/cfg/gamesifter-favorites.cfg";
    const std::string missing = card + "/cfg/gamesifter-missing.cfg";
    const std::string favoritesBefore = ReadFile(favorites);
    const std::string missingBefore = ReadFile(missing);
    const std::map<std::string, std::string> env = { { "GAMESIFTER_TEST_BUTTONS", ToggleThenRescan },
                                                     { "GAMESIFTER_TEST_DISMISS", "1" } };

    // What the files hold after the same run with the streams open.
    RunResult open = RunBinary(program, {}, env);
    ASSERT_EQ(open.status, 0) << open.out << open.err;
    const std::string favoritesAfter = ReadFile(favorites);
    const std::string missingAfter = ReadFile(missing);
    ASSERT_NE(favoritesAfter, favoritesBefore) << open.out;
    ASSERT_NE(open.out.find("Searching for"), std::string::npos) << open.out;

    // A script, which the harness runs as it is; a cross build's program
    // runs under its emulator here too.
    const std::string starter = dir + "/start-closed";
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    for (const char* closing : { ">&-", ">&- 2>&-", "<&- >&- 2>&-" }) {
        SCOPED_TRACE(closing);
        WriteFile(favorites, favoritesBefore);
        WriteFile(missing, missingBefore);
        WriteFile(starter, std::string("#!/bin/sh\nexec \"$@\" ") + closing + "\n");
        std::filesystem::permissions(starter, std::filesystem::perms::owner_all);
        std::vector<std::string> args;
        if (emulator != nullptr && *emulator)
            args.push_back(emulator);
        args.push_back(program);
        RunResult closed = RunBinary(starter, args, env);
        EXPECT_EQ(closed.status, 0) << closed.err;
        EXPECT_EQ(ReadFile(favorites), favoritesAfter);
        EXPECT_EQ(ReadFile(missing), missingAfter);
    }
}

}
