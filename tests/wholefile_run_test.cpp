// Whole runs of the program on card files it cannot read whole: what was
// not read is never written over, and nothing in a file's place makes the
// program (or the checker) wait.
#include "platform/test_platform.h"
#include "support/harness.h"
#include "support/plainuser.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// START, left to Adv, up to Toggle Favorite, B (on the first game of the
// list), then L and R together to leave.
const char ToggleAndLeave[] = "200:8:1,250:8:0,400:2:1,450:2:0,600:0:1,650:0:0,800:13:1,850:13:0,"
                              "1000:10:1,1100:11:1,1200:10:0,1200:11:0";
const char Leave[] = "200:10:1,300:11:1,400:10:0,400:11:0";

bool HasLine(const std::string& out, const std::string& line)
{
    std::vector<std::string> lines = Lines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A file as far as a test can tell it was not replaced: the same inode,
// size, time and first bytes.
struct FileMark {
    ino_t inode = 0;
    off_t size = 0;
    time_t written = 0;
    mode_t mode = 0;
    std::string head;
};

FileMark MarkOf(const std::string& path)
{
    FileMark mark;
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return mark;
    mark.inode = status.st_ino;
    mark.size = status.st_size;
    mark.written = status.st_mtime;
    mark.mode = status.st_mode;
    std::ifstream file(path, std::ios::binary);
    char bytes[256];
    file.read(bytes, sizeof bytes);
    mark.head.assign(bytes, (size_t)file.gcount());
    return mark;
}

bool operator==(const FileMark& a, const FileMark& b)
{
    return a.inode == b.inode && a.size == b.size && a.written == b.written && a.mode == b.mode && a.head == b.head;
}

// The environment that preloads the read shim into the program, through
// the emulator in a cross build.
std::map<std::string, std::string> ShimFor(const std::string& file, const std::string& mode)
{
    std::map<std::string, std::string> env = {{"GAMESIFTER_SHIM_FILE", file}, {"GAMESIFTER_SHIM_READ", mode},
                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    if (emulator != nullptr && *emulator != '\0')
        env["QEMU_SET_ENV"] = std::string("LD_PRELOAD=") + GAMESIFTER_READ_SHIM;
    else
        env["LD_PRELOAD"] = GAMESIFTER_READ_SHIM;
    return env;
}

class WholeFileRun : public BundledCardTest {
protected:
    std::string Favorites() const { return card + "/cfg/gamesifter-favorites.cfg"; }
    std::string Missing() const { return card + "/cfg/gamesifter-missing.cfg"; }
    RunResult Toggle(std::map<std::string, std::string> env = {})
    {
        env["GAMESIFTER_TEST_BUTTONS"] = ToggleAndLeave;
        env["GAMESIFTER_TEST_DISMISS"] = "1";
        return RunBinary(program, {}, env);
    }
};

// A favorites file read only in part: the toggle says why and saves
// nothing, the list marks what was read.
TEST_F(WholeFileRun, FavoritesNotReadWholeAreKeptAsTheyAre)
{
    const std::string names = "astromin\r\neelbrawl\r\nknightsh\r\n";
    const struct {
        const char* what;
        std::string content;
        const char* shimMode;
        const char* box;
        const char* console;
    } cases[] = {
        {"a NUL byte", std::string("astromin\r\n\0\r\neelbrawl\r\nknightsh\r\n", 31), nullptr,
         "Pause: Favorites not saved: NUL byte in line 2",
         "./cfg/gamesifter-favorites.cfg: NUL byte in line 2; the rest of the file is not read"},
        {"a file that ends early", names, "short", "Pause: Favorites not saved: file read only in part", nullptr},
        {"a read error part-way", names, "error", "Pause: Favorites not saved: error reading file", nullptr},
    };
    for (const auto& c : cases) {
        WriteFile(Favorites(), c.content);
        FileMark before = MarkOf(Favorites());
        RunResult run = Toggle(c.shimMode ? ShimFor("/cfg/gamesifter-favorites.cfg", c.shimMode)
                                          : std::map<std::string, std::string>{});
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.out << run.err;
        EXPECT_TRUE(HasLine(run.out, c.box)) << c.what << "\n" << run.out;
        if (c.console != nullptr) {
            EXPECT_TRUE(HasLine(run.out, c.console)) << c.what << "\n" << run.out;
        }
        EXPECT_EQ(ReadFile(Favorites()), c.content) << c.what;
        EXPECT_TRUE(MarkOf(Favorites()) == before) << c.what;
    }
    // What was read still counts: astromin before the NUL is marked.
    WriteFile(Favorites(), cases[0].content);
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave}});
    EXPECT_TRUE(HasLine(run.out, "  astromin")) << run.out;
    EXPECT_FALSE(HasLine(run.out, "  eelbrawl")) << run.out;
}

