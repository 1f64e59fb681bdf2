// Favorites: marking games from ./cfg/gamesifter-favorites.cfg and writing
// the file back, which must never cost the old copy when the write fails.
#include "data/favorites.h"

#include "config/scanner.h"
#include "data/catalogue.h"
#include "data/nameindex.h"
#include "support/harness.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char FavoritesPath[] = "cfg/gamesifter-favorites.cfg";
const char TemporaryPath[] = "cfg/gamesifter-favorites.cfg.tmp";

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
    EXPECT_EQ(ReadFile(FavoritesPath), "pacman\r\nmspacman\r\n");
    EXPECT_FALSE(FileExists(TemporaryPath));

    for (int i = 0; i < GameCatalogue.count; i++)
        GameCatalogue.entries[i].favorite = 0;
    SaveFavorites();
    EXPECT_TRUE(FileExists(FavoritesPath));
    EXPECT_EQ(ReadFile(FavoritesPath), "");
}

// Root bypasses permissions, so each failure is made by what stands in
// the way: a directory where the temporary file goes, a temporary file that
// leads to a full device, or a directory in place of the file itself.
TEST_F(FavoritesTest, FailedSaveKeepsTheOldFileAndShowsTheMessage)
{
    struct Sabotage {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    } sabotages[] = {
        { "temporary path is a directory", [] { std::filesystem::create_directory(TemporaryPath); },
          [] { std::filesystem::remove(TemporaryPath); } },
        { "writes fail", [] { ASSERT_EQ(symlink("/dev/full", TemporaryPath), 0); },
          [] { EXPECT_FALSE(std::filesystem::is_symlink(TemporaryPath)); } },
    };
    ReadCatalogueOf({ "pacman", "galaga" });
    for (const Sabotage& sabotage : sabotages) {
        WriteFile(FavoritesPath, "galaga\n# kept as it was\n");
        sabotage.make();
        GameCatalogue.entries[0].favorite = 1;
        PressLater(100);
        ConsoleCapture console;
        console.Start();
        SaveFavorites();
        EXPECT_EQ(console.Stop(), "Pause: Unable to write favorites file\n") << sabotage.name;
        EXPECT_EQ(ReadFile(FavoritesPath), "galaga\n# kept as it was\n") << sabotage.name;
        EXPECT_EQ(GameCatalogue.entries[0].favorite, 1);
        sabotage.undo();
    }
}

TEST_F(FavoritesTest, FailedRenameLeavesNoTemporaryFile)
{
    ReadCatalogueOf({ "pacman" });
    std::filesystem::create_directories(std::string(FavoritesPath) + "/inside");
    GameCatalogue.entries[0].favorite = 1;
    PressLater(100);
    ConsoleCapture console;
    console.Start();
    SaveFavorites();
    EXPECT_EQ(console.Stop(), "Pause: Unable to write favorites file\n");
    EXPECT_FALSE(FileExists(TemporaryPath));
    EXPECT_TRUE(FileExists(std::string(FavoritesPath) + "/inside"));
}

}
