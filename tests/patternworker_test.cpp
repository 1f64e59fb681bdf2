// REGEXP filters matched once, in a worker under one filter's limits, on
// catalogues of 2000 titles as arcade sets are named and of 511-character
// lines: the sets are what regexec in the selector would give, costly
// patterns are refused within the limit, verdicts repeat, a worker killed
// from outside blames nothing, and nothing a pattern does grows the
// selector. Only cases far from a limit are here: the answers must not
// depend on how fast or loaded the machine is.
#include "support/harness.h"

#include "bench/card_writer.h"
#include "bench/pattern_samples.h"
#include "config/groups.h"
#include "config/patterncase.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "guard/patternworker.h"
#include "platform/platform.h"
#include "platform/test_platform.h"

#include <regex.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace {

// 30 one-character branches in a tree of two-branch groups: it matches
// almost any character, wherever a search begins.
const std::string Tree = "((((( |A)|(E|R))|((S|I)|(O|T)))|(((N|L)|(U|D))|((P|G)|C)))|((((B|H)|(M|,))|((F|K)|(W|2)))|"
                         "(((V|Y)|(1|0))|((9|-)|J))))";
const std::string Tree16 = "((((A|E)|(I|O))|((U|R)|(S|T)))|(((N|L)|(C|D))|((M|P)|(H|G))))";

double WallSeconds()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return now.tv_sec + now.tv_usec / 1e6;
}

// What the tests do to the workers as they start.
int WorkersStarted = 0;
int KillsLeft = 0;
void CountWorker(pid_t) { WorkersStarted++; }
void KillWorker(pid_t worker)
{
    WorkersStarted++;
    if (KillsLeft-- > 0)
        kill(worker, SIGKILL);
}
void StopWorker(pid_t worker) { kill(worker, SIGSTOP); }
pid_t NoFork()
{
    errno = EAGAIN;
    return -1;
}

class PatternWorkerTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        TestSetAutoDismiss(1);
        UseCatalogue(SampleDriversFile(SampleGames(2000)));
        ASSERT_EQ(GameCatalogue.count, 2000);
    }

    void TearDown() override
    {
        PatternWorkerFork = SavedFork;
        PatternWorkerStarted = nullptr;
        FreeFilterGroups();
        // No worker outlives its job, whatever became of it.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        CardTest::TearDown();
    }

    void UseCatalogue(const std::string& drivers)
    {
        WriteFile("cfg/gamesifter-drivers.cfg", drivers);
        ConsoleCapture quiet;
        quiet.Start();
        ReadDrivers();
        quiet.Stop();
    }

    // Reads `text` as the main file, its console in `out`; with
    // `keepReader`, as the start-up reads it.
    void Parse(const std::string& text, bool keepReader = false)
    {
        FreeFilterGroups();
        if (keepReader)
            KeepPatternReaderForFirstSet();
        console.Start();
        CatchExit([&] { ParseConfig(text.c_str()); });
        out = console.Stop();
    }

    // A card of one group of REGEXP filters on `field`, one per pattern.
    static std::string Card(const std::vector<std::string>& patterns, const char* field = "ALL")
    {
        std::string text = "Filter-Group \"G\" {\n";
        for (size_t i = 0; i < patterns.size(); i++)
            text += "    \"F" + std::to_string(i) + "\" " + field + " REGEXP \"" + patterns[i] + "\"\n";
        return text + "}\n";
    }

    // Applies filter `f` of group `g` and returns its console.
    std::string Apply(int g, int f)
    {
        ConfigSettings.CurrentGroup = g;
        ConfigSettings.Groups[g].currentFilterIndex = f;
        console.Start();
        ApplyFilter();
        return console.Stop();
    }

    // Every REGEXP filter read, applied, against regexec of the same
    // patterns here on every game: the same games, or the filter was
    // refused with its box. Returns how many were compared.
    int CompareEveryRegexpFilter(const std::string& what)
    {
        int compared = 0;
        ConfigSettings.FilterMissingGames = 0;
        for (int g = 0; g < ConfigSettings.GroupCount; g++) {
            for (int f = 0; f < ConfigSettings.Groups[g].count; f++) {
                const Filter& filter = ConfigSettings.Groups[g].filters[f];
                if (filter.op != OpRegexp)
                    continue;
                std::string said = Apply(g, f);
                if (said.find("Pause: ") != std::string::npos || filter.values[2].set->refused)
                    continue;
                regex_t include, exclude;
                EXPECT_EQ(regcomp(&include, filter.values[0].text, REG_EXTENDED | REG_NOSUB), 0);
                const char* excludeText = filter.values[1].text;
                if (excludeText != nullptr) {
                    EXPECT_EQ(regcomp(&exclude, excludeText, REG_EXTENDED | REG_NOSUB), 0);
                }
                char text[FieldTextSize];
                for (int i = 0; i < GameCatalogue.count; i++) {
                    BuildFieldText(filter.field, GameCatalogue.entries[i], text, sizeof text);
                    bool passes = regexec(&include, text, 0, nullptr, 0) == 0 &&
                                  (excludeText == nullptr || regexec(&exclude, text, 0, nullptr, 0) != 0);
                    if (passes != (GameCatalogue.entries[i].visible != 0)) {
                        ADD_FAILURE() << what << ": filter \"" << filter.description << "\" on game " << i << " ("
                                      << text << ")";
                        break;
                    }
                }
                regfree(&include);
                if (excludeText != nullptr)
                    regfree(&exclude);
                compared++;
            }
        }
        return compared;
    }

    void InstallSkin()
    {
        std::filesystem::create_directories(dir + "/skins");
        std::filesystem::copy_file(GAMESIFTER_SOURCE_DIR "/card/skins/gp2xmenu.bmp", dir + "/skins/gp2xmenu.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The selector's own peak (its VmHWM once the list is up) with a card
    // of one filter on `pattern` (no filter for an empty one); the list is
    // up by `listAt` on the test's clock, after the boxes.
    double SelectorPeak(const std::string& pattern, int listAt = 1)
    {
        WriteFile("cfg/gamesifter.cfg", pattern.empty() ? "" : Card({ pattern }, "DESC"));
        InstallSkin();
        InstallProgram(dir + "/gamesifter");
        // Its first screenshot goes to a pipe no one reads: there the list
        // is up and the selector waits, to be looked at.
        std::string shot = dir + "/shot";
        std::remove(shot.c_str());
        EXPECT_EQ(mkfifo(shot.c_str(), 0600), 0);
        RunningBinary running = StartBinary(dir + "/gamesifter", {},
                                            { { "SDL_VIDEODRIVER", "dummy" },
                                              { "GAMESIFTER_TEST_DISMISS", "1" },
                                              { "GAMESIFTER_TEST_SCREENSHOTS", std::to_string(listAt) + ":" + shot } });
        for (int wait = 0; OutputSoFar(running).find("Starting Game Selector") == std::string::npos; wait++) {
            if (wait == 6000) {
                ADD_FAILURE() << "no list after a minute: " << OutputSoFar(running);
                break;
            }
            usleep(10000);
        }
        usleep(100000);
        std::string status = ReadFile("/proc/" + std::to_string(running.pid) + "/status");
        RunResult result = FinishBinary(running, 0);
        lastOut = OutputSoFar(running) + result.out;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(status, m, std::regex("VmHWM:\\s+([0-9]+) kB")));
        return std::stod(m[1]) * 1024;
    }

    pid_t (*SavedFork)() = PatternWorkerFork;
    ConsoleCapture console;
    std::string out;
    std::string lastOut;
};

