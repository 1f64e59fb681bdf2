// tools/import-catalogue: what it writes from an XML DAT is what the
// selector's reader, the selector and the checker read back, field by
// field; a broken DAT or too many games write nothing; a list of 40,000
// machines is read in one stream.
#include "support/checkcard.h"

#include "data/catalogue.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>

namespace {

const std::string Importer = GAMESIFTER_SOURCE_DIR "/tools/import-catalogue";

// Every kind of text the catalogue's splitter and reader treat specially,
// as UTF-8, and the entries an emulator's list holds that are no games.
const char FixtureDat[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<datafile>\n"
    "  <header><name>fixture</name><description>not a game</description></header>\n"
    "  <machine name=\"astromin\"><description>Astro Miner</description><year>1981</year>"
    "<manufacturer>Lumen, Arcade</manufacturer><rom name=\"a.1\" size=\"4\"/></machine>\n"
    "  <machine name=\"astrominb\" cloneof=\"astromin\" romof=\"astromin\">"
    "<description>Astro Miner (bootleg, &quot;alt&quot;)</description><year>198?</year>"
    "<manufacturer>bootleg</manufacturer></machine>\n"
    "  <game name=\"cafe\"><description>Cafe\xcc\x81 Ch\xc3\xa2teau</description><year>1990</year>"
    "<manufacturer>M\xc3\xbcller</manufacturer></game>\n"
    "  <machine name=\"kanji\"><description>\xe6\x97\xa5\xe6\x9c\xac Go</description></machine>\n"
    "  <machine name=\"hashhit\"><description>#1 Hit</description><year>1999</year></machine>\n"
    "  <machine name=\"twolines\"><description>Line one\nline two</description></machine>\n"
    "  <machine name=\"bare\"/>\n"
    "  <machine name=\"longdesc\"><description>LONGDESCRIPTION</description><year>2000</year></machine>\n"
    "  <machine name=\"z80\" isdevice=\"yes\" runnable=\"no\"><description>Zilog Z80</description></machine>\n"
    "  <machine name=\"neogeo\" isbios=\"yes\"><description>Neo BIOS</description></machine>\n"
    "  <machine name=\"fakemech\" runnable=\"no\"><description>Not runnable</description></machine>\n"
    "</datafile>\n";

// The two forms of category list: [Category] with name=value lines (other
// sections of name=value lines are no categories), and sections that list
// short names.
const char FixtureCategories[] = "; categories\n[FOLDER_SETTINGS]\nRootFolderIcon=mame\n"
                                 "[Category]\nastromin=Shooter / Space\nastrominb = Shooter, Space\n"
                                 "[VerAdded]\nastromin=.36\ncafe=.37\n";
const char FixtureGenres[] = "[Shooter]\nastromin\nASTROMINB\n[Puzzle \"Pro\"]\ncafe\n";

std::string FixtureDatText()
{
    std::string dat = FixtureDat;
    dat.replace(dat.find("LONGDESCRIPTION"), 15, std::string(600, 'L'));
    return dat;
}

struct Game {
    std::string description, shortName, year, manufacturer, cloneOf, genre, category;
};

std::vector<Game> CatalogueGames()
{
    std::vector<Game> games;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const GameEntry& e = GameCatalogue.entries[i];
        games.push_back({e.description, e.shortName, e.year, e.manufacturer, e.cloneOf, e.genre, e.category});
    }
    return games;
}

class ImportCatalogue : public CardTest {
protected:
    RunResult Import(const std::vector<std::string>& args) { return RunBinary(Importer, args); }
    void WriteFixture()
    {
        WriteFile("list.dat", FixtureDatText());
        WriteFile("categories.ini", FixtureCategories);
        WriteFile("genres.ini", FixtureGenres);
    }
    std::string Catalogue() { return ReadFile("cfg/gamesifter-drivers.cfg"); }
    // Whatever the card's cfg/ holds besides the catalogue: a temporary
    // left behind would be there.
    std::vector<std::string> CfgFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("cfg"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ImportCatalogue, EveryFieldReadsBackThroughTheSelectorsReader)
{
    WriteFixture();
    RunResult run = Import({"--categories", "categories.ini", "--genres", "genres.ini", "list.dat", "."});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Read 11 machines from list.dat; left out 1 device, 1 BIOS set, 1 not runnable\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Wrote ./cfg/gamesifter-drivers.cfg: 8 games\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 characters that ISO 8859-1 does not have written as ?\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1 control character written as blanks\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 line shortened to the 511 characters the selector reads\n"), std::string::npos)
        << run.out;

    ConsoleCapture quiet;
    quiet.Start();
    ReadDrivers();
    std::string log = quiet.Stop();
    EXPECT_EQ(log.find("Skipping"), std::string::npos) << log;
    std::vector<Game> games = CatalogueGames();
    ASSERT_EQ(games.size(), 8u);
    // The long description keeps what fits in the 511 characters the
    // selector reads of its line.
    std::string line = Lines(Catalogue()).back();
    ASSERT_EQ(line.size(), 511u) << line;
    std::string longDescription = line.substr(0, line.find(','));
    ASSERT_EQ(longDescription.find_first_not_of('L'), std::string::npos);
    ASSERT_GT(longDescription.size(), 400u);
    // Sorted by description, as the list shows them; texts in ISO 8859-1.
    std::vector<Game> expected = {
        {"#1 Hit", "hashhit", "1999", "", "", "", ""},
        {"?? Go", "kanji", "", "", "", "", ""},
        {"Astro Miner", "astromin", "1981", "Lumen, Arcade", "", "Shooter", "Shooter / Space"},
        {"Astro Miner (bootleg, \"alt\")", "astrominb", "198?", "bootleg", "astromin", "Shooter", "Shooter, Space"},
        {"bare", "bare", "", "", "", "", ""},
        {"Caf\xe9 Ch\xe2teau", "cafe", "1990", "M\xfcller", "", "Puzzle \"Pro\"", ""},
        {"Line one line two", "twolines", "", "", "", "", ""},
        {longDescription, "longdesc", "2000", "", "", "", ""},
    };
    for (size_t i = 0; i < expected.size(); i++) {
        const Game& e = expected[i];
        const Game& g = games[i];
        EXPECT_EQ(std::vector<std::string>({g.description, g.shortName, g.year, g.manufacturer, g.cloneOf, g.genre,
                                            g.category}),
                  std::vector<std::string>(
                      {e.description, e.shortName, e.year, e.manufacturer, e.cloneOf, e.genre, e.category}))
            << "game " << i;
    }
    EXPECT_EQ(CfgFiles(), std::vector<std::string>({"gamesifter-drivers.cfg"}));
}

// The selector and the checker, each as a whole program, on a card whose
// catalogue the importer wrote.
class ImportedCard : public BundledCardTest {};

TEST_F(ImportedCard, TheSelectorAndTheCheckerReadEveryLine)
{
    WriteFile("list.dat", FixtureDatText());
    RunResult import = RunBinary(Importer, {"--overwrite", "list.dat", card});
    ASSERT_EQ(import.status, 0) << import.err;
    // L and R together leave through the bundled RUN-ON-EXIT "EXIT".
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", "500:10:1,600:11:1"}});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Done reading 8 drivers - \n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Skipping"), std::string::npos) << run.out;

