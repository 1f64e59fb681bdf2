// The missing-games list: the rom probes of a rescan with its file and its
// progress bands, loading the 16-byte records and looking names up.
#include "data/missing.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missingmarks.h"
#include "data/nameindex.h"
#include "filter/engine.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/test_platform.h"
#include "support/harness.h"
#include "support/plainuser.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "filter_fixture.h"

#include <SDL_gfxPrimitives.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A relative path, resolved against the current directory like the roms/ names below. The tests on
// the program binary further down spell the path out from the card folder instead.
const char MissingPath[] = "cfg/gamesifter-missing.cfg";

// The record a rescan writes for a name of up to 11 characters.
std::string Record(const std::string& name)
{
    // Adding the char itself puts a real zero byte after the name. The same byte written inside a
    // string literal would end that literal when it is appended.
    std::string record = name + '\0';
    // Name and zero byte are padded with spaces to 12: "ok" gives 2 + 1 + 9 spaces, and 11
    // characters need no padding. A 12th character would make resize cut off the zero byte.
    record.resize(12, ' ');
    return record + "\r\n" + '\0' + '\0';
}

// Wraps the two calls under test so that each returns what it printed. Rescan() probes the
// catalogue's roms and writes the file, while Load() reads the file into MissingList. Load() can
// itself run a rescan when the file is absent, so its text may hold the probe lines too.
class MissingTest : public CardTest {
protected:
    std::string Rescan()
    {
        ConsoleCapture console;
        console.Start();
        RescanMissing();
        return console.Stop();
    }
    std::string Load()
    {
        ConsoleCapture console;
        console.Start();
        LoadMissing();
        return console.Stop();
    }
};

// An archive that is found prints nothing: only the second probe, for the bare name, is reported.
// So "zipped" has no line, a folder counts as a rom, and gone.7z does not help "gone".
TEST_F(MissingTest, RescanProbesArchiveThenBareName)
{
    ReadCatalogueOf({ "zipped", "bare", "folder", "absent", "gone" });
    WriteFile("roms/zipped.zip", "PK");
    WriteFile("roms/bare", "rom");
    std::filesystem::create_directories("roms/folder");
    WriteFile("roms/gone.7z", "not a zip");
    EXPECT_EQ(Rescan(), "Searching for ./roms/bare (yes)\n"
                        "Searching for ./roms/folder (yes)\n"
                        "Searching for ./roms/absent (no)\n"
                        "Searching for ./roms/gone (no)\n");
    EXPECT_EQ(ReadFile(MissingPath), Record("absent") + Record("gone"));
    // Nothing beside the catalogue and the list.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("cfg"), {}), 2);
}

// The old record must disappear and the file must remain with no bytes, so an empty result is
// still written out.
TEST_F(MissingTest, EmptyCatalogueWritesEmptyFile)
{
    WriteFile(MissingPath, Record("old"));
    EXPECT_EQ(Rescan(), "");
    EXPECT_TRUE(FileExists(MissingPath));
    EXPECT_EQ(ReadFile(MissingPath), "");
}

// Eleven characters and the zero byte fill the 12-byte name field exactly. A twelfth leaves no
// room for the terminator, so that game is reported and skipped while the ones on either side of
// it are still recorded.
TEST_F(MissingTest, NameTooLongForARecordIsNotRecorded)
{
    ReadCatalogueOf({ "elevenchars", "twelvechars1", "ok" });
    EXPECT_EQ(Rescan(), "Searching for ./roms/elevenchars (no)\n"
                        "Searching for ./roms/twelvechars1 (no)\n"
                        "twelvechars1: short name longer than 11 characters, not recorded\n"
                        "Searching for ./roms/ok (no)\n");
    std::string file = ReadFile(MissingPath);
    EXPECT_EQ(file, Record("elevenchars") + Record("ok"));
    EXPECT_EQ(file.substr(0, 12), std::string("elevenchars") + '\0');
}

// The new list takes effect only at the next load: the file gains "two", but the lookup still
// answers from the single record read before.
TEST_F(MissingTest, RescanChangesOnlyTheFileNotTheLoadedList)
{
    ReadCatalogueOf({ "one", "two" });
    WriteFile(MissingPath, Record("one"));
    Load();
    Rescan();
    EXPECT_EQ(ReadFile(MissingPath), Record("one") + Record("two"));
    EXPECT_EQ(MissingList.count, 1);
    EXPECT_EQ(IsMissing("two"), 0);
}