// The bundled card on its own catalogue and on the sample titles, the
// benchmark's card, patterns users write, and every configuration of the
// fuzz corpus: each REGEXP filter's set is regexec's, game for game.
TEST_F(PatternWorkerTest, SetsAreWhatRegexpGivesGameForGame)
{
    std::vector<SampleGame> games = SampleGames(2000);
    std::string bundled = ReadFile(GAMESIFTER_SOURCE_DIR "/card/cfg/gamesifter.cfg");
    WriteCard(dir + "/bench", 20, 0);
    std::string bench = ReadFile(dir + "/bench/cfg/gamesifter.cfg");
    std::string users = Card({ TitleList(games, 4000), "^([^ ]{1,12} ){1,6}[^ ]{1,12}$", "\\bturbo\\b", "\\<II\\>",
                               "[[:digit:]]", "(.{0,20}(II|2)){1,3}$", "^$", ".", "^(PAC|GALAX|DIG DUG)" },
                             "DESC");
    int compared = 0;
    for (const std::string& card : { bundled, bench, users }) {
        Parse(card);
        compared += CompareEveryRegexpFilter("sample titles");
    }
    // FAVORITE's two texts, with favorites on some games.
    for (int i = 0; i < GameCatalogue.count; i += 7)
        GameCatalogue.entries[i].favorite = 1;
    Parse(Card({ "^T", "E$", "FALSE|NOTHING", "^(TRUE|FALSE)$" }, "FAVORITE"));
    compared += CompareEveryRegexpFilter("favorites");
    int fuzzed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GAMESIFTER_SOURCE_DIR "/fuzz/corpus/config_fuzz")) {
        Parse(ReadFile(entry.path().string()));
        fuzzed += CompareEveryRegexpFilter(entry.path().filename().string());
    }
    EXPECT_GE(fuzzed, 5);
    // The bundled card on its own catalogue.
    std::string drivers = ReadFile(GAMESIFTER_SOURCE_DIR "/card/cfg/gamesifter-drivers.cfg");
    UseCatalogue(drivers);
    Parse(bundled);
    compared += CompareEveryRegexpFilter("bundled card");
    EXPECT_GE(compared, 30);
}

// The shapes that once passed untried: refused as too costly at their
// first apply, with today's box, within the filter's limit of wall time;
// a pattern users write on the same catalogue is taken.
TEST_F(PatternWorkerTest, CostlyPatternsAreRefusedWithinTheLimit)
{
    const struct {
        std::string pattern;
        bool longLines;
        bool refused;
    } cases[] = {
        { ".*" + Tree + "^", false, true },
        { " .*~", true, true },
        { "E.*~", true, true },
        // "X?" first: a quoted value that starts with "(" is read in
        // parenthesis mode.
        { "X?" + Tree16 + ".*~", true, true },
        { "PAC", true, false },
        { "PAC", false, false },
    };
    // The refused ones cost three times the limit and more here: a limit of
    // a quarter of the filter's makes every build refuse them far from it.
    const double slowdown = PlatformConsoleSlowdown();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + (c.longLines ? " on lines of 511 characters" : " on titles"));
        TestSetConsoleSlowdown(c.refused ? slowdown * 4 : slowdown);
        UseCatalogue(SampleDriversFile(c.longLines ? LongLineGames(2000) : SampleGames(2000)));
        Parse(Card({ c.pattern }));
        EXPECT_EQ(out.find("Pause:"), std::string::npos) << out;
        double start = WallSeconds();
        std::string said = Apply(0, 0);
        double waited = WallSeconds() - start;
        EXPECT_LE(waited, PatternWorkerWaitLimit());
        std::string box = "Pause: Regexp too costly for this console: " + c.pattern + "\n";
        if (c.refused) {
            std::vector<std::string> lines = Lines(WithoutTrialFigures(said));
            ASSERT_EQ(lines.size(), 2u) << said;
            EXPECT_EQ(lines[0], "Pattern refused, it ...; a filter may take 14 MB and 3 s: " + c.pattern);
            EXPECT_EQ(lines[1] + "\n", box);
            EXPECT_EQ(ConfigSettings.Groups[0].filters[0].matchCount, 0);
            // Refused once: the next apply reads the set and says nothing.
            EXPECT_EQ(Apply(0, 0), "");
        } else {
            EXPECT_EQ(said, "");
            EXPECT_GT(ConfigSettings.Groups[0].filters[0].matchCount, 0);
        }
    }
    TestSetConsoleSlowdown(slowdown);
}