    // Without previews the checker names every game at its line, the two
    // comment lines of the importer's first.
    std::filesystem::remove_all(card + "/images");
    RunResult check = RunBinary(GAMESIFTER_CHECK_BINARY, {"--verbose", card});
    EXPECT_EQ(check.status, 1) << check.out;
    std::string named;
    std::regex preview("^cfg/gamesifter-drivers.cfg:([0-9]+): warning: no preview picture images/[^ ]+ for (.*)$");
    for (const std::string& l : Lines(check.out)) {
        std::smatch m;
        if (std::regex_match(l, m, preview))
            named += m[1].str() + " " + m[2].str() + "\n";
    }
    EXPECT_EQ(named, "3 hashhit\n4 kanji\n5 astromin\n6 astrominb\n7 bare\n8 cafe\n9 twolines\n10 longdesc\n")
        << check.out;
    EXPECT_EQ(check.out.find("field"), std::string::npos) << check.out;
}

// DATs that must leave the card's catalogue as it was, with the status and
// the message that say why.
TEST_F(ImportCatalogue, WritesNothingWhenItCannotWriteAll)
{
    std::string manyGames = "<mame>\n";
    for (int i = 0; i <= GameCatalogueCapacity; i++)
        manyGames += "<machine name=\"g" + std::to_string(i) + "\"><description>G</description></machine>\n";
    manyGames += "</mame>\n";
    struct Case {
        std::string dat;
        std::string message;
    } cases[] = {
        {"<mame>\n<machine name=\"a\">\n  <description>x</descriptio>\n</machine></mame>\n",
         "list.dat:3:19: broken XML: mismatched tag; nothing written\n"},
        {"<mame><machine name=\"a\"><description>x</description></machine>\n", "list.dat:2:1: broken XML: no element found; nothing written\n"},
        {"", "list.dat:1:1: broken XML: no element found; nothing written\n"},
        {"<mame><software name=\"a\"/></mame>", "list.dat lists no <machine> or <game> elements; nothing written\n"},
        {manyGames, "2001 games remain, and the catalogue holds 2000: choose which with --names FILE or "
                    "--parents-only; nothing written\n"},
    };
    for (const Case& c : cases) {
        WriteFile("cfg/gamesifter-drivers.cfg", "own,own,,,,,\"\"\n");
        WriteFile("list.dat", c.dat);
        RunResult run = Import({"--overwrite", "list.dat", "."});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Catalogue(), "own,own,,,,,\"\"\n") << c.message;
        EXPECT_EQ(CfgFiles(), std::vector<std::string>({"gamesifter-drivers.cfg"})) << c.message;
    }
    // Without --overwrite a card's own catalogue stays, and the DAT is not read.
    RunResult kept = Import({"nothere.dat", "."});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("is there already: --overwrite replaces it"), std::string::npos) << kept.err;
}

