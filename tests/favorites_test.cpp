// Favorites: marking games from ./cfg/gamesifter-favorites.cfg and writing
// the file back, which must never cost the old copy when the write fails.
#include "data/favorites.h"

#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/nameindex.h"
#include "platform/test_platform.h"
#include "support/harness.h"
#include "support/plainuser.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char FavoritesPath[] = "cfg/gamesifter-favorites.cfg";
// The name the temporary file once had, fixed.
const char TemporaryPath[] = "cfg/gamesifter-favorites.cfg.tmp";

// What is in cfg/ besides the favorites and the catalogue: a failed save
// leaves nothing.
std::vector<std::string> OtherFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("cfg"))
        if (entry.path().filename() != "gamesifter-favorites.cfg" && entry.path().filename() != "gamesifter-drivers.cfg")
            names.push_back(entry.path().filename().string());
    return names;
}

class FavoritesTest : public CardTest {
protected:
    // Reads the favorites file as start-up does; returns the console.
    std::string Parse()
    {
        ConsoleCapture console;
        console.Start();
        {
            ConfigFavorites favorites("./cfg/gamesifter-favorites.cfg");
            favorites.ParseText();
        }
        return console.Stop();
    }
    std::vector<int> Marked()
    {
        std::vector<int> marked;
        for (int i = 0; i < GameCatalogue.count; i++)
            if (GameCatalogue.entries[i].favorite)
                marked.push_back(i);
        return marked;
    }
};

TEST_F(FavoritesTest, LinesMarkTheGamesTheyName)
{
    struct Row {
        const char* file;
        std::vector<int> marked;
    } rows[] = {
        { "PACMAN\n", { 0 } },
        { "PacMan\r\ngalaga\r\n", { 0, 1 } },
        { "  \tgalaga\n", { 1 } },
        { "galaga \n", {} },
        { "# pacman\n   #galaga\n", {} },
        { "a#b\n", { 3 } },
        { "nosuchgame\n", {} },
        { "dup\ndup\n", { 4 } },
        // Cut to 14 characters: matches the 14-character name only.
        { "abcdefghijklmnop\n", { 5 } },
        { "abcdefghijklmn\n", { 5 } },
        { "", {} },
    };
    for (const Row& row : rows) {
        ReadCatalogueOf({ "pacman", "galaga", "abcdefghijklmnop", "a#b", "dup", "abcdefghijklmn", "dup" });
        WriteFile(FavoritesPath, row.file);
        Parse();
        EXPECT_EQ(Marked(), row.marked) << row.file;
    }
}

// The one pass over the catalogue marks what a walk per name marks: the
// first of equal names, whatever the case, and nothing for a near miss.
TEST_F(FavoritesTest, IndexMarksWhatTheWalkMarks)
{
    std::vector<std::string> games = { "sf2", "SF2", "pacman", "mspacman", "galaga", "[x", "{x", "twelvechars1" };
    for (int i = 0; i < 200; i++)
        games.push_back("g" + std::to_string(i));
    std::string list = "SF2\r\nPacMan\r\npacma\r\n{X\r\nTWELVECHARS1\r\ngalaga \r\n";
    for (int i = 0; i < 300; i += 7)
        list += (i % 2 ? "G" : "g") + std::to_string(i) + "\n";
    WriteFile(FavoritesPath, list);
    ReadCatalogueOf(games);
    std::vector<int> walked;
    {
        int position = 0;
        char line[15];
        while (ReadLine(list.c_str(), position, line, sizeof line) != nullptr)
            MarkFavorite(line);
        walked = Marked();
    }
    ASSERT_FALSE(walked.empty());
    for (int refused : { 0, 1 }) {
        for (int i = 0; i < GameCatalogue.count; i++)
            GameCatalogue.entries[i].favorite = 0;
        NameIndexRefused = refused;
        Parse();
        EXPECT_EQ(Marked(), walked) << "refused " << refused;
    }
    NameIndexRefused = 0;
}

TEST_F(FavoritesTest, ParsingLogsEveryLineAsRead)
{
    ReadCatalogueOf({ "pacman" });
    WriteFile(FavoritesPath, "# mine\r\nPACMAN\r\n\r\n  nosuch  \r\nabcdefghijklmnopqrstuvwxyz\r\n");
    EXPECT_EQ(Parse(), "Parsing Favorites\n"
                       "  PACMAN\n"
                       "  nosuch  \n"
                       "  abcdefghijklmn\n"
                       "done parsing favorites\n");
}