// A file larger than any memory: sparse, so that it costs the card nothing.
TEST_F(WholeFileRun, FavoritesTooLargeForMemoryAreKeptAsTheyAre)
{
    if (ReadFile("/proc/sys/vm/overcommit_memory").rfind("1", 0) == 0)
        GTEST_SKIP() << "memory is overcommitted without limit here: the allocation would not fail";
    WriteFile(Favorites(), "astromin\r\n");
    std::filesystem::resize_file(Favorites(), 1ULL << 40);
    FileMark before = MarkOf(Favorites());
    RunResult run = Toggle({{"ASAN_OPTIONS", "allocator_may_return_null=1"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, "Pause: Favorites not saved: no memory to read it")) << run.out;
    EXPECT_NE(run.out.find("Unable to allocate "), std::string::npos) << run.out;
    EXPECT_TRUE(MarkOf(Favorites()) == before);
}

// Root reads any file, so the file no one may read is tried as a plain
// user; it may be written, so only the read stands in the way.
TEST_F(WholeFileRun, UnreadableFavoritesAreKeptAsTheyAre)
{
    std::string skip = PlainUserSkipReason();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    WriteFile(Favorites(), "astromin\r\n");
    chmod(Favorites().c_str(), 0222);
    chmod((card + "/cfg").c_str(), 0777);
    chmod(card.c_str(), 0755);
    FileMark before = MarkOf(Favorites());
    ASSERT_EQ(before.mode & 07777, 0222u);
    std::string failure = RunAsPlainUser([&] {
        RunResult run = Toggle();
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(HasLine(run.out, "Pause: Favorites not saved: file cannot be read")) << run.out;
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(MarkOf(Favorites()) == before);
    EXPECT_EQ(ReadFile(Favorites()), "astromin\r\n");
}

// The same for the missing-games list: a rescan from the menu keeps a
// list it could not read whole and probes nothing.
TEST_F(WholeFileRun, RescanKeepsAMissingListNotReadWhole)
{
    const std::string old = ReadFile(Missing());
    ASSERT_FALSE(old.empty());
    // START, left to Adv, up twice to Rescan Missing Games, B, then leave.
    const char* rescan = "200:8:1,250:8:0,400:2:1,450:2:0,600:0:1,650:0:0,800:0:1,850:0:0,1000:13:1,1050:13:0,"
                         "1200:10:1,1300:11:1,1400:10:0,1400:11:0";
    for (const char* mode : {"short", "error"}) {
        std::map<std::string, std::string> env = ShimFor("/cfg/gamesifter-missing.cfg", mode);
        env["GAMESIFTER_TEST_BUTTONS"] = rescan;
        env["GAMESIFTER_TEST_DISMISS"] = "1";
        // The menu stays open after its rescan: the script ends the run.
        RunResult run = RunBinary(program, {}, env);
        EXPECT_EQ(run.status, TestScriptEndedStatus) << mode << "\n" << run.out << run.err;
        const char* box = std::string(mode) == "short" ? "Pause: Missing list kept: file read only in part"
                                                        : "Pause: Missing list kept: error reading file";
        EXPECT_TRUE(HasLine(run.out, box)) << mode << "\n" << run.out;
        EXPECT_EQ(run.out.find("Searching for "), std::string::npos) << mode;
        EXPECT_EQ(ReadFile(Missing()), old) << mode;
    }
    // With Filter-Missing-Games on, start-up rescans a list it could not
    // read; the rescan keeps it, and the checker says so without writing.
    const std::string config = ReadFile(card + "/cfg/gamesifter.cfg");
    const std::string off = "Filter-Missing-Games NO";
    ASSERT_NE(config.find(off), std::string::npos);
    WriteFile(card + "/cfg/gamesifter.cfg",
              config.substr(0, config.find(off)) + "Filter-Missing-Games YES" + config.substr(config.find(off) + off.size()));
    std::map<std::string, std::string> env = ShimFor("/cfg/gamesifter-missing.cfg", "short");
    env["GAMESIFTER_TEST_BUTTONS"] = Leave;
    env["GAMESIFTER_TEST_DISMISS"] = "1";
    for (const char* binary : {program.c_str(), GAMESIFTER_CHECK_BINARY}) {
        std::vector<std::string> args;
        if (binary != program.c_str())
            args.push_back(card);
        RunResult run = RunBinary(binary, args, env);
        EXPECT_NE(run.out.find("Missing list kept: file read only in part"), std::string::npos) << binary << "\n"
                                                                                               << run.out;
        EXPECT_NE(run.out.find("uanble to read or create gamesifter-missing.cfg"), std::string::npos) << binary;
        EXPECT_EQ(run.out.find("Searching for "), std::string::npos) << binary;
        EXPECT_EQ(ReadFile(Missing()), old) << binary;
    }
}

// Seconds a run took.
double Timed(const std::function<RunResult()>& run, RunResult& result)
{
    auto start = std::chrono::steady_clock::now();
    result = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A FIFO in the place of each card file: the open does not wait for a
// writer that never comes. Each run ends about as soon as a plain one.
TEST_F(WholeFileRun, FifoInPlaceOfACardFileHoldsNothingUp)
{
    RunResult plain;
    double plainSeconds = Timed([&] { return RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave}}); }, plain);
    ASSERT_EQ(plain.status, 0) << plain.out;
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"gamesifter-drivers.cfg", "Pause: Unable to find drivers ./cfg/gamesifter-drivers.cfg"},
        {"gamesifter.cfg", "Pause: ./cfg/gamesifter.cfg not found"},
        {"gamesifter-favorites.cfg", nullptr},
        {"gamesifter-missing.cfg", nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = card + "/cfg/" + c.file;
        const std::string kept = dir + "/kept";
        std::filesystem::rename(path, kept);
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        RunResult run;
        double seconds = Timed(
            [&] {
                RunningBinary running = StartBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave},
                                                                  {"GAMESIFTER_TEST_DISMISS", "1"}});
                return FinishBinary(running, 60);
            },
            run);
        EXPECT_NE(run.status, 128 + SIGKILL) << c.file << ": still waiting after a minute";
        EXPECT_LT(seconds, 2 * plainSeconds + 1) << c.file;
        if (c.shown != nullptr) {
            EXPECT_TRUE(HasLine(run.out, c.shown)) << c.file << "\n" << run.out;
        } else {
            EXPECT_EQ(run.status, 0) << c.file << "\n" << run.out;
        }

        RunResult check;
        seconds = Timed(
            [&] {
                RunningBinary running = StartBinary(GAMESIFTER_CHECK_BINARY, {card});
                return FinishBinary(running, 60);
            },
            check);
        EXPECT_NE(check.status, 128 + SIGKILL) << c.file << ": the checker still waits after a minute";
        EXPECT_LT(seconds, 2 * plainSeconds + 1) << c.file;
        if (c.shown != nullptr) {
            EXPECT_NE(check.out.find(std::string(c.shown).substr(7)), std::string::npos) << c.file << "\n" << check.out;
        }
        EXPECT_TRUE(std::filesystem::is_fifo(path)) << c.file;
        std::filesystem::remove(path);
        std::filesystem::rename(kept, path);
    }
}