// Ten lists of titles, each a few megabytes: every start of the program
// shows the same boxes (none) and the same lists, stepping through all
// ten, and the checker says the same.
TEST_F(PatternWorkerTest, TenListsGiveTheSameBoxesInEveryStart)
{
    std::vector<SampleGame> games = SampleGames(2000);
    std::vector<std::string> lists;
    for (int i = 0; i < 10; i++)
        lists.push_back(TitleList(std::vector<SampleGame>(games.begin() + i * 150, games.end()), 4000));
    WriteFile("cfg/gamesifter.cfg", "Update-Image-Freq 100000\n" + Card(lists, "DESC"));
    InstallSkin();
    InstallProgram(dir + "/gamesifter");
    // R ten times, each after the list of the last is drawn.
    std::string buttons;
    for (int i = 0; i < 10; i++)
        buttons += std::string(i ? "," : "") + std::to_string(200 + i * 200) + ":11:1," +
                   std::to_string(220 + i * 200) + ":11:0";
    std::set<std::string> shown;
    for (int start = 0; start < 20; start++) {
        RunResult run = RunBinary(dir + "/gamesifter", {},
                                  { { "SDL_VIDEODRIVER", "dummy" }, { "GAMESIFTER_TEST_DISMISS", "1" },
                                    { "GAMESIFTER_TEST_BUTTONS", buttons } });
        std::string boxes;
        for (const std::string& line : Lines(run.out))
            if (line.rfind("Pause: ", 0) == 0 || line.rfind("Pattern refused", 0) == 0)
                boxes += line + "\n";
        shown.insert(boxes);
    }
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(*shown.begin(), "");
    for (int i = 0; i < 3; i++) {
        RunResult checked = RunBinary(GAMESIFTER_CHECK_BINARY, { dir });
        EXPECT_EQ(checked.out.find("pattern"), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("Regexp"), std::string::npos) << checked.out;
    }
}

// The checker matches every filter as the selector does at its first
// apply, and says what it refused at the line and column of the pattern.
TEST_F(PatternWorkerTest, TheCheckerReportsARefusalAtItsPattern)
{
    WriteFile("cfg/gamesifter.cfg", "Filter-Group \"G\" {\n"
                                    "    \"Fine\" DESC REGEXP \"^PAC\"\n"
                                    "    \"All\"  ALL  REGEXP \".\" EXCLUDE \".*" + Tree + "^\"\n"
                                    "}\n");
    // A quarter of the filter's limit, far from what the EXCLUDE costs.
    RunResult checked =
        RunBinary(GAMESIFTER_CHECK_BINARY, { dir },
                  { { "GAMESIFTER_TEST_CONSOLE_SLOWDOWN", std::to_string(PlatformConsoleSlowdown() * 4) } });
    std::string refused = "cfg/gamesifter.cfg:3:36: EXCLUDE regexp too costly for this console: .*" + Tree + "^\n";
    EXPECT_NE(checked.out.find(refused), std::string::npos) << checked.out;
    EXPECT_NE(WithoutTrialFigures(checked.out)
                  .find("cfg/gamesifter.cfg:3:36: warning: pattern refused as too costly for the console (it ...;"),
              std::string::npos)
        << checked.out;
    EXPECT_EQ(checked.out.find("gamesifter.cfg:2:"), std::string::npos) << checked.out;
}

// 200 filters of the kind that once each needed a trial: all read by one
// worker, none refused, no box.
TEST_F(PatternWorkerTest, TwoHundredFiltersStartWithoutABox)
{
    std::vector<std::string> ends;
    for (int i = 1; i <= 200; i++)
        ends.push_back(".{0," + std::to_string(i % 40 + 1) + "}$");
    WriteFile("cfg/gamesifter.cfg", Card(ends, "DESC"));
    PatternWorkerStarted = CountWorker;
    WorkersStarted = 0;
    console.Start();
    ReadConfig();
    out = console.Stop();
    EXPECT_EQ(out.find("Pause:"), std::string::npos) << out.substr(0, 400);
    EXPECT_EQ(WorkersStarted, 1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 200);
    // Their first applies, each in a worker of its own.
    for (int f = 0; f < 200; f += 37)
        EXPECT_EQ(Apply(0, f), "");
    EXPECT_EQ(WorkersStarted, 7);
}

