// Favorites saved as changes: two selectors on one card keep each other's
// toggles, a long short name goes back as it was, and only a regular file
// is ever replaced.
#include "data/catalogue.h"
#include "data/favorites.h"
#include "data/missing.h"
#include "gfx/screen.h"
#include "platform/test_platform.h"
#include "support/harness.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char FavoritesPath[] = "cfg/gamesifter-favorites.cfg";

std::vector<std::string> GameNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; i++)
        names.push_back("g" + std::to_string(i));
    return names;
}

// A selector's start: the catalogue, then the favorites file as it is. The
// catalogue is read from memory: two processes writing its file would
// race.
void Start(const std::vector<std::string>& games)
{
    std::string drivers;
    for (const std::string& name : games)
        drivers += "Title," + name + ",1990,maker,,genre,category\n";
    ConsoleCapture console;
    console.Start();
    ReadDriversText(drivers.c_str());
    ConfigFavorites favorites("./cfg/gamesifter-favorites.cfg");
    favorites.ParseText();
    console.Stop();
}

// A toggle from the menu: the flag flips, the file is saved.
std::string Toggle(int game)
{
    TestSetAutoDismiss(1);
    GameCatalogue.entries[game].favorite = !GameCatalogue.entries[game].favorite;
    ConsoleCapture console;
    console.Start();
    SaveFavorites();
    return console.Stop();
}

std::string Listed(const std::vector<int>& games)
{
    std::string text;
    for (int game : games)
        text += "g" + std::to_string(game) + "\r\n";
    return text;
}

