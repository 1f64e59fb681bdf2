// Temporaries left by saves that were cut off: removed at the next save of
// their file, and only they; a live save's temporary, a fresh one, a link or
// anything of another name stays.
#include "data/catalogue.h"
#include "data/favorites.h"
#include "data/missing.h"
#include "data/replacefile.h"
#include "data/staletemporaries.h"
#include "gfx/screen.h"
#include "platform/test_platform.h"
#include "support/harness.h"

#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const char FavoritesPath[] = "cfg/gamesifter-favorites.cfg";

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FavoritesTemporaries()
{
    std::vector<std::string> found;
    for (const std::string& name : NamesIn("cfg"))
        if (IsTemporaryNameOf(name.c_str(), "gamesifter-favorites.cfg"))
            found.push_back(name);
    return found;
}

// Last written `seconds` ago (in the future for a negative figure), as a
// file left before a power cut looks at the next start; a link itself.
void Age(const std::string& path, long seconds)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct timeval times[2] = { { now.tv_sec - seconds, 0 }, { now.tv_sec - seconds, 0 } };
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

void Save()
{
    TestSetAutoDismiss(1);
    ConsoleCapture console;
    console.Start();
    SaveFavorites();
    EXPECT_EQ(console.Stop(), "");
}

// A process in the middle of a save of the favorites: its temporary made
// and half written, then waiting to be killed.
pid_t StartSaveThatHangs()
{
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        ReplacementFile output;
        if (!BeginReplacement(output, FavoritesPath))
            _exit(1);
        WriteReplacementText(output, "pacm");
        fflush(output.file);
        if (write(ready[1], "!", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char signal;
    EXPECT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

void Kill(pid_t child)
{
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);
}

class StaleTemporariesTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        ReadCatalogueOf({ "pacman", "galaga" });
        GameCatalogue.entries[0].favorite = 1;
    }
};

TEST_F(StaleTemporariesTest, SaveCutOffByAKillLeavesNothingAfterTheNextSave)
{
    WriteFile(FavoritesPath, "galaga\r\n");
    Kill(StartSaveThatHangs());
    std::vector<std::string> left = FavoritesTemporaries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadFile(FavoritesPath), "galaga\r\n");

    // Right after the kill, the temporary is too fresh to be told from one
    // just made; a minute later it is not.
    Save();
    EXPECT_EQ(FavoritesTemporaries(), left);
    Age("cfg/" + left[0], 61);
    Save();
    EXPECT_TRUE(FavoritesTemporaries().empty());
    // The toggle of pacman, in the file as it was.
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\ngalaga\r\n");
    EXPECT_EQ(NamesIn("cfg"), (std::vector<std::string>{ "gamesifter-drivers.cfg", "gamesifter-favorites.cfg" }));
}