// A worker killed from outside (as the out-of-memory killer kills) is
// replaced and the filter matched again, at reading and at apply; one
// that stops is ended and the filter, not measured, tried again at its
// next apply; with no worker at all nothing is taken.
TEST_F(PatternWorkerTest, AWorkerKilledFromOutsideBlamesNothing)
{
    std::string names = "^(PAC|GALAX|DIG DUG|STREET|SUPER)";
    PatternWorkerStarted = KillWorker;
    KillsLeft = 1;
    WorkersStarted = 0;
    Parse(Card({ names }, "DESC"));
    EXPECT_EQ(out.find("Pause:"), std::string::npos) << out;
    EXPECT_EQ(WorkersStarted, 2);
    KillsLeft = 2;
    EXPECT_EQ(Apply(0, 0), "");
    EXPECT_EQ(CompareEveryRegexpFilter("after kills"), 1);

    // Killed every time: not measured, never the pattern's fault.
    Parse(Card({ names }, "DESC"));
    KillsLeft = 100;
    std::string said = Apply(0, 0);
    EXPECT_NE(said.find("could not be measured: each worker started for it was killed from outside (signal 9)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Pause: Regexp could not be measured on this console: " + names + "\n"), std::string::npos);
    KillsLeft = 0;
    EXPECT_EQ(Apply(0, 0), "");
    EXPECT_GT(ConfigSettings.Groups[0].filters[0].matchCount, 0);

    PatternWorkerStarted = StopWorker;
    Parse(Card({ names }, "DESC"));
    EXPECT_NE(out.find("Pause: Regexp could not be measured on this console: " + names + "\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Pattern refused, it could not be measured: its worker did not answer within "),
              std::string::npos);

    PatternWorkerStarted = nullptr;
    PatternWorkerFork = NoFork;
    Parse(Card({ names }, "DESC"));
    EXPECT_EQ(out, "Config : Filter-Group\n"
                   "Pattern refused, it could not be measured (no worker process could be started), so it is not "
                   "taken; a filter may take 14 MB and 3 s: " + names + "\n"
                   "Pause: Regexp could not be measured on this console: " + names + "\n"
                   "Group G groups 1\n\n");
    EXPECT_EQ(Apply(0, 0), "");
    EXPECT_EQ(ConfigSettings.Groups[0].filters[0].matchCount, 0);
}

