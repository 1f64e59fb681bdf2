// Reading ./cfg/gamesifter-drivers.cfg into the catalogue: the fields of a
// line, the lines that are skipped and why, and the end of the capacity.
#include "data/catalogue.h"

#include "platform/test_platform.h"
#include "support/harness.h"

#include <string>
#include <vector>

namespace {

const char DriversPath[] = "cfg/gamesifter-drivers.cfg";

// ReadDrivers reports in two ways, through the console and through the global GameCatalogue, so
// Read returns the first and the tests look into the second. Each call overwrites the file and the
// catalogue, which lets one test read several contents in turn.
class CatalogueTest : public CardTest {
protected:
    // Writes the file, reads it and returns the console.
    std::string Read(const std::string& content)
    {
        WriteFile(DriversPath, content);
        ConsoleCapture console;
        console.Start();
        ReadDrivers();
        return console.Stop();
    }
};

// Lists the texts in the order of a line's fields, so a whole entry compares with one vector. None
// of them may be null, because a std::string cannot be built from a null pointer.
std::vector<std::string> Texts(const GameEntry& e)
{
    return { e.description, e.shortName, e.year, e.manufacturer, e.cloneOf, e.genre, e.category };
}

TEST_F(CatalogueTest, EntriesStartEmptyWithNonNullTexts)
{
    EXPECT_EQ(GameCatalogue.count, 0);
    // The first two slots and the last of the 2000.
    for (int i : { 0, 1, 1999 }) {
        EXPECT_EQ(Texts(GameCatalogue.entries[i]), std::vector<std::string>(7, "")) << i;
        EXPECT_EQ(GameCatalogue.entries[i].favorite, 0);
        EXPECT_EQ(GameCatalogue.entries[i].visible, 0);
    }
}

TEST_F(CatalogueTest, OneLineGivesSevenFields)
{
    // The rows pin down the edges of the format: blanks before the first field go but those after
    // the last stay, even behind a closing quote; a doubled quote inside quotes gives one; a #
    // starts no comment in the middle of a field; fields past the seventh are dropped.
    struct Row {
        const char* content;
        std::vector<std::string> texts;
    } rows[] = {
        { "\"a, b\",c,d,e,,f,\"\"\n", { "a, b", "c", "d", "e", "", "f", "" } },
        { "Pac-Man,pacman,1980,Namco,,Maze,Arcade", { "Pac-Man", "pacman", "1980", "Namco", "", "Maze", "Arcade" } },
        { "a,b,c,d,e,f,g,h,i\n", { "a", "b", "c", "d", "e", "f", "g" } },
        { " \t a,b,c,d,e,f,g\n", { "a", "b", "c", "d", "e", "f", "g" } },
        { "a,b,c,d,e,f,g  \n", { "a", "b", "c", "d", "e", "f", "g  " } },
        { "a,b,c,d,e,f,\"g\" \n", { "a", "b", "c", "d", "e", "f", "g " } },
        { "\"say \"\"hi\"\"\",b,c,d,e,f,g\r\n", { "say \"hi\"", "b", "c", "d", "e", "f", "g" } },
        { "a#1,b,c,d,e,f,g\n", { "a#1", "b", "c", "d", "e", "f", "g" } },
        { "a,b,c,d,e,f,g\nrest,of,the,file,is,not,read", { "a", "b", "c", "d", "e", "f", "g" } },
    };
    for (const Row& row : rows) {
        std::string content(row.content);
        // A literal with a zero byte would end there when turned into a std::string, so the line
        // feed of the "rest" row is swapped for one afterwards. The read then has to stop at that
        // byte and still keep the line in front of it.
        if (content.find("rest") != std::string::npos)
            content.replace(content.find('\n'), 1, std::string(1, '\0'));
        Read(content);
        ASSERT_EQ(GameCatalogue.count, 1) << row.content;
        EXPECT_EQ(Texts(GameCatalogue.entries[0]), row.texts) << row.content;
        EXPECT_EQ(GameCatalogue.entries[0].visible, 1);
        EXPECT_EQ(GameCatalogue.entries[0].favorite, 0);
    }
}

TEST_F(CatalogueTest, ConsoleFramesTheRead)
{
    EXPECT_EQ(Read("a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n"), "Reading drivers\nDone reading 2 drivers - \n");
    EXPECT_EQ(Read(""), "Reading drivers\nDone reading 0 drivers - \n");
    // Comments, empty lines and lines of blanks are passed over without a "Skipping" message.
    EXPECT_EQ(Read("# only a comment\n\n   \n"), "Reading drivers\nDone reading 0 drivers - \n");
    EXPECT_EQ(GameCatalogue.count, 0);
}

TEST_F(CatalogueTest, ShortLinesAreSkippedNamingTheirPhysicalLine)
{
    std::string console = Read(
        "# games\n"                 // 1
        "\n"                        // 2
        "a,b,c,d,e,f,\n"            // 3: the last comma opens no field
        "  # indented comment\n"    // 4
        "g1,n1,y,m,c,g,k\r\n"       // 5
        "x,y\r\n"                   // 6
        "\r"                        // 7
        "just text\r"               // 8
        "g2,n2,y,m,c,g,\"\"\n");    // 9
    EXPECT_EQ(console,
              "Reading drivers\n"
              "Skipping line 3 of gamesifter-drivers.cfg: 6 fields, 7 needed\n"
              "Skipping line 6 of gamesifter-drivers.cfg: 2 fields, 7 needed\n"
              "Skipping line 8 of gamesifter-drivers.cfg: 1 fields, 7 needed\n"
              "Done reading 2 drivers - \n");
    ASSERT_EQ(GameCatalogue.count, 2);
    EXPECT_STREQ(GameCatalogue.entries[0].shortName, "n1");
    EXPECT_STREQ(GameCatalogue.entries[0].category, "k");
    EXPECT_STREQ(GameCatalogue.entries[1].shortName, "n2");
    EXPECT_STREQ(GameCatalogue.entries[1].category, "");
}

TEST_F(CatalogueTest, LineEndsOfEveryKindReadTheSame)
{
    const char* lines[] = { "a,b,c,d,e,f,g", "h,i,j,k,l,m,n", "o,p,q,r,s,t,u" };
    for (const char* end : { "\n", "\r\n", "\r" }) {
        std::string content;
        for (const char* line : lines)
            content += std::string(line) + end;
        Read(content);
        ASSERT_EQ(GameCatalogue.count, 3);
        // A \r left over from a line end would show as the tail of the seventh text.
        EXPECT_EQ(Texts(GameCatalogue.entries[2]), (std::vector<std::string>{ "o", "p", "q", "r", "s", "t", "u" }));
    }
}

TEST_F(CatalogueTest, LongLineIsCutAt511Characters)
{
    // The category starts before the cut and loses its tail.
    std::string head = "d,s,y,m,c,g,";
    // The head takes 12 characters, so 499 of the 600 remain. The tail is thrown away rather than
    // read as a line of its own, which is why the next entry is s2.
    std::string category(600, 'k');
    Read(head + category + "\nd2,s2,y,m,c,g,k\n");
    ASSERT_EQ(GameCatalogue.count, 2);
    EXPECT_EQ(std::string(GameCatalogue.entries[0].category), std::string(511 - head.size(), 'k'));
    EXPECT_STREQ(GameCatalogue.entries[1].shortName, "s2");

    // Here the cut leaves six fields, so the line is a short one.
    std::string description(500, 'x');
    // 500 characters and ",s,y,m,c,g," make exactly 511, so only the k is cut off. The comma left
    // at the end opens no field, and six remain.
    std::string console = Read(description + ",s,y,m,c,g,k\n");
    EXPECT_EQ(GameCatalogue.count, 0);
    EXPECT_NE(console.find("Skipping line 1 of gamesifter-drivers.cfg: 6 fields, 7 needed\n"), std::string::npos);
}

TEST_F(CatalogueTest, SameShortNameTwiceGivesTwoEntries)
{
    // Short names are not required to be unique: both lines are kept, in the order of the file.
    Read("one,dup,1,m,,g,c\ntwo,dup,2,m,,g,c\n");
    ASSERT_EQ(GameCatalogue.count, 2);
    EXPECT_STREQ(GameCatalogue.entries[0].description, "one");
    EXPECT_STREQ(GameCatalogue.entries[1].description, "two");
}

TEST_F(CatalogueTest, LinesPastTheCapacityAreLeftOutAndCounted)
{
    std::string content;
    for (int i = 0; i < 2003; i++)
        content += "Game " + std::to_string(i) + ",g" + std::to_string(i) + ",1990,m,,g,c\n";
    // Once the catalogue is full no line is split: a short one is only
    // counted with the others.
    content += "# a comment\n\nshort,line\n";
    // The four lines are g2000, g2001, g2002 and the short one. The comment and the empty line are
    // not counted, and the short line gets no message of its own.
    std::string console = Read(content);
    EXPECT_EQ(GameCatalogue.count, 2000);
    EXPECT_STREQ(GameCatalogue.entries[1999].shortName, "g1999");
    EXPECT_EQ(console, "Reading drivers\nThe catalogue is full at 2000 drivers: 4 more lines left out\n"
                       "Done reading 2000 drivers - \n");
}

TEST_F(CatalogueTest, SecondReadReplacesEveryText)
{
    Read("a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n");
    // Set by hand because a read leaves it at 0. The next read fills only entry 0, so this shows
    // that slots past the new count are cleared too.
    GameCatalogue.entries[1].favorite = 1;
    Read("o,p,q,r,s,t,u\n");
    ASSERT_EQ(GameCatalogue.count, 1);
    EXPECT_EQ(Texts(GameCatalogue.entries[0]), (std::vector<std::string>{ "o", "p", "q", "r", "s", "t", "u" }));
    EXPECT_EQ(Texts(GameCatalogue.entries[1]), std::vector<std::string>(7, ""));
    EXPECT_EQ(GameCatalogue.entries[1].favorite, 0);
}

// A read releases what the one before stored, also a text that someone
// put in place of one of the block's since (the leak checker watches).
TEST_F(CatalogueTest, SecondReadReleasesBlocksAndTextsPutInTheirPlace)
{
    Read("a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n");
    // strdup makes a separate heap allocation, which the next read has to release although it did
    // not come from the file. Entry 1 also lies past the single entry that read fills.
    GameCatalogue.entries[1].genre = strdup("replaced");
    Read("x,y,z,1,2,3,4\n");
    EXPECT_EQ(Texts(GameCatalogue.entries[0]), std::vector<std::string>({ "x", "y", "z", "1", "2", "3", "4" }));
    EXPECT_EQ(Texts(GameCatalogue.entries[1]), std::vector<std::string>(7, ""));
}

TEST_F(CatalogueTest, MissingFileShowsMessageAndEndsWithStatusZero)
{
    // The press has to be scripted before the read, since the message box waits inside ReadDrivers
    // until a button has gone down and come up again.
    PressLater(100);
    ConsoleCapture console;
    console.Start();
    int status = CatchExit([] { ReadDrivers(); });
    std::string out = console.Stop();
    EXPECT_EQ(status, 0);
    // There is no "Done reading" line, because the program ends from the message box.
    EXPECT_EQ(out, "Reading drivers\nPause: Unable to find drivers ./cfg/gamesifter-drivers.cfg\n");
}

TEST_F(CatalogueTest, UnreadablePathIsTreatedAsMissing)
{
    // A folder under the file's name makes the path exist. On Linux fopen can open a folder for
    // reading and only the read itself fails, so a successful open does not prove that there is a
    // driver list.
    std::filesystem::create_directories(DriversPath);
    PressLater(100);
    ConsoleCapture console;
    console.Start();
    int status = CatchExit([] { ReadDrivers(); });
    std::string out = console.Stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(out).back(), "Pause: Unable to find drivers ./cfg/gamesifter-drivers.cfg");
}

}