// Names of no stored game cost a start what names of games cost: each once,
// in an array that doubles. Each start is timed twice, the faster kept.
TEST_F(WholeFileRun, ManyUnlistedFavoritesStartAboutAsFastAsNone)
{
    auto fastestStart = [&](const std::string& favorites, RunResult& run) {
        WriteFile(Favorites(), favorites);
        double fastest = 1e9;
        for (int i = 0; i < 2; i++)
            fastest = std::min(fastest, Timed([&] { return RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave}}); }, run));
        EXPECT_EQ(run.status, 0) << run.err;
        return fastest;
    };
    const std::vector<std::string> games = {"astromin", "eelbrawl", "knightsh", "moonmail"};
    std::string unlisted, listed;
    for (int i = 0; i < 200000; i++) {
        unlisted += "gone" + std::to_string(i) + "\r\n";
        listed += games[i % games.size()] + "\r\n";
    }
    RunResult run;
    double plain = fastestStart("", run);
    double withListed = fastestStart(listed, run);
    double withUnlisted = fastestStart(unlisted, run);
    EXPECT_TRUE(HasLine(run.out, "  gone199999"));
    std::ostringstream figures;
    figures << "plain " << plain << " s, 200,000 listed " << withListed << " s, 200,000 unlisted " << withUnlisted << " s";
    EXPECT_LT(withUnlisted - plain, 2 * (withListed - plain) + 0.25) << figures.str();
    // The figure on this machine itself; an emulator's is its own.
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    if (emulator == nullptr || *emulator == '\0') {
        EXPECT_LT(withUnlisted - plain, 1.0) << figures.str();
    }
    // A toggle keeps every one of them, once.
    RunResult toggled = Toggle();
    ASSERT_EQ(toggled.status, 0) << toggled.out;
    EXPECT_EQ(ReadFile(Favorites()), "astromin\r\n" + unlisted);
}

