// The "Reading Config" stage on a small card: catalogue, favorites, main
// file and missing list in that order, and the built-in driver location.
#include "support/harness.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "platform/test_platform.h"

#include <cstring>

namespace {

// Runs ReadConfig on a small set of files and checks both what it writes to the console and what
// it leaves in the global catalogue, settings and missing list. SetUp lays down a catalogue of two
// games and a favorites list, and each test adds its own main file, puts a folder in its place or
// leaves it out. Read then runs the stage with the console captured. Files must be written before
// Read, since the globals hold only what that call found.
class ReadConfigTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        TestSetAutoDismiss(1);
        WriteFile("cfg/gamesifter-drivers.cfg",
                  "\"Pac-Man\",pacman,1980,Namco,,Maze,Arcade\n"
                  "\"Galaga\",galaga,1981,Namco,,Shooter,Arcade\n");
        WriteFile("cfg/gamesifter-favorites.cfg", "galaga\n");
    }

    // The capture is stopped after CatchExit returns, so the text is kept even if ReadConfig tries
    // to exit. The tests expect -1, meaning it came back by itself.
    int Read()
    {
        console.Start();
        int status = CatchExit([] { ReadConfig(); });
        out = console.Stop();
        return status;
    }

    ConsoleCapture console;
    std::string out;
};

TEST_F(ReadConfigTest, LoadsCatalogueFavoritesMainFileThenMissingList)
{
    WriteFile("cfg/gamesifter.cfg", "Filter-Missing-Games YES\n"
                                    "Filter-Group All {\n \"Everything\" ALL REGEXP \".*\"\n}\n");
    // Only pacman gets a ROM, so galaga is the one game the missing list can hold.
    WriteFile("roms/pacman.zip", "rom");
    ASSERT_EQ(Read(), -1);
    EXPECT_EQ(out, "Reading drivers\n"
                   "Done reading 2 drivers - \n"
                   "Parsing Favorites\n"
                   "  galaga\n"
                   "done parsing favorites\n"
                   "Config : Filter-Missing-Games\n"
                   "Config : Filter-Group\n"
                   "Group All groups 1\n"
                   "\n"
                   "Searching for ./roms/galaga (no)\n");
    EXPECT_EQ(GameCatalogue.count, 2);
    EXPECT_EQ(GameCatalogue.entries[1].favorite, 1);
    EXPECT_EQ(ConfigSettings.GroupCount, 1);
    // The list was made after the main file switched the setting on.
    EXPECT_EQ(MissingList.count, 1);
    EXPECT_EQ(IsMissing("galaga"), 1);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 1);
    EXPECT_STREQ(ConfigSettings.DriverLocations[0].name, "standard");
}

TEST_F(ReadConfigTest, MissingMainFileIsReportedAndTheBuiltInLocationAdded)
{
    ASSERT_EQ(Read(), -1);
    EXPECT_NE(out.find("done parsing favorites\nPause: ./cfg/gamesifter.cfg not found\n"), std::string::npos) << out;
    EXPECT_EQ(ConfigSettings.GroupCount, 0);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 1);
    DriverLocation builtIn;
    // The comparison below covers the whole record, bytes after each NUL included, so the expected
    // one must start zeroed.
    memset(&builtIn, 0, sizeof builtIn);
    strcpy(builtIn.name, "standard");
    strcpy(builtIn.path, "./romrunner.gpe");
    EXPECT_EQ(memcmp(&ConfigSettings.DriverLocations[0], &builtIn, sizeof builtIn), 0);
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 0);
}

TEST_F(ReadConfigTest, FolderInPlaceOfTheMainFileIsNotFound)
{
    // Something by that name exists, so a bare existence check would not be enough here.
    std::filesystem::create_directories("cfg/gamesifter.cfg");
    ASSERT_EQ(Read(), -1);
    EXPECT_NE(out.find("Pause: ./cfg/gamesifter.cfg not found\n"), std::string::npos) << out;
    EXPECT_EQ(ConfigSettings.DriverLocationCount, 1);
}

TEST_F(ReadConfigTest, StandardAsDefaultWithoutABlockIsReportedThenBuiltIn)
{
    WriteFile("cfg/gamesifter.cfg", "Default-Driver-Location standard\n");
    ASSERT_EQ(Read(), -1);
    EXPECT_NE(out.find("Config : Default-Driver-Location\nPause: Unable to set driver location standard\n"),
              std::string::npos)
        << out;
    // The default is looked up before the built-in location is added, hence the message although
    // "standard" exists in the end.
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 1);
    EXPECT_STREQ(ConfigSettings.DriverLocations[0].path, "./romrunner.gpe");
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 0);
}

TEST_F(ReadConfigTest, LocationsOfTheFileLeaveOutTheBuiltInOne)
{
    WriteFile("cfg/gamesifter.cfg", "Driver-Locations {\n fast \"./fast.gpe\"\n}");
    ASSERT_EQ(Read(), -1);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 1);
    EXPECT_STREQ(ConfigSettings.DriverLocations[0].name, "fast");
}

TEST_F(ReadConfigTest, GroupsOfAnEarlierReadAreReleasedFirst)
{
    WriteFile("cfg/gamesifter.cfg", "Filter-Group A {\n a GAME EQUALS x\n}\nFilter-Group B {}\n");
    ASSERT_EQ(Read(), -1);
    ASSERT_EQ(ConfigSettings.GroupCount, 2);
    // Nothing is reset between the two reads. If the second one only appended its groups, the
    // count would be 4.
    ASSERT_EQ(Read(), -1);
    ASSERT_EQ(ConfigSettings.GroupCount, 2);
    EXPECT_STREQ(ConfigSettings.Groups[1].name, "B");
}

TEST_F(ReadConfigTest, TextEndsAtTheFirstNulOfTheFile)
{
    // The length is given because the constructor would otherwise stop at the NUL itself: 14
    // characters, the NUL and 15 more make 30.
    WriteFile("cfg/gamesifter.cfg", std::string("Repeat-Rate 5\n\0Repeat-Delay 9\n", 30));
    ASSERT_EQ(Read(), -1);
    EXPECT_EQ(ConfigSettings.RepeatRate, 5);
    EXPECT_EQ(ConfigSettings.RepeatDelay, 0);
}

}