// A filter's verdict is its own, whatever was matched before and in what
// order; its include and EXCLUDE share one limit.
TEST_F(PatternWorkerTest, VerdictsDoNotDependOnOtherFilters)
{
    // A limit of a quarter of the filter's, far from what each costs.
    const double slowdown = PlatformConsoleSlowdown();
    TestSetConsoleSlowdown(slowdown * 4);
    std::vector<std::string> patterns = { "^(PAC|GALAX)", ".*" + Tree + "^", "^SUPER", "PAC" };
    Parse(Card(patterns, "ALL"));
    std::vector<std::string> forward, backward(patterns.size());
    for (size_t f = 0; f < patterns.size(); f++) {
        std::string said = WithoutTrialFigures(Apply(0, (int)f));
        forward.push_back(said + std::to_string(ConfigSettings.Groups[0].filters[f].matchCount));
    }
    Parse(Card(patterns, "ALL"));
    for (size_t f = patterns.size(); f-- > 0;) {
        std::string said = WithoutTrialFigures(Apply(0, (int)f));
        backward[f] = said + std::to_string(ConfigSettings.Groups[0].filters[f].matchCount);
    }
    EXPECT_EQ(forward, backward);
    EXPECT_NE(forward[1].find("Pause: Regexp too costly"), std::string::npos);

    // As the start-up does: the worker that compiled every pattern of the
    // reading matches the first set asked for, in place of a worker forked
    // for it, and judges it as a worker of its own does.
    PatternWorkerStarted = CountWorker;
    for (size_t f = 0; f < patterns.size(); f++) {
        SCOPED_TRACE(patterns[f]);
        WorkersStarted = 0;
        Parse(Card(patterns, "ALL"), true);
        std::string said = WithoutTrialFigures(Apply(0, (int)f));
        EXPECT_EQ(said + std::to_string(ConfigSettings.Groups[0].filters[f].matchCount), forward[f]);
        EXPECT_EQ(WorkersStarted, 1);
        // The next set has a worker of its own.
        Apply(0, (int)((f + 1) % patterns.size()));
        EXPECT_EQ(WorkersStarted, 2);
        EndPatternReader();
    }
    // A catalogue read after the reading is not the kept worker's: the set
    // has a worker of its own, and is of the games read last.
    Parse(Card({ "^(PAC|GALAX)", "E$" }, "ALL"), true);
    UseCatalogue(SampleDriversFile(SampleGames(2000, 2)));
    ASSERT_EQ(GameCatalogue.count, 2000);
    WorkersStarted = 0;
    EXPECT_EQ(CompareEveryRegexpFilter("a catalogue read after the reading"), 2);
    EXPECT_EQ(WorkersStarted, 2);
    EndPatternReader();
    PatternWorkerStarted = nullptr;
    UseCatalogue(SampleDriversFile(SampleGames(2000)));

    // An EXCLUDE that costs past the limit with its include is refused as
    // an EXCLUDE's: the filter keeps what its include passes.
    Parse("Filter-Group \"G\" {\n \"F\" ALL REGEXP \"^SATURN D\" EXCLUDE \".*" + Tree + "^\"\n"
          " \"All\" ALL REGEXP \".\" EXCLUDE \".*" + Tree + "^\"\n}\n");
    std::string said = Apply(0, 1);
    EXPECT_NE(said.find("with its filter's include"), std::string::npos) << said;
    EXPECT_NE(said.find("Pause: EXCLUDE regexp too costly for this console: .*"), std::string::npos) << said;
    EXPECT_EQ(ConfigSettings.Groups[0].filters[1].matchCount, GameCatalogue.count);
    // On fewer games the same EXCLUDE is within the limit (and, since
    // nothing follows a "^" there, excludes nothing).
    EXPECT_EQ(Apply(0, 0), "");
    int saturns = 0;
    for (int i = 0; i < GameCatalogue.count; i++)
        saturns += strncasecmp(GameCatalogue.entries[i].description, "SATURN D", 8) == 0;
    EXPECT_GT(saturns, 0);
    EXPECT_EQ(ConfigSettings.Groups[0].filters[0].matchCount, saturns);
    TestSetConsoleSlowdown(slowdown);
}

// A pattern that makes regcomp itself huge: refused at reading, and the
// selector grows by less than a megabyte for it.
TEST_F(PatternWorkerTest, ACompileThatIsHugeLeavesTheSelectorAsItWas)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory is not the selector's";
#endif
    double without = SelectorPeak("");
    double with = SelectorPeak("^(A{255}){2000}", 3000);
    EXPECT_NE(lastOut.find("Pause: Regexp too costly for this console: ^(A{255}){2000}"), std::string::npos)
        << lastOut.substr(0, 600);
    EXPECT_LT(with - without, 1e6) << with / 1e6 << " MB against " << without / 1e6 << " MB";
}