TEST_F(ImportCatalogue, FiltersChooseWhichGamesOfALargeListAreKept)
{
    // 2001 games, one of them a clone: too many until told which.
    std::string dat = "<mame>\n";
    for (int i = 0; i <= GameCatalogueCapacity; i++)
        dat += "<machine name=\"g" + std::to_string(i) + "\"" + (i == 7 ? " cloneof=\"g6\"" : "") +
               "><description>Game " + std::to_string(100000 + i) + "</description></machine>\n";
    dat += "</mame>\n";
    WriteFile("list.dat", dat);
    // Names as `ls roms` gives them: a rom's ".zip" is no part of its name.
    WriteFile("names", "# the roms I have\nG7\ng12.zip\n\ng3000\n");
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> names;
    } cases[] = {
        {{"--names", "names"}, {"g7", "g12"}},
        {{"--names", "names", "--parents-only"}, {"g12"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--overwrite", "list.dat", "."});
        RunResult run = Import(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ShortNamesOf(Catalogue()), c.names);
    }
    RunResult parents = Import({"--parents-only", "--overwrite", "list.dat", "."});
    ASSERT_EQ(parents.status, 0) << parents.err;
    std::vector<std::string> names = ShortNamesOf(Catalogue());
    ASSERT_EQ(names.size(), (size_t)GameCatalogueCapacity);
    EXPECT_EQ(std::count(names.begin(), names.end(), "g7"), 0);
    EXPECT_NE(parents.out.find("left out 1 clone\n"), std::string::npos) << parents.out;
}

// A list the size of an emulator's full one is read in one stream: seconds,
// and memory that does not grow with the list (a tree of the whole
// document would take several hundred MB).
TEST_F(ImportCatalogue, ReadsFortyThousandMachinesAsAStream)
{
    RunResult made = RunBinary(GAMESIFTER_SOURCE_DIR "/bench/make-dat", {"40000", "list.dat", "categories.ini", "2"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string names;
    for (int i = 0; i < 40000; i += 20) {
        char name[16];
        snprintf(name, sizeof name, "m%05d\n", i);
        names += name;
    }
    WriteFile("names", names);
    auto started = std::chrono::steady_clock::now();
    RunningBinary running = StartBinary(Importer, {"--categories", "categories.ini", "--names", "names", "list.dat", "."});
    int status = 0;
    struct rusage usage = {};
    ASSERT_EQ(wait4(running.pid, &status, 0, &usage), running.pid);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    running.pid = -1;
    RunResult run = FinishBinary(running);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.err;
    EXPECT_NE(run.out.find("Read 40000 machines from list.dat; left out 2000 devices, 400 BIOS sets, 400 not "
                           "runnable, 35200 not in names\n"),
              std::string::npos)
        << run.out;
    ConsoleCapture quiet;
    quiet.Start();
    ReadDrivers();
    std::string log = quiet.Stop();
    EXPECT_EQ(GameCatalogue.count, 2000) << log;
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KB";
    EXPECT_LT(seconds, 60.0);
}

}