// A file that cannot be replaced is found out before any rom is probed.
TEST_F(MissingTest, FolderInPlaceOfTheFileGivesTheMessageAtOnce)
{
    ReadCatalogueOf({ "one", "two" });
    // The folder is given content so that the check below can tell whether anything in it was
    // removed.
    std::filesystem::create_directories(std::string(MissingPath) + "/inside");
    TestSetAutoDismiss(1);
    // The whole output is compared, so a single "Searching for" line ahead of the message would
    // fail the test.
    EXPECT_EQ(Rescan(), "Pause: Unable to open gamesifter-missing.cfg for writing\n");
    EXPECT_TRUE(FileExists(std::string(MissingPath) + "/inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("cfg"), {}), 2);
}

TEST_F(MissingTest, ReadOnlyFileGivesTheMessageAtOnceAndIsKept)
{
    // The superuser is not held back by permission bits, so the read-only file means something
    // only under an ordinary account.
    std::string skip = PlainUserSkipReason();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ReadCatalogueOf({ "one", "two" });
    WriteFile(MissingPath, Record("old"));
    ASSERT_EQ(chmod(MissingPath, 0444), 0);
    // The folder is left writable for everyone, so the file's own mode is the only obstacle. A
    // writer that renamed a new file over the old one would succeed here, and the kept record
    // shows that this does not happen.
    ASSERT_EQ(chmod("cfg", 0777), 0);
    EXPECT_EQ(RunAsPlainUser([&] {
        TestSetAutoDismiss(1);
        EXPECT_EQ(Rescan(), "Pause: Unable to open gamesifter-missing.cfg for writing\n");
        EXPECT_EQ(ReadFile(MissingPath), Record("old"));
    }), "");
}

TEST_F(MissingTest, LinkedFileIsRewrittenAndTheLinkStays)
{
    ReadCatalogueOf({ "one" });
    std::filesystem::create_directories("shared");
    WriteFile("shared/missing.cfg", Record("old"));
    // A mode that a newly created file would not usually get, so the check at the end notices if
    // the target was replaced by a new file instead of keeping its permissions.
    ASSERT_EQ(chmod("shared/missing.cfg", 0600), 0);
    // The target of a symbolic link is resolved from the folder holding the link, here cfg, hence
    // the leading "..".
    std::filesystem::create_symlink("../shared/missing.cfg", MissingPath);
    Rescan();
    EXPECT_TRUE(std::filesystem::is_symlink(MissingPath));
    EXPECT_EQ(ReadFile("shared/missing.cfg"), Record("one"));
    struct stat status;
    ASSERT_EQ(stat("shared/missing.cfg", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// None of the 30 games has a rom, so the new list needs 30 x 16 = 480 bytes and cannot fit under
// the 200-byte limit. The old list has to survive the failed write.
TEST_F(MissingTest, FailedWritesKeepTheOldFile)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; i++)
        names.push_back("game" + std::to_string(i));
    ReadCatalogueOf(names);
    WriteFile(MissingPath, Record("old"));
    // A full card: no file may grow past 200 bytes.
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered and the hard one is kept, because a process without
    // privileges may raise its soft limit again only up to the hard one. The signal is ignored
    // first, as its default action would end the test program instead of letting the write fail.
    struct rlimit saved, small;
    getrlimit(RLIMIT_FSIZE, &saved);
    small.rlim_cur = 200;
    small.rlim_max = saved.rlim_max;
    TestSetAutoDismiss(1);
    ConsoleCapture console;
    console.Start();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RescanMissing();
    // Lifted before anything is checked, so the limit covers the rescan and no later write of the
    // test program.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::vector<std::string> lines = Lines(console.Stop());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Pause: Unable to open gamesifter-missing.cfg for writing");
    EXPECT_EQ(ReadFile(MissingPath), Record("old"));
    // The catalogue and the old list: no partly written file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("cfg"), {}), 2);
}

// What the band holds once `text` is drawn over black at (100, y).
std::vector<Uint32> Band(int y)
{
    // Copies the 20 rows from y as they are now, 6400 pixels row by row, so two bands can be
    // compared as plain vectors.
    std::vector<Uint32> pixels;
    for (int row = y; row < y + 20; row++)
        for (int x = 0; x < 320; x++)
            pixels.push_back(ScreenPixel(x, row));
    return pixels;
}

// Paints on the real screen and destroys what the band held. A caller must therefore copy the band
// with Band() before asking for the expected one.
std::vector<Uint32> ExpectedBand(int y, const char* text)
{
    SDL_Rect band = { 0, (Sint16)y, 320, 20 };
    SDL_FillRect(ScreenSurface, &band, 0);
    gfxPrimitivesSetFont(Font7x13Bold, 7, 13);
    stringRGBA(ScreenSurface, 100, (Sint16)y, text, 255, 255, 255, 255);
    return Band(y);
}

// Each band is repainted on its own. The last game is found, so it moves the upper band to 3/3 but
// leaves the lower one on "lost", the game before it. Empty archives are enough, since only their
// presence counts.
TEST_F(MissingTest, ProgressBandsShowTheLastGameAndTheLastMissingOne)
{
    ReadCatalogueOf({ "first", "lost", "last" });
    WriteFile("roms/first.zip", "");
    WriteFile("roms/last.zip", "");
    InitVideo();
    Uint32 blue = ScreenColour(0, 0, 255);
    // A colour the rescan does not use, so the rows just outside the bands, 59 and 100, show
    // whether it painted too far.
    SDL_FillRect(ScreenSurface, NULL, blue);
    Rescan();

    // Both bands are copied before the first ExpectedBand call draws over the screen.
    std::vector<Uint32> progress = Band(60), message = Band(80);
    EXPECT_EQ(ScreenPixel(5, 65), 0u);
    EXPECT_EQ(ScreenPixel(5, 85), 0u);
    EXPECT_EQ(ScreenPixel(5, 59), blue);
    EXPECT_EQ(ScreenPixel(5, 100), blue);
    // Without some white in it, two plain black bands could compare equal and prove nothing about
    // the text.
    EXPECT_NE(std::count(progress.begin(), progress.end(), ScreenColour(255, 255, 255)), 0);
    EXPECT_EQ(progress, ExpectedBand(60, "[3/3] last"));
    EXPECT_EQ(message, ExpectedBand(80, "lost not found"));
}

TEST_F(MissingTest, NoMissingGameLeavesTheMessageBandAlone)
{
    ReadCatalogueOf({ "here" });
    WriteFile("roms/here.zip", "");
    InitVideo();
    Uint32 blue = ScreenColour(0, 0, 255);
    SDL_FillRect(ScreenSurface, NULL, blue);
    Rescan();
    EXPECT_EQ(ScreenPixel(5, 65), 0u);
    std::vector<Uint32> message = Band(80);
    // All 6400 pixels must still be blue, so the band is not even cleared when no game is missing.
    EXPECT_EQ(std::count(message.begin(), message.end(), blue), (long)message.size());
}

// No InitVideo call here: the null surface is the precondition, and the rescan has to open the
// screen before it paints its first band.
TEST_F(MissingTest, RescanOpensTheScreenItDrawsOn)
{
    ReadCatalogueOf({ "a" });
    ASSERT_EQ(ScreenSurface, nullptr);
    Rescan();
    ASSERT_NE(ScreenSurface, nullptr);
    EXPECT_EQ(ScreenPixel(5, 65), 0u);
}

TEST_F(MissingTest, LoadTakesWholeRecordsOnly)
{
    // The count is the file size divided by 16, rounded down: 40 bytes give two records and drop
    // the last 8, and 15 bytes give none. Contents are compared by length, since records hold zero
    // bytes.
    struct Row {
        std::string file;
        int count;
    } rows[] = {
        { Record("a") + Record("b") + "12345678", 2 },
        { "123456789012345", 0 },
        { "", 0 },
        { Record("a"), 1 },
    };
    for (const Row& row : rows) {
        WriteFile(MissingPath, row.file);
        EXPECT_EQ(Load(), "");
        EXPECT_EQ(MissingList.count, row.count) << row.file.size();
        if (row.count > 0)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(MissingList.records), 16 * row.count),
                      row.file.substr(0, 16 * row.count));
        else
            EXPECT_EQ(IsMissing("a"), 0);
    }
}

// With the filter off an absent list is a normal state: no probing, no message and no file made as
// a side effect.
TEST_F(MissingTest, AbsentFileWithFilterOffGivesEmptyListAndNoFile)
{
    ConfigSettings.FilterMissingGames = 0;
    ReadCatalogueOf({ "one" });
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(MissingList.count, 0);
    EXPECT_EQ(MissingList.records, nullptr);
    EXPECT_FALSE(FileExists(MissingPath));
}

// With the filter on, the load makes the missing file by a rescan and then reads it back, so the
// lookups answer from it at once. The archive of "two" is found silently, which leaves one line of
// output.
TEST_F(MissingTest, AbsentFileWithFilterOnIsRescannedThenLoaded)
{
    ConfigSettings.FilterMissingGames = 1;
    ReadCatalogueOf({ "one", "two" });
    WriteFile("roms/two.zip", "");
    EXPECT_EQ(Load(), "Searching for ./roms/one (no)\n");
    EXPECT_EQ(MissingList.count, 1);
    EXPECT_EQ(IsMissing("one"), 1);
    EXPECT_EQ(IsMissing("two"), 0);
}

// The rescan started by the load prints the first message, and the load prints the second when
// there is still nothing to read. The list ends up empty.
TEST_F(MissingTest, FileThatCanBeNeitherMadeNorReadShowsBothMessages)
{
    ConfigSettings.FilterMissingGames = 1;
    ReadCatalogueOf({ "one" });
    std::filesystem::create_directory(MissingPath);
    TestSetAutoDismiss(1);
    EXPECT_EQ(Load(), "Pause: Unable to open gamesifter-missing.cfg for writing\n"
                      "Pause: uanble to read or create gamesifter-missing.cfg\n");
    EXPECT_EQ(MissingList.count, 0);
}

TEST_F(MissingTest, DirectoryInPlaceOfTheFileCountsAsNoFile)
{
    ConfigSettings.FilterMissingGames = 0;
    std::filesystem::create_directory(MissingPath);
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(MissingList.count, 0);
}

TEST_F(MissingTest, IsMissingIgnoresCaseAndStopsAtTheRecord)
{
    // Twelve letters fill the name field with no zero byte, so a lookup must stop at the field's
    // end: the 12 letters match, but adding the carriage return that follows them does not. With
    // the two bytes added below the record is 16 long.
    std::string noNul = "abcdefghijkl\r\n";
    noNul += '\0';
    noNul += 'x';
    WriteFile(MissingPath, Record("PacMan") + noNul + Record("") + Record("b_z"));
    Load();
    ASSERT_EQ(MissingList.count, 4);
    struct Row {
        const char* name;
        int missing;
    } rows[] = {
        { "pacman", 1 }, { "PACMAN", 1 }, { "pacma", 0 }, { "pacmans", 0 }, { "pacman ", 0 },
        { "ABCDEFGHIJKL", 1 }, { "abcdefghijk", 0 }, { "abcdefghijkl\r", 0 }, { "abcdefghijklm", 0 },
        { "", 1 }, { "B_Z", 1 }, { "b_", 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsMissing(row.name), row.missing) << row.name;
}

TEST_F(MissingTest, LookupsAgreeWithAWalkOverManyRecords)
{
    // Names around the letters that case folding moves past "_" and "[".
    std::vector<std::string> names;
    const char* stems[] = { "a", "Z", "_", "[", "m", "Q`", "0", "~" };
    // Since 37 and 1000 share no factor, the 400 numbers all differ, and they come in scattered
    // order. For i = 9 the name is "Z333Z". The characters "_", "[" and "`" lie between "Z" and
    // "a", so they sort before or after the letters depending on which way case is folded.
    for (int i = 0; i < 400; i++)
        names.push_back(std::string(stems[i % 8]) + std::to_string(i * 37 % 1000) + stems[i / 8 % 8]);
    std::string file;
    for (const std::string& name : names)
        file += Record(name.substr(0, 11));
    WriteFile(MissingPath, file);
    Load();
    ASSERT_EQ(MissingList.count, 400);
    for (const std::string& stored : names) {
        std::string name = stored.substr(0, 11), upper = name, other = name + "x";
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        EXPECT_EQ(IsMissing(name.c_str()), 1) << name;
        EXPECT_EQ(IsMissing(upper.c_str()), 1) << upper;
        // The expected answer for the longer name is worked out by comparing it with every stored
        // name, so it does not rest on an assumption about the data.
        int walked = 0;
        for (const std::string& n : names)
            walked |= strcasecmp(n.substr(0, 11).c_str(), other.c_str()) == 0;
        EXPECT_EQ(IsMissing(other.c_str()), walked) << other;
    }
}

// The index against the walk it stands in for, on the same records and
// names, and the walk alone when the index cannot be had.
TEST_F(MissingTest, IndexAndWalkGiveTheSameAnswers)
{
    // The awkward records: a name stored twice in different case, an empty one, one of full length
    // and one without a terminator. With the 300 multiples of 7 up to 2093 they make 305.
    std::string file = Record("PacMan") + Record("pacman") + Record("") + Record("elevenchars") + "abcdefghijkl\r\n";
    file += std::string(2, '\0');
    for (int i = 0; i < 300; i++)
        file += Record((i % 2 ? "G" : "g") + std::to_string(i * 7));
    WriteFile(MissingPath, file);
    std::vector<std::string> names = { "pacman", "PACMAN", "pacma", "", "ELEVENCHARS", "elevenchar",
                                       "abcdefghijkl", "ABCDEFGHIJKLM", "g0", "G7", "g2093", "g2100", "[",
                                       "_", "@", "`" };
    // Steps of 3 mix hits and misses: 21 is a multiple of 7 and is stored, while 3 and 6 are not.
    for (int i = 0; i < 2200; i += 3)
        names.push_back("g" + std::to_string(i));
    for (int refused : { 0, 1 }) {
        // Set before the load, so that the list is read and searched under the same setting.
        NameIndexRefused = refused;
        Load();
        ASSERT_EQ(MissingList.count, 305);
        for (const std::string& name : names)
            EXPECT_EQ(IsMissing(name.c_str()), IsMissingByWalk(name.c_str())) << name << " refused " << refused;
        // Fixed answers, because two lookups that both said the same thing for every name would
        // also agree with each other.
        EXPECT_EQ(IsMissing("g2093"), 1);
        EXPECT_EQ(IsMissing("G2094"), 0);
    }
    NameIndexRefused = 0;
}

// Every game's remembered answer against the walk, for the whole capacity.
void ExpectMarksAgree(const char* when)
{
    // Goes past the games in use up to the full capacity, so marks left over from a longer
    // catalogue are caught too. A failed ASSERT leaves only this function, and the calling test
    // carries on.
    for (int i = 0; i < GameCatalogueCapacity; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        ASSERT_EQ(IsGameMissing(i), IsMissingByWalk(name != NULL ? name : "")) << when << ": game " << i;
    }
}

// The answers remembered per game against the lookups, as the catalogue and
// the list are replaced under them: a second read, whose texts take the
// memory the first one's freed (same lines, same sizes), a catalogue made by
// hand, a new list, an empty one, a game without a name, and no memory for
// the marks.
TEST_F(MissingTest, GameMarksGiveTheLookupsAnswers)
{
    WriteFile(MissingPath, Record("alpha") + Record("BETA") + Record("") + Record("gamma"));
    ReadCatalogueOf({ "alpha", "beta", "delta", "Gamma", "omega" });
    Load();
    // The first pass may have to work the answers out, and the second asks again with nothing
    // changed.
    ExpectMarksAgree("first asked");
    ExpectMarksAgree("remembered");

    // Chosen so that every position changes its answer: the five games go from 1,1,0,1,0 to
    // 0,0,1,0,1. A mark kept from the first catalogue would show at once.
    ReadCatalogueOf({ "delta", "omega", "alpha", "kappa", "beta" });
    ExpectMarksAgree("catalogue read again");

    WriteFile(MissingPath, Record("kappa") + Record("delta"));
    Load();
    ExpectMarksAgree("list loaded again");

    std::vector<GameRow> rows(3);
    rows[0].shortName = "KAPPA";
    rows[1].shortName = "alpha";
    rows[2].shortName = "Delta";
    SetCatalogue(rows);
    ExpectMarksAgree("catalogue made by hand");
    // Must come before the next line, which overwrites the entry's pointer to this text.
    KeepReachable(GameCatalogue.entries[1].shortName);
    GameCatalogue.entries[1].shortName = NULL;
    // A game without a name is looked up as the empty name, so this one empty record makes it
    // count as missing.
    WriteFile(MissingPath, Record(""));
    Load();
    ExpectMarksAgree("a game without a name");
    EXPECT_EQ(IsGameMissing(1), 1);

    MissingMarksRefused = 1;
    WriteFile(MissingPath, Record("alpha"));
    Load();
    ExpectMarksAgree("no marks");
    MissingMarksRefused = 0;

    std::filesystem::remove(MissingPath);
    // With the filter on, the load would rescan and write a new list instead of leaving an empty
    // one.
    ConfigSettings.FilterMissingGames = 0;
    Load();
    ExpectMarksAgree("no list");
    // An index just outside either end of the catalogue answers "not missing".
    EXPECT_EQ(IsGameMissing(-1), 0);
    EXPECT_EQ(IsGameMissing(GameCatalogueCapacity), 0);
}

// An apply, which asks the marks, shows exactly the games the one-game
// test passes, which asks the list.
TEST_F(MissingTest, ApplyHidesTheGamesTheMatchTestRejects)
{
    // The records hold the even numbers except those that leave 2 when divided by 8. Of the 150
    // even names 112 are thus recorded and 38 are not: 2, 10, 18 and so on up to 298. Every third
    // game has a capital G, so matching must also ignore case.
    std::vector<std::string> names;
    std::string file;
    for (int i = 0; i < 300; i++) {
        names.push_back((i % 3 ? "g" : "G") + std::to_string(i));
        if (i % 4 != 1)
            file += Record("g" + std::to_string(i * 2));
    }
    WriteFile(MissingPath, file);
    ReadCatalogueOf(names);
    Load();
    ConfigSettings.FilterMissingGames = 1;
    SetGroups({ { "Only", { RegexpFilter("t", FieldGame, "[02468]$") } } });
    // The second apply runs with the answers of the first already remembered and must show the
    // same games.
    for (int pass = 0; pass < 2; pass++) {
        ApplyFilter();
        int shown = 0;
        for (int i = 0; i < GameCatalogue.count; i++) {
            EXPECT_EQ(GameCatalogue.entries[i].visible != 0, MatchesFilter(GameCatalogue.entries[i]))
                << names[i] << " pass " << pass;
            shown += GameCatalogue.entries[i].visible;
        }
        // The bounds rule out an apply that hides everything and one that ignores the missing
        // list.
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 150);
    }
}

TEST_F(MissingTest, ReloadReplacesTheList)
{
    WriteFile(MissingPath, Record("a") + Record("b"));
    Load();
    WriteFile(MissingPath, Record("c"));
    Load();
    EXPECT_EQ(MissingList.count, 1);
    EXPECT_EQ(IsMissing("a"), 0);
    EXPECT_EQ(IsMissing("c"), 1);
}

// A stop signal in the middle of a rescan of 2000 games, on the program binary.
// Its console goes into a small pipe that the test stops reading once the
// rescan has begun, so the rescan cannot get further than the pipe holds
// until the signal has come.
class RescanRun : public BundledCardTest {
protected:
    // Reads `from` into `out` until `until` is in it (or, when empty, to the
    // end); false after a minute.
    static bool ReadUntil(int from, std::string& out, const std::string& until)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (until.empty() || out.find(until) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            struct pollfd ready = {from, POLLIN, 0};
            // A timeout or an interrupted wait goes back to the top, where the deadline is
            // checked, so a silent program cannot hold the test for much more than the minute.
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[512];
            ssize_t got = read(from, buffer, sizeof buffer);
            // The end of the output is success only when the caller asked to read to the end;
            // otherwise the awaited text never came.
            if (got <= 0)
                return until.empty();
            out.append(buffer, (size_t)got);
        }
        return true;
    }
};