TEST_F(FavoritesTest, MissingFileMarksNothingAndSaysNothing)
{
    ReadCatalogueOf({ "pacman" });
    ConfigFavorites favorites("./cfg/gamesifter-favorites.cfg");
    EXPECT_STREQ(favorites.fileName, "./cfg/gamesifter-favorites.cfg");
    EXPECT_EQ(favorites.text, nullptr);
    EXPECT_EQ(Parse(), "");
    EXPECT_TRUE(Marked().empty());
}

TEST_F(FavoritesTest, FileTextIsHeldWhole)
{
    WriteFile(FavoritesPath, std::string("a\nb\0c", 5));
    ConfigFavorites favorites("./cfg/gamesifter-favorites.cfg");
    ASSERT_NE(favorites.text, nullptr);
    EXPECT_EQ(std::string(favorites.text, 6), std::string("a\nb\0c\0", 6));
}

TEST_F(FavoritesTest, SaveWritesFavoritesInCatalogueOrderWithCrLf)
{
    ReadCatalogueOf({ "pacman", "galaga", "dkong", "mspacman" });
    WriteFile(FavoritesPath, "# mine\nmspacman\nnosuch\nPACMAN\n");
    Parse();
    SaveFavorites();
    // A name of no game stays, after the catalogue's favorites.
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\nmspacman\r\nnosuch\r\n");
    EXPECT_TRUE(OtherFiles().empty());

    for (int i = 0; i < GameCatalogue.count; i++)
        GameCatalogue.entries[i].favorite = 0;
    SaveFavorites();
    EXPECT_EQ(ReadFile(FavoritesPath), "nosuch\r\n");
    WriteFile(FavoritesPath, "");
    Parse();
    SaveFavorites();
    EXPECT_TRUE(FileExists(FavoritesPath));
    EXPECT_EQ(ReadFile(FavoritesPath), "");
}

// The selector stores 2000 games: favorites of the games after them, and of
// games that have left the catalogue, must outlive a toggle of another.
class FavoritesRun : public BundledCardTest {};

TEST_F(FavoritesRun, NamesOfNoStoredGameOutliveEveryToggle)
{
    std::string drivers;
    for (int i = 0; i < 2100; i++) {
        char name[8];
        snprintf(name, sizeof name, "g%04d", i);
        drivers += std::string("Game ") + name + "," + name + ",1990,Maker,,Genre,\"\"\n";
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    WriteFile(card + "/cfg/gamesifter-favorites.cfg", "g2050\r\ng0001\r\ngone\r\n# kept? no\r\nG2099\r\ng2050\r\n");
    WriteFile(card + "/cfg/gamesifter.cfg", "RUN-ON-EXIT \"EXIT\"\nRepeat-Delay 10000\nUpdate-Image-Freq 100000\n"
                                            "Filter-Group \"All\" { \"All\" ALL REGEXP \".*\" }\n");
    // START, left to Adv, up to Toggle Favorite, B: on g0000, then on g0001
    // (one down), then L and R together to leave.
    const char* buttons = "200:8:1,250:8:0,400:2:1,450:2:0,600:0:1,650:0:0,800:13:1,850:13:0,"
                          "1000:4:1,1050:4:0,1200:8:1,1250:8:0,1400:2:1,1450:2:0,1600:0:1,1650:0:0,1800:13:1,1850:13:0,"
                          "2000:10:1,2100:11:1,2200:10:0,2200:11:0";
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", buttons}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The catalogue is full at 2000 drivers: 100 more lines left out"),
              lines.end())
        << run.out;
    // g0000 on, g0001 off; the rest in the file's order, a name listed
    // twice once.
    EXPECT_EQ(ReadFile(card + "/cfg/gamesifter-favorites.cfg"), "g0000\r\ng2050\r\ngone\r\nG2099\r\n");
}

std::string SaveShowing()
{
    TestSetAutoDismiss(1);
    ConsoleCapture console;
    console.Start();
    SaveFavorites();
    return console.Stop();
}

// Root writes anywhere, so these failures are made by what stands in the
// way; refusals by permission are tried as a plain user below.
TEST_F(FavoritesTest, FailedSaveKeepsTheOldFileAndShowsTheMessage)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; i++)
        names.push_back("game" + std::to_string(i));
    ReadCatalogueOf(names);
    WriteFile(FavoritesPath, "galaga\n# kept as it was\n");
    for (int i = 0; i < GameCatalogue.count; i++)
        GameCatalogue.entries[i].favorite = 1;

    // A full card: no file may grow past 200 bytes (the console's line fits).
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved, small = { 200, 200 };
    getrlimit(RLIMIT_FSIZE, &saved);
    small.rlim_max = saved.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string console = SaveShowing();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(console, "Pause: Unable to write favorites file\n");
    EXPECT_EQ(ReadFile(FavoritesPath), "galaga\n# kept as it was\n");
    EXPECT_TRUE(OtherFiles().empty());
    EXPECT_EQ(GameCatalogue.entries[0].favorite, 1);
}