// A start removes what saves cut off left, once it is a minute old, and
// nothing of any other name: a user's backups stay however old they are.
TEST_F(WholeFileRun, StartRemovesOldLeftoversOnly)
{
    const struct {
        const char* name;
        long age;
        bool removed;
    } files[] = {
        {"gamesifter-favorites.cfg.gamesifter-tmp-Old001", 3600, true},
        {"gamesifter-missing.cfg.gamesifter-tmp-Old002", 3600, true},
        {"gamesifter-favorites.cfg.gamesifter-tmp-New001", 0, false},
        {"gamesifter-favorites.cfg.backup", 86400, false},
        {"gamesifter-favorites.cfg.bak001", 86400, false},
        {"gamesifter-missing.cfg.bak001", 86400, false},
        {"gamesifter-favorites.cfg.Ab3dE9", 86400, false},
    };
    for (const auto& f : files) {
        const std::string path = card + "/cfg/" + f.name;
        WriteFile(path, "kept");
        struct timeval now;
        gettimeofday(&now, nullptr);
        struct timeval times[2] = {{now.tv_sec - f.age, 0}, {now.tv_sec - f.age, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    const std::string favorites = ReadFile(Favorites());
    RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave}});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const auto& f : files)
        EXPECT_EQ(FileExists(card + "/cfg/" + f.name), !f.removed) << f.name;
    EXPECT_EQ(ReadFile(Favorites()), favorites);
}

// A NUL byte ends a text for its readers: the console and the checker name
// the file and the line, so that what is lost can be found.
TEST_F(WholeFileRun, NulBytesAreNamedWithTheirLine)
{
    const struct {
        const char* file;
        const char* after;
        int line;
    } cases[] = {
        {"gamesifter-drivers.cfg", "Astro Miner II,", 5},
        {"gamesifter.cfg", "Repeat-Delay", 8},
        {"gamesifter-favorites.cfg", "eelbrawl", 2},
    };
    for (const auto& c : cases) {
        const std::string path = card + "/cfg/" + c.file;
        const std::string original = ReadFile(path);
        size_t at = original.find(c.after);
        ASSERT_NE(at, std::string::npos) << c.file;
        std::string broken = original;
        broken.insert(at + strlen(c.after), 1, '\0');
        WriteFile(path, broken);
        RunResult run = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", Leave}, {"GAMESIFTER_TEST_DISMISS", "1"}});
        const std::string line = std::to_string(c.line);
        EXPECT_TRUE(HasLine(run.out, "./cfg/" + std::string(c.file) + ": NUL byte in line " + line +
                                         "; the rest of the file is not read"))
            << c.file << "\n" << run.out;
        RunResult check = RunBinary(GAMESIFTER_CHECK_BINARY, {card});
        EXPECT_NE(check.out.find("cfg/" + std::string(c.file) + ":" + line +
                                 ": warning: a NUL byte: the selector reads no further than this"),
                  std::string::npos)
            << c.file << "\n" << check.out;
        WriteFile(path, original);
    }
}

}