TEST_F(RescanRun, StopSignalBetweenGamesKeepsTheOldFileOrNone)
{
    const int Games = 2000;
    std::string drivers;
    for (int i = 0; i < Games; i++) {
        char name[16];
        // Eleven characters, the longest name a record can hold, so every game would be recorded
        // if the rescan ran on.
        snprintf(name, sizeof name, "missing%04d", i);
        drivers += std::string("Game ") + name + "," + name + ",1990,Maker,,Genre,\"\"\n";
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    const std::string missingFile = card + "/cfg/gamesifter-missing.cfg";
    const std::string old = Record("oldgame") + Record("another");
    // START, left to Adv, up twice to Rescan Missing Games, B.
    const char* fromTheMenu = "200:8:1,250:8:0,400:2:1,450:2:0,600:0:1,650:0:0,800:0:1,850:0:0,"
                              "1000:13:1,1050:13:0,4000000000:14:0";
    const struct {
        const char* what;
        bool oldFile;
        const char* filterMissing;
        const char* buttons;
        int signal;
        const char* last;
    } cases[] = {
        // No list and Filter-Missing-Games on: start-up rescans.
        {"the rescan at start-up", false, "YES", "4000000000:14:0", SIGTERM, "Exiting on SIGTERM"},
        {"the rescan from the menu", true, "NO", fromTheMenu, SIGTERM, "Exiting on SIGTERM"},
        // A terminal that closes, and the quit key.
        {"SIGHUP in the rescan at start-up", false, "YES", "4000000000:14:0", SIGHUP, "Exiting on SIGHUP"},
        {"SIGQUIT in the rescan from the menu", true, "NO", fromTheMenu, SIGQUIT, "Exiting on SIGQUIT"},
    };
    for (const auto& c : cases) {
        WriteFile(card + "/cfg/gamesifter.cfg", std::string("RUN-ON-EXIT \"EXIT\"\nRepeat-Delay 10000\nUpdate-Image-Freq 100000\n") +
                                                    "Filter-Missing-Games " + c.filterMissing +
                                                    "\nFilter-Group \"All\" { \"All\" ALL REGEXP \".*\" }\n");
        // An earlier case may have left its list behind, and the start-up cases rescan only when
        // there is none.
        std::filesystem::remove(missingFile);
        if (c.oldFile)
            WriteFile(missingFile, old);
        int console[2];
        ASSERT_EQ(pipe(console), 0);
        // The call returns the size really set, which may be rounded up. The bound on searched
        // games below counts on exactly 4096.
        ASSERT_EQ(fcntl(console[0], F_SETPIPE_SZ, 4096), 4096);
        RunningBinary running = StartBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", c.buttons}}, console[1]);
        // The test's own copy of the writing end has to go, or the pipe would never report its end
        // and the last read would run into the deadline.
        close(console[1]);
        ASSERT_GT(running.pid, 0);
        std::string out;
        bool begun = ReadUntil(console[0], out, "Searching for ");
        size_t readBeforeSignal = out.size();
        kill(running.pid, c.signal);
        // Draining the pipe frees a program blocked on a write, so that it can reach its exit.
        // This has to come before waiting for it to finish.
        bool ended = ReadUntil(console[0], out, "");
        close(console[0]);
        RunResult run = FinishBinary(running, 60);
        // Checked only after the program has been waited for, so a failure here does not leave it
        // running.
        ASSERT_TRUE(begun) << c.what << "\n" << out;
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
        std::vector<std::string> lines = Lines(out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.last) << c.what;
        // Up to the signal at most what was read, the pipe's 4 KB and the
        // program's 4 KB buffer were written; then one game more at most.
        size_t searched = std::count_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return line.rfind("Searching for ", 0) == 0; });
        const size_t lineSize = std::string("Searching for ./roms/missing0000 (no)\n").size();
        // A line is 38 bytes, so after 512 bytes read the limit is 8704 / 38 + 2 = 231 games, far
        // below 2000. A rescan that ignored the signal would go well beyond it.
        EXPECT_LE(searched, (readBeforeSignal + 8192) / lineSize + 2) << c.what;
        if (c.oldFile)
            EXPECT_TRUE(ReadFile(missingFile) == old) << c.what << ": the old list is not kept";
        else
            EXPECT_FALSE(FileExists(missingFile)) << c.what;
        std::vector<std::string> cfg;
        for (const auto& entry : std::filesystem::directory_iterator(card + "/cfg"))
            cfg.push_back(entry.path().filename().string());
        // Directory entries come in no fixed order, so they are sorted before the comparison.
        std::sort(cfg.begin(), cfg.end());
        std::vector<std::string> expected = {"gamesifter-drivers.cfg", "gamesifter-favorites.cfg", "gamesifter.cfg"};
        // Position 2 keeps the expected names sorted: "-" comes before ".", so the list stands
        // after the favorites and ahead of gamesifter.cfg. Any temporary file left by the stopped
        // rescan would show up as an extra name.
        if (c.oldFile)
            expected.insert(expected.begin() + 2, "gamesifter-missing.cfg");
        EXPECT_EQ(cfg, expected) << c.what;
    }
}

}