TEST_F(FavoritesTest, FolderInPlaceOfTheFileIsRefusedAndKept)
{
    ReadCatalogueOf({ "pacman" });
    std::filesystem::create_directories(std::string(FavoritesPath) + "/inside");
    GameCatalogue.entries[0].favorite = 1;
    EXPECT_EQ(SaveShowing(), "Pause: Unable to write favorites file\n");
    EXPECT_TRUE(FileExists(std::string(FavoritesPath) + "/inside"));
    EXPECT_TRUE(OtherFiles().empty());
}

// A file or folder left under any name beside it never blocks a save.
TEST_F(FavoritesTest, StrayFilesBesideTheFileDoNotMatter)
{
    ReadCatalogueOf({ "pacman" });
    std::filesystem::create_directory(TemporaryPath);
    WriteFile("cfg/gamesifter-favorites.cfg.XXXXXX", "stray");
    GameCatalogue.entries[0].favorite = 1;
    EXPECT_EQ(SaveShowing(), "");
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\n");
    EXPECT_EQ(ReadFile("cfg/gamesifter-favorites.cfg.XXXXXX"), "stray");
    EXPECT_EQ(OtherFiles().size(), 2u);
}

// Favorites shared by two cards through a link: the shared file changes,
// the link stays, nothing is left in either folder.
TEST_F(FavoritesTest, LinkedFileIsUpdatedAndTheLinkStays)
{
    ReadCatalogueOf({ "pacman", "galaga" });
    std::filesystem::create_directories("shared");
    WriteFile("shared/favorites.cfg", "galaga\n");
    std::filesystem::create_symlink("../shared/favorites.cfg", FavoritesPath);
    Parse();
    GameCatalogue.entries[0].favorite = 1;
    EXPECT_EQ(SaveShowing(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(FavoritesPath));
    EXPECT_EQ(ReadFile("shared/favorites.cfg"), "pacman\r\ngalaga\r\n");
    EXPECT_TRUE(OtherFiles().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("shared"), {}), 1);
}

TEST_F(FavoritesTest, FileKeepsItsMode)
{
    for (mode_t mode : { 0600, 0640, 0664 }) {
        ReadCatalogueOf({ "pacman" });
        GameCatalogue.entries[0].favorite = 1;
        WriteFile(FavoritesPath, "");
        ASSERT_EQ(chmod(FavoritesPath, mode), 0);
        EXPECT_EQ(SaveShowing(), "");
        struct stat status;
        ASSERT_EQ(stat(FavoritesPath, &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\n");
    }
}

// As a plain user: a read-only file is refused as writing it in place
// was; so is a writable file in a folder that takes no new file, since
// rewriting it in place could leave half a file.
TEST_F(FavoritesTest, FileThisUserMayNotReplaceIsRefusedAndKept)
{
    std::string skip = PlainUserSkipReason();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ReadCatalogueOf({ "pacman" });
    GameCatalogue.entries[0].favorite = 1;
    struct Row {
        const char* name;
        mode_t file, folder;
    } rows[] = {
        { "read-only file", 0444, 0777 },
        { "read-only folder, writable file", 0666, 0555 },
    };
    for (const Row& row : rows) {
        WriteFile(FavoritesPath, "galaga\n");
        ASSERT_EQ(chmod(FavoritesPath, row.file), 0);
        ASSERT_EQ(chmod("cfg", row.folder), 0);
        std::string failure = RunAsPlainUser([&] {
            EXPECT_EQ(SaveShowing(), "Pause: Unable to write favorites file\n") << row.name;
            EXPECT_EQ(ReadFile(FavoritesPath), "galaga\n") << row.name;
            EXPECT_TRUE(OtherFiles().empty()) << row.name;
        });
        chmod("cfg", 0777);
        EXPECT_EQ(failure, "") << row.name;
        struct stat status;
        ASSERT_EQ(stat(FavoritesPath, &status), 0);
        EXPECT_EQ(status.st_mode & 07777, row.file) << row.name;
    }
}

}