// A pattern read again is given its first compile's verdict and figures
// (regcomp's for the same text), and each of its lines has its box.
TEST_F(PatternWorkerTest, APatternReadAgainHasItsBoxAtEveryLine)
{
    const struct {
        const char* pattern;
        const char* box;
    } cases[] = {
        { "[[:DIGIT:]0-9]", "Pause: Invalid regexp [[:DIGIT:]0-9] buffer" },
        // Refused for its compile alone, with its figures in the log.
        { "^(A{255}){2000}", "Pause: Regexp too costly for this console: ^(A{255}){2000}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Parse(Card({ c.pattern, "^PAC", c.pattern }, "DESC"));
        std::vector<std::string> boxes, figures;
        for (const std::string& line : Lines(out)) {
            if (line.rfind("Pause: ", 0) == 0)
                boxes.push_back(line);
            if (line.rfind("Pattern refused", 0) == 0)
                figures.push_back(line);
        }
        EXPECT_EQ(boxes, std::vector<std::string>(2, c.box)) << out;
        if (!figures.empty()) {
            ASSERT_EQ(figures.size(), 2u) << out;
            EXPECT_EQ(figures[0], figures[1]);
        }
        EXPECT_EQ(ConfigSettings.Groups[0].count, 3);
    }
}

TEST_F(PatternWorkerTest, WordBoundariesAndClassNamesKeepTheirMeaning)
{
    int turbo = 0, digits = 0;
    for (const SampleGame& game : SampleGames(2000)) {
        turbo += std::regex_search(game.description, std::regex("\\bTurbo\\b"));
        digits += std::regex_search(game.description, std::regex("[0-9]"));
    }
    ASSERT_GT(turbo, 20);
    ASSERT_GT(digits, 20);
    const struct {
        const char* pattern;
        int passes;
    } cases[] = {
        { "\\bturbo\\b", turbo },
        { "\\<Turbo\\>", turbo },
        { "[[:digit:]]", digits },
        { "[[:DIGIT:]0-9]", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string upper = c.pattern;
        UpperCasePattern(&upper[0]);
        Parse(Card({ c.pattern }, "DESC"));
        std::string said = Apply(0, 0);
        if (c.passes < 0) {
            EXPECT_EQ(out, "Config : Filter-Group\nPause: Invalid regexp " + upper + " buffer\nGroup G groups 1\n\n");
            EXPECT_EQ(ConfigSettings.Groups[0].filters[0].matchCount, 0);
        } else {
            EXPECT_EQ(out + said, "Config : Filter-Group\nGroup G groups 1\n\n");
            EXPECT_EQ(ConfigSettings.Groups[0].filters[0].matchCount, c.passes);
        }
    }
}

TEST(PatternCase, LettersAreUpperCasedButForEscapesAndClassNames)
{
    struct Case {
        const char* pattern;
        const char* upper;
    } cases[] = {
        { "\\bturbo\\b", "\\bTURBO\\b" },
        { "\\<super\\> \\w+ \\s", "\\<SUPER\\> \\w+ \\s" },
        { "[a-z][[:digit:]x][[:alpha:][:space:]]", "[A-Z][[:digit:]X][[:alpha:][:space:]]" },
        // In brackets a backslash is a character like any other.
        { "[\\w]b", "[\\W]B" },
        { "[]a]a", "[]A]A" },
        { "[^]a]a", "[^]A]A" },
        { "[[:alpha]a", "[[:ALPHA]A" },
        { "[a", "[A" },
        { "a\\", "A\\" },
        { "\\(x\\)", "\\(X\\)" },
    };
    for (const Case& c : cases) {
        std::string text = c.pattern;
        EXPECT_STREQ(UpperCasePattern(&text[0]), c.upper) << c.pattern;
    }
}

TEST(PatternNearLimit, IsSaidOnEitherSideOfALimitOnly)
{
    struct Case {
        PatternVerdict verdict;
        double bytes;
        double secondsShare;
        int signal;
        bool near;
    } cases[] = {
        { PatternPassed, 12e6, 0.1, 0, true },     { PatternPassed, 5e6, 0.9, 0, true },
        { PatternPassed, 5e6, 0.5, 0, false },     { PatternTooLarge, 15e6, 0.1, 0, true },
        { PatternTooLarge, 30e6, 0.1, 0, false },  { PatternTooSlow, 1e6, 1.1, SIGPROF, false },
        { PatternWorkerDied, 12e6, 0.9, 11, false },
    };
    for (const Case& c : cases) {
        memset(&LastPatternMeasure, 0, sizeof LastPatternMeasure);
        LastPatternMeasure.verdict = c.verdict;
        LastPatternMeasure.bytes = c.bytes;
        LastPatternMeasure.seconds = c.secondsShare * PatternTimeLimitHere();
        LastPatternMeasure.signal = c.signal;
        EXPECT_EQ(PatternMeasureNearLimit() != 0, c.near) << c.bytes << " " << c.secondsShare;
    }
}

}