// The trial, smaller: a process saving over and over, killed at
// random moments; the file is always whole, and whatever the kills left
// goes with the next save.
TEST_F(StaleTemporariesTest, KillsAtRandomMomentsLeaveNothingAfterTheNextSave)
{
    WriteFile(FavoritesPath, "pacman\r\n");
    std::mt19937 random(17);
    for (int kill = 0; kill < 20; kill++) {
        pid_t child = fork();
        if (child == 0) {
            for (int i = 0;; i++) {
                GameCatalogue.entries[1].favorite = i & 1;
                SaveFavorites();
            }
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        Kill(child);
        std::string text = ReadFile(FavoritesPath);
        EXPECT_TRUE(text == "pacman\r\n" || text == "pacman\r\ngalaga\r\n") << text;
    }
    for (const std::string& name : FavoritesTemporaries())
        Age("cfg/" + name, 3600);
    // This process toggles galaga off: the file, as the kills left it,
    // changes by that alone.
    GameCatalogue.entries[1].favorite = 1;
    Save();
    GameCatalogue.entries[1].favorite = 0;
    Save();
    EXPECT_TRUE(FavoritesTemporaries().empty());
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\n");
}

TEST_F(StaleTemporariesTest, TemporaryOfASaveStillRunningStays)
{
    pid_t child = StartSaveThatHangs();
    std::vector<std::string> live = FavoritesTemporaries();
    ASSERT_EQ(live.size(), 1u);
    // However old it looks: a second selector may be slow in its rescan.
    Age("cfg/" + live[0], 3600);
    Save();
    EXPECT_EQ(FavoritesTemporaries(), live);
    EXPECT_EQ(ReadFile("cfg/" + live[0]), "pacm");
    Kill(child);
    Save();
    EXPECT_TRUE(FavoritesTemporaries().empty());
}

struct LeftoverCase {
    const char* name;
    long age;
    bool removed;
};

const LeftoverCase LeftoverCases[] = {
    { "gamesifter-favorites.cfg.gamesifter-tmp-aZ09Qx", 3600, true },
    // A clock set back at a reboot makes the leftover newer than now.
    { "gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE9", -3600, true },
    { "gamesifter-favorites.cfg.gamesifter-tmp-Fresh1", 0, false },
    { "gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE", 3600, false },
    { "gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE90", 3600, false },
    { "gamesifter-favorites.cfg.gamesifter-tmp-Ab-dE9", 3600, false },
    { "gamesifter-favorites.cfg.gamesifter-tmpxAb3dE9", 3600, false },
    { "gamesifter-favorites.cfggamesifter-tmp-Ab3dE9", 3600, false },
    // A user's own backups, of any six letters or digits too, a day old.
    { "gamesifter-favorites.cfg.backup", 86400, false },
    { "gamesifter-favorites.cfg.bak001", 86400, false },
    { "gamesifter-favorites.cfg.before", 86400, false },
    { "gamesifter-favorites.cfg.2027v1", 86400, false },
    { "gamesifter-favorites.cfg.tmp", 3600, false },
    { "Gamesifter-favorites.cfg.gamesifter-tmp-Ab3dE9", 3600, false },
    { "xgamesifter-favorites.cfg.gamesifter-tmp-Ab3dE9", 3600, false },
    { "gamesifter-drivers.cfg.gamesifter-tmp-Ab3dE9", 3600, false },
    // The missing list's own go with its own rescan, not with this save.
    { "gamesifter-missing.cfg.gamesifter-tmp-Ab3dE9", 3600, false },
};

TEST_F(StaleTemporariesTest, OnlyOldUnheldFilesOfTheTemporaryNameGo)
{
    for (const LeftoverCase& leftover : LeftoverCases) {
        WriteFile(std::string("cfg/") + leftover.name, "x");
        Age(std::string("cfg/") + leftover.name, leftover.age);
    }
    Save();
    for (const LeftoverCase& leftover : LeftoverCases)
        EXPECT_EQ(FileExists(std::string("cfg/") + leftover.name), !leftover.removed) << leftover.name;
}

// Nothing but regular files: a link of the name stays, and so does what
// it points to outside the folder; a folder of the name stays too.
TEST_F(StaleTemporariesTest, LinksAndFoldersOfTheNameStay)
{
    WriteFile("outside.cfg", "keep");
    Age("outside.cfg", 3600);
    std::filesystem::create_symlink("../outside.cfg", "cfg/gamesifter-favorites.cfg.gamesifter-tmp-Link01");
    Age("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Link01", 3600);
    std::filesystem::create_symlink("../gone.cfg", "cfg/gamesifter-favorites.cfg.gamesifter-tmp-Link02");
    std::filesystem::create_directory("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Fold01");
    Age("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Fold01", 3600);
    Save();
    EXPECT_TRUE(std::filesystem::is_symlink("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Link01"));
    EXPECT_TRUE(std::filesystem::is_symlink("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Link02"));
    EXPECT_EQ(ReadFile("outside.cfg"), "keep");
    EXPECT_TRUE(std::filesystem::is_directory("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Fold01"));
}

// A linked favorites file is replaced beside its target, and that is
// where its leftovers are.
TEST_F(StaleTemporariesTest, LeftoversOfALinkedFileAreBesideItsTarget)
{
    std::filesystem::create_directories("shared");
    WriteFile("shared/favorites.cfg", "galaga\r\n");
    std::filesystem::create_symlink("../shared/favorites.cfg", FavoritesPath);
    WriteFile("shared/favorites.cfg.gamesifter-tmp-Old001", "x");
    Age("shared/favorites.cfg.gamesifter-tmp-Old001", 3600);
    Save();
    EXPECT_EQ(NamesIn("shared"), std::vector<std::string>{ "favorites.cfg" });
    EXPECT_EQ(ReadFile("shared/favorites.cfg"), "pacman\r\ngalaga\r\n");
}

TEST_F(StaleTemporariesTest, RescanRemovesTheMissingListsLeftovers)
{
    WriteFile("cfg/gamesifter-missing.cfg.gamesifter-tmp-Old001", "x");
    Age("cfg/gamesifter-missing.cfg.gamesifter-tmp-Old001", 3600);
    WriteFile("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Old001", "x");
    Age("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Old001", 3600);
    InitVideo();
    ConsoleCapture console;
    console.Start();
    RescanMissing();
    console.Stop();
    EXPECT_FALSE(FileExists("cfg/gamesifter-missing.cfg.gamesifter-tmp-Old001"));
    EXPECT_TRUE(FileExists("cfg/gamesifter-favorites.cfg.gamesifter-tmp-Old001"));
    EXPECT_EQ(ReadFile("cfg/gamesifter-missing.cfg").size(), 32u);
}

}