int WaitFor(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FavoritesSharing : public CardTest {};

// Selector A toggles g0..g4 on, B g5..g9, one after the other, each
// started before the other's first toggle; then each toggles its first
// off again. A name of no game, there before both, stays.
TEST_F(FavoritesSharing, TwoSelectorsTakingTurnsKeepEveryToggle)
{
    const std::vector<std::string> games = GameNames(10);
    WriteFile(FavoritesPath, "gone\r\n");
    int toB[2], toA[2];
    ASSERT_EQ(pipe(toB), 0);
    ASSERT_EQ(pipe(toA), 0);
    fflush(nullptr);
    pid_t b = fork();
    if (b == 0) {
        Start(games);
        char turn;
        for (int game : {5, 6, 7, 8, 9, 5}) {
            if (read(toB[0], &turn, 1) != 1)
                _exit(2);
            bool saved = Toggle(game).empty();
            if (write(toA[1], "!", 1) != 1 || !saved)
                _exit(3);
        }
        _exit(0);
    }
    Start(games);
    char turn;
    for (int game : {0, 1, 2, 3, 4, 0}) {
        EXPECT_EQ(Toggle(game), "") << game;
        ASSERT_EQ(write(toB[1], "!", 1), 1);
        ASSERT_EQ(read(toA[0], &turn, 1), 1);
    }
    EXPECT_EQ(WaitFor(b), 0);
    EXPECT_EQ(ReadFile(FavoritesPath), Listed({1, 2, 3, 4, 6, 7, 8, 9}) + "gone\r\n");
}

// Two selectors saving as fast as they can at the same time: the folder's
// lock makes each save read what the other wrote.
TEST_F(FavoritesSharing, TwoSelectorsSavingAtOnceKeepEveryToggle)
{
    const std::vector<std::string> games = GameNames(60);
    WriteFile(FavoritesPath, "");
    fflush(nullptr);
    std::vector<pid_t> selectors;
    for (int first : {0, 30}) {
        pid_t child = fork();
        if (child == 0) {
            Start(games);
            for (int game = first; game < first + 30; game++) {
                if (!Toggle(game).empty())
                    _exit(3);
            }
            _exit(0);
        }
        selectors.push_back(child);
    }
    for (pid_t child : selectors)
        EXPECT_EQ(WaitFor(child), 0);
    std::vector<int> all;
    for (int game = 0; game < 60; game++)
        all.push_back(game);
    EXPECT_EQ(ReadFile(FavoritesPath), Listed(all));
}

// Start-up reads 14 characters of a line, so it never marks a game of a
// longer name; a toggle on writes the name whole, and however often that
// happens the file holds it once, whole.
TEST_F(FavoritesSharing, LongShortNameIsKeptOnceAndWhole)
{
    const std::vector<std::string> games = {"pacman", "abcdefghijklmnop"};
    WriteFile(FavoritesPath, "");
    for (int start = 0; start < 3; start++) {
        Start(games);
        EXPECT_EQ(GameCatalogue.entries[1].favorite, 0) << start;
        EXPECT_EQ(Toggle(1), "") << start;
        EXPECT_EQ(ReadFile(FavoritesPath), "abcdefghijklmnop\r\n") << start;
    }
    // Another toggle in the same run keeps it; a toggle off removes it.
    EXPECT_EQ(Toggle(0), "");
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\nabcdefghijklmnop\r\n");
    EXPECT_EQ(Toggle(1), "");
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\n");
}

// A hard link is not followed: the name gets the new file, the other name
// keeps the old one (a symbolic link shares the file; see the favorites
// tests).
TEST_F(FavoritesSharing, HardLinkedFileKeepsItsOldContentUnderTheOtherName)
{
    WriteFile(FavoritesPath, "g1\r\n");
    ASSERT_EQ(link(FavoritesPath, "other-name.cfg"), 0);
    Start(GameNames(3));
    EXPECT_EQ(Toggle(0), "");
    EXPECT_EQ(ReadFile(FavoritesPath), "g0\r\ng1\r\n");
    EXPECT_EQ(ReadFile("other-name.cfg"), "g1\r\n");
}

// Both saves through a link to `target`, which is no regular file: each
// refuses with its box, and the link, the target and both folders stay as
// they were.
void ExpectLinkRefused(const std::string& target, const std::function<bool()>& still)
{
    ReadCatalogueOf({"pacman"});
    InitVideo();
    TestSetAutoDismiss(1);
    for (const char* file : {"cfg/gamesifter-favorites.cfg", "cfg/gamesifter-missing.cfg"}) {
        std::filesystem::create_symlink("../" + target, file);
        bool favorites = std::string(file).find("favorites") != std::string::npos;
        ConsoleCapture console;
        console.Start();
        if (favorites) {
            GameCatalogue.entries[0].favorite = 1;
            SaveFavorites();
        } else {
            RescanMissing();
        }
        std::string shown = console.Stop();
        EXPECT_NE(shown.find(favorites ? "Pause: Unable to write favorites file\n"
                                       : "Pause: Unable to open gamesifter-missing.cfg for writing\n"),
                  std::string::npos)
            << target << ", " << file << ": " << shown;
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << target << ", " << file;
        EXPECT_TRUE(still()) << target << ", " << file;
        std::filesystem::remove(file);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("elsewhere"), {}), 1) << target;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("cfg"), {}), 1) << target;
    }
}

// A rename would put a file in the place of a device made like /dev/null.
TEST_F(FavoritesSharing, LinkToADeviceIsLeftAlone)
{
    std::filesystem::create_directories("elsewhere");
    if (mknod("elsewhere/null", S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here (not root, or a container that forbids it)";
    ExpectLinkRefused("elsewhere/null", [] { return std::filesystem::is_character_file("elsewhere/null"); });
}

TEST_F(FavoritesSharing, LinkToAFifoOrAFolderIsLeftAlone)
{
    std::filesystem::create_directories("elsewhere");
    ASSERT_EQ(mkfifo("elsewhere/fifo", 0666), 0);
    ExpectLinkRefused("elsewhere/fifo", [] { return std::filesystem::is_fifo("elsewhere/fifo"); });
    std::filesystem::remove("elsewhere/fifo");
    std::filesystem::create_directory("elsewhere/folder");
    ExpectLinkRefused("elsewhere/folder", [] { return std::filesystem::is_directory("elsewhere/folder"); });
}

}
