// What a pattern costs, measured before a filter takes it, on a catalogue
// of 2000 titles as arcade sets are named: the cheap patterns and the long
// lists users write are taken, the costly ones refused with their own box,
// a trial that dies refuses only its pattern, and all patterns together
// stay within their total. Only cases far from a limit are here: the
// answers must not depend on how fast or loaded the machine is.
#include "support/harness.h"

#include "bench/card_writer.h"
#include "bench/pattern_samples.h"
#include "config/filterpattern.h"
#include "config/groups.h"
#include "config/patterncase.h"
#include "config/patternguard.h"
#include "guard/cheappattern.h"
#include "guard/patternadmission.h"
#include "guard/patterntrial.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "platform/platform.h"
#include "platform/test_platform.h"

#include <regex.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstring>
#include <map>
#include <regex>

namespace {

std::string Repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += part;
    return text;
}

// The favourite short names of a user, 45 of them.
std::string FortyFiveNames()
{
    const char* names[] = { "pacman", "mspacman", "galaga", "galaxian", "dkong", "dkongjr", "frogger", "centiped",
                            "milliped", "digdug", "qix", "joust", "robotron", "defender", "stargate", "tempest",
                            "asteroid", "bzone", "mpatrol", "1942", "1943", "ghosts", "gng", "commando", "xevious",
                            "bombjack", "gyruss", "timeplt", "scramble", "amidar", "pengo", "mrdo", "burgert",
                            "elevator", "tapper", "paperboy", "rampage", "gauntlet", "marble", "rtype", "sf2",
                            "kof98", "mslug", "bublbobl", "arkanoid" };
    std::string list = "^(";
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++)
        list += std::string(i ? "|" : "") + names[i];
    return list + ")$";
}

class PatternTrialTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        TestSetAutoDismiss(1);
        games = SampleGames(2000);
        WriteFile("cfg/gamesifter-drivers.cfg", SampleDriversFile(games));
        ConsoleCapture quiet;
        quiet.Start();
        ReadDrivers();
        quiet.Stop();
        ASSERT_EQ(GameCatalogue.count, 2000);
        ForgetPatternCharges();
    }

    void TearDown() override
    {
        PatternWorkerFork = SavedFork;
        PatternWorkerStarted = nullptr;
        StartUpTrialSeconds = StartUpTrialBudget;
        ForgetPatternCharges();
        // No worker outlives its trial, whatever became of it.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        CardTest::TearDown();
    }

    // A REGEXP filter on `field` built from `pattern` as a filter line
    // builds it, its console in `out`.
    Filter Build(const std::string& pattern, FilterField field = FieldDesc)
    {
        Filter filter;
        memset(&filter, 0, sizeof filter);
        filter.field = field;
        filter.op = OpRegexp;
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back('\0');
        console.Start();
        BuildValueList(&filter, text.data());
        out = console.Stop();
        return filter;
    }

    void Release(Filter& filter)
    {
        for (int i = 0; i < 2; i++) {
            if (filter.values[i].pattern == nullptr)
                continue;
            regfree(filter.values[i].pattern);
            delete filter.values[i].pattern;
        }
        delete[] filter.values;
        filter.values = nullptr;
    }

    // How many games the filter's include pattern passes.
    int Passed(const Filter& filter, FilterField field = FieldDesc)
    {
        int count = 0;
        char text[FieldTextSize];
        for (int i = 0; i < GameCatalogue.count; i++) {
            BuildFieldText(field, GameCatalogue.entries[i], text, sizeof text);
            count += regexec(filter.values[0].pattern, text, 0, nullptr, 0) == 0;
        }
        return count;
    }

    // The CPU seconds of this process that matching every game's `field`
    // against `pattern` takes, the least of three tries.
    double ApplyCost(const std::string& pattern, FilterField field)
    {
        regex_t* compiled = CompilePattern(pattern.c_str());
        EXPECT_NE(compiled, nullptr);
        if (compiled == nullptr)
            return 0;
        double least = 1e9;
        char text[FieldTextSize];
        for (int round = 0; round < 3; round++) {
            struct rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            for (int i = 0; i < GameCatalogue.count; i++) {
                BuildFieldText(field, GameCatalogue.entries[i], text, sizeof text);
                regexec(compiled, text, 0, nullptr, 0);
            }
            getrusage(RUSAGE_SELF, &after);
            least = std::min(least, (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                                        (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                                        (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                                        (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6);
        }
        ReleasePattern(compiled);
        return least;
    }

    // How many games the pattern itself passes, compiled straight.
    int PassedByLibrary(const std::string& pattern, FilterField field = FieldDesc)
    {
        regex_t compiled;
        EXPECT_EQ(regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB), 0) << pattern.substr(0, 60);
        int count = 0;
        char text[FieldTextSize];
        for (int i = 0; i < GameCatalogue.count; i++) {
            BuildFieldText(field, GameCatalogue.entries[i], text, sizeof text);
            count += regexec(&compiled, text, 0, nullptr, 0) == 0;
        }
        regfree(&compiled);
        return count;
    }

    // The selector's own peak (its VmHWM once the list is up) with a card
    // of one filter on `pattern`, against a card without one: what the
    // pattern really costs it.
    double SelectorGrowth(const std::string& pattern)
    {
        return SelectorPeak(pattern) - SelectorPeak("");
    }

    double SelectorPeak(const std::string& pattern)
    {
        std::string card = "Filter-Group \"G\" {\n    \"F\" DESC REGEXP \"" + (pattern.empty() ? "^PAC" : pattern) +
                           "\"\n}\n";
        WriteFile("cfg/gamesifter.cfg", card);
        // Verdicts of a start before are not what is measured.
        std::remove("gamesifter-verdicts");
        InstallProgram(dir + "/gamesifter");
        // Its first screenshot goes to a pipe no one reads: there the list
        // is up and the selector waits, to be looked at.
        std::string shot = dir + "/shot";
        std::remove(shot.c_str());
        EXPECT_EQ(mkfifo(shot.c_str(), 0600), 0);
        RunningBinary running = StartBinary(dir + "/gamesifter", {},
                                            { { "SDL_VIDEODRIVER", "dummy" },
                                              { "GAMESIFTER_TEST_DISMISS", "1" },
                                              { "GAMESIFTER_TEST_SCREENSHOTS", "1:" + shot } });
        for (int wait = 0; OutputSoFar(running).find("Starting Game Selector") == std::string::npos; wait++) {
            if (wait == 6000) {
                ADD_FAILURE() << "no list after a minute: " << OutputSoFar(running);
                break;
            }
            usleep(10000);
        }
        // It cannot end before the pipe is read, nor change its peak after
        // the list is drawn: any moment from here on will do.
        usleep(100000);
        std::string status = ReadFile("/proc/" + std::to_string(running.pid) + "/status");
        FinishBinary(running, 0);
        std::smatch m;
        EXPECT_TRUE(std::regex_search(status, m, std::regex("VmHWM:\\s+([0-9]+) kB")));
        return std::stod(m[1]) * 1024;
    }

    pid_t (*SavedFork)() = PatternWorkerFork;
    std::vector<SampleGame> games;
    ConsoleCapture console;
    std::string out;
};

// What the tests do to the workers as they start.
int WorkersStarted = 0;
int KillsLeft = 0;
void CountWorker(pid_t) { WorkersStarted++; }
void KillWorker(pid_t worker)
{
    if (KillsLeft-- > 0)
        kill(worker, SIGKILL);
}
void StopWorker(pid_t worker) { kill(worker, SIGSTOP); }
pid_t NoFork()
{
    errno = EAGAIN;
    return -1;
}

TEST_F(PatternTrialTest, PatternsAreTakenOrRefusedAsTheirTrialMeasuresThem)
{
    struct Case {
        const char* what;
        std::string pattern;
        bool taken;
    } cases[] = {
        // Hundreds of megabytes at start-up, minutes or far past the time.
        { "149 bounded branches", BoundedBranches(2984), false },
        { "repeated bounded run", "(.{0,44}A){1,17}Z", false },
        { "repeated long run", "(.{4,36}O){2,9}Z", false },
        { "back-references after uneven alternatives", "(.|..|...)(.|..|...)\\2\\1", false },
        { "nine alternatives and six back-references", Repeated("(.|..)", 9) + "\\1\\2\\3\\4\\5\\6", false },
        { "a run of 2000 anchors", Repeated("^", 2000), false },
        // What users write: well under a tenth of the limits.
        { "words of a title", "^([^ ]{1,12} ){1,6}[^ ]{1,12}$", true },
        { "title list of 2000 characters", TitleList(games, 2000), true },
        { "title list of 4000 characters", TitleList(games, 4000), true },
        { "45 short names", FortyFiveNames(), true },
    };
    StartUpTrialSeconds = 1e9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetPatternCharges();
        std::string upper = c.pattern;
        UpperCasePattern(&upper[0]);
        ASSERT_FALSE(PatternCheapByConstruction(upper.c_str()));
        Filter filter = Build(c.pattern);
        ASSERT_NE(filter.values[0].pattern, nullptr);
        std::string box = "Pause: Regexp too costly for this console: " + upper + "\n";
        if (c.taken) {
            EXPECT_EQ(LastPatternTrial.verdict, PatternPassed);
            EXPECT_EQ(out, "");
            EXPECT_EQ(Passed(filter), PassedByLibrary(upper));
            EXPECT_GT(PatternBytesHeld, 0);
        } else {
            EXPECT_NE(LastPatternTrial.verdict, PatternPassed);
            // The log line (its figures first) and the box, each on a line.
            std::vector<std::string> lines = Lines(WithoutTrialFigures(out));
            ASSERT_EQ(lines.size(), 2u) << out.substr(0, 300);
            EXPECT_EQ(lines[0].substr(0, 70),
                      ("Pattern refused, it ...; a filter may take 14 MB and 3 s: " + upper).substr(0, 70));
            EXPECT_EQ(lines[1] + "\n", box);
            EXPECT_EQ(Passed(filter), 0);
            EXPECT_EQ(PatternBytesHeld, 0);
        }
        Release(filter);
    }
}

TEST_F(PatternTrialTest, RefusalSaysWhatTheTrialTookAndWhatAFilterMay)
{
    Filter filter = Build("(.{0,44}A){1,17}Z");
    Release(filter);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("^Pattern refused, it (.*); a filter may take 14 MB and 3 s: "
                                                      "\\(\\.\\{0,44\\}A\\)\\{1,17\\}Z\n")))
        << out;
    std::string figures = m[1];
    // Stopped at its limit, or ended there by the timer.
    EXPECT_TRUE(std::regex_match(figures, std::regex("(was stopped after [0-9.]+ MB and|ran past its time limit and "
                                                     "was ended after) [0-9]+ ms here, about [0-9.]+ s on the "
                                                     "console")))
        << figures;
}

// A trial that a single text keeps busy is ended by its timer; the worker
// dies with it, and the next pattern is tried by a new one.
TEST_F(PatternTrialTest, TrialEndedByItsTimeLimitRefusesOnlyItsPattern)
{
    Filter killed = Build(Repeated("\\b", 1000));
    EXPECT_EQ(LastPatternTrial.verdict, PatternTrialDied);
    EXPECT_TRUE(LastPatternTrial.signal == SIGPROF || LastPatternTrial.signal == SIGXCPU) << LastPatternTrial.signal;
    EXPECT_NE(out.find("Pattern refused, it ran past its time limit and was ended after "), std::string::npos) << out;
    EXPECT_EQ(Passed(killed), 0);
    Filter next = Build(FortyFiveNames(), FieldGame);
    EXPECT_EQ(LastPatternTrial.verdict, PatternPassed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Passed(next, FieldGame), PassedByLibrary(FortyFiveNames(), FieldGame));
    Release(killed);
    Release(next);
}

// Ten lists of 4000 characters: the first ones fit the 24 MB that all
// patterns may hold together, every one after the first refused is refused
// too, each with its box and the total in its log line.
TEST_F(PatternTrialTest, PatternsPastTheTotalAreRefusedEachWithItsBox)
{
    StartUpTrialSeconds = 1e9;
    std::string text = "Filter-Group \"Lists\" {\n";
    std::vector<std::string> lists;
    for (int i = 0; i < 10; i++) {
        std::vector<SampleGame> part(games.begin() + i * 150, games.end());
        lists.push_back(TitleList(part, 4000));
        text += "    \"List " + std::to_string(i) + "\" DESC REGEXP \"" + lists.back() + "\"\n";
    }
    text += "}\n";
    console.Start();
    ParseConfig(text.c_str());
    out = console.Stop();
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 10);
    int taken = 0;
    for (int i = 0; i < 10; i++) {
        const Filter& filter = ConfigSettings.Groups[0].filters[i];
        bool refused = out.find("Pause: Regexp too costly for this console: " + lists[i] + "\n") != std::string::npos;
        if (!refused) {
            EXPECT_EQ(taken, i) << "list " << i << " taken after a refusal";
            EXPECT_EQ(Passed(filter), PassedByLibrary(lists[i])) << i;
            taken++;
        } else {
            EXPECT_EQ(Passed(filter), 0) << i;
        }
    }
    EXPECT_GE(taken, 2);
    EXPECT_LE(taken, 8);
    EXPECT_LE(PatternBytesHeld, PatternsMemoryBudget);
    std::regex total("Pattern refused, it takes [0-9.]+ MB, and the patterns before it hold [0-9.]+ MB; all "
                     "patterns together may take 24 MB: \\^\\(");
    EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), total), std::sregex_iterator()), 10 - taken)
        << WithoutTrialFigures(out).substr(0, 400);
    // Read again, the file's patterns start from nothing.
    FreeFilterGroups();
    EXPECT_EQ(PatternBytesHeld, 0);
}

// The start-up's reading ends the worker: no process of the selector's
// stays beside the game it starts.
TEST_F(PatternTrialTest, ReadingTheCardLeavesNoWorkerBehind)
{
    WriteFile("cfg/gamesifter.cfg", "Filter-Group \"Mine\" {\n    \"Mine\" GAME REGEXP \"" + FortyFiveNames() + "\"\n}\n");
    console.Start();
    ReadConfig();
    out = console.Stop();
    EXPECT_EQ(LastPatternTrial.verdict, PatternPassed);
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    EXPECT_EQ(Passed(ConfigSettings.Groups[0].filters[0], FieldGame), PassedByLibrary(FortyFiveNames(), FieldGame));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(PatternTrialTest, WordBoundariesAndClassNamesKeepTheirMeaning)
{
    int turbo = 0, digits = 0;
    for (const SampleGame& game : games) {
        turbo += std::regex_search(game.description, std::regex("\\bTurbo\\b"));
        digits += std::regex_search(game.description, std::regex("[0-9]"));
    }
    ASSERT_GT(turbo, 20);
    ASSERT_GT(digits, 20);
    struct Case {
        const char* pattern;
        int passes;
    } cases[] = {
        { "\\bturbo\\b", turbo },
        { "\\<Turbo\\>", turbo },
        { "[[:digit:]]", digits },
        { "[[:DIGIT:]0-9]", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Filter filter = Build(c.pattern);
        if (c.passes < 0) {
            EXPECT_EQ(out, std::string("Pause: Invalid regexp ") + c.pattern + " buffer\n");
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(Passed(filter), c.passes);
        }
        Release(filter);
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

TEST(CheapPattern, RealisticFiltersNeedNoTrialAndCostlyShapesDo)
{
    const char* cheap[] = { ".*", "^$", ".", " II", " II$", "BOOTLEG|WORLD", "PART|TURBO|SPECIAL", "^SPORTS$",
                            "^SEGA$", "ATARI|WILLIAMS|MIDWAY", "^198[0-4]$", "1990", "^[A-Z]+ [A-Z]+,",
                            "DRAGON", "ZONE|FORCE", "\\bTURBO\\b", "\\<II\\>", "[[:digit:]]",
                            "^(THE )?(SUPER )?MARIO( BROS)?", "FIGHTER II$|^19[0-9][0-9]", " (II|III|IV)$",
                            "^(A|E|I|O|U)", "ZONE|(A|E|I)" };
    for (const char* pattern : cheap)
        EXPECT_TRUE(PatternCheapByConstruction(pattern)) << pattern;
    const char* costly[] = {
        "A{2}",             // an interval
        "(A)\\1",           // a back-reference
        "(A+)+",            // a repeated group with a repetition inside
        "A++",              // a repetition of a repetition
        "^^^",              // a run of anchors
        "\\b\\b\\b",        //
        ".+X",              // a broad repetition where a search begins
        "[^ ]*X",           //
        "(A|[^ ]+)X",       //
        "A?.*X",            //
        ".X|Y",             // a broad atom where a search begins
        "^A|.*X",           // ".*" first, but one branch of several
        "(.)+X",            // a repeated group of a broad atom
        "A?|B",             // an empty branch beside others
        "[^ ]?$",           // an end anchor where a search begins
        "....X",            // broad atoms more than the class allows
        "(((A)))[",         // not closed
        // A group of many short branches is broad: where a search begins,
        // or before a broad run and an end of text to reach.
        "X?(A|E|I|O|U| |N|R|S|T|L|C|D|M).*\\b\\w*\\B$",
        "K|(Z|M|2|V|5|F|C|L|K|P|H|D|E|-|O|U|X|Y|7| |W|3|9|6|S|J|Q|A|G|B|0|4|1|T|N|I|R).*\\b\\S*\\'\\w*\\W*\\>\\B",
        "(A|E|I)X",         //
        // A broad run before an assertion or an end anchor.
        "A.*$",             //
        "^.*\\bII\\b",      //
        "B\\w+\\'",           //
    };
    for (const char* pattern : costly)
        EXPECT_FALSE(PatternCheapByConstruction(pattern)) << pattern;
    EXPECT_FALSE(PatternCheapByConstruction(Repeated("A", CheapPatternLength + 1).c_str()));
    EXPECT_TRUE(PatternCheapByConstruction(Repeated("A", CheapPatternLength).c_str()));
}

// The class's promise, measured on random members: memory, which repeats
// exactly, within a tenth of a filter's budget and the charge a cheap
// pattern is counted at; time, which a loaded machine stretches, within
// half (bench/pattern_trial class runs the long form against a tenth).
TEST_F(PatternTrialTest, RandomCheapPatternsStayFarUnderTheBudget)
{
    std::mt19937 random(7);
    for (int i = 0; i < 150; i++) {
        std::string pattern = CheapRandomPattern(random);
        ASSERT_TRUE(PatternCheapByConstruction(pattern.c_str())) << pattern;
        PatternTrialRecord trial = {};
        TryPattern(pattern.c_str(), nullptr, FieldAll, PatternTimeLimitHere(), trial);
        ASSERT_EQ(trial.verdict, PatternPassed) << pattern;
        EXPECT_LE(trial.bytes, PatternMemoryBudget / 10) << pattern;
        EXPECT_LE(trial.seconds, PatternTimeLimitHere() / 2) << pattern;
    }
}

// The filters of the bundled card and of the instruction benchmark's card
// start without a single trial.
TEST_F(PatternTrialTest, RealisticCardsNeedNoTrial)
{
    for (std::string file : { ReadFile(GAMESIFTER_SOURCE_DIR "/card/cfg/gamesifter.cfg"), std::string() }) {
        if (file.empty()) {
            WriteCard(dir + "/bench", 20, 0);
            file = ReadFile(dir + "/bench/cfg/gamesifter.cfg");
        }
        std::regex pattern("REGEXP +(\"[^\"]*\"|[^ \n]+)( +EXCLUDE +(\"[^\"]*\"|[^ \n]+))?");
        int patterns = 0;
        for (std::sregex_iterator m(file.begin(), file.end(), pattern), end; m != end; ++m) {
            for (int part : { 1, 3 }) {
                std::string text = (*m)[part];
                if (text.empty())
                    continue;
                if (text[0] == '"')
                    text = text.substr(1, text.size() - 2);
                UpperCasePattern(&text[0]);
                EXPECT_TRUE(PatternCheapByConstruction(text.c_str())) << text;
                patterns++;
            }
        }
        EXPECT_GE(patterns, 5);
    }
}

// What the guard promises a filter holds in fact: each pattern far from a
// limit, taken or refused, the figure against what a process really grows
// by compiling and matching it (its peak included).
TEST_F(PatternTrialTest, TheFigureIsTheRealPeak)
{
#if defined(__SANITIZE_ADDRESS__)
    // The figure is what the allocator hands out; the sanitizer's redzones,
    // shadow and quarantine double what the process holds besides.
    GTEST_SKIP() << "the sanitizer's own memory is not the pattern's";
#endif
#if defined(__arm__)
    // Under qemu the selector's peak is qemu's, its translations included,
    // and the worker counts the allocator's figure instead.
    GTEST_SKIP() << "qemu's own memory is not the pattern's";
#endif
    std::string open30(30, '('), close30(30, ')'), open200(200, '('), close200(200, ')');
    const std::string patterns[] = {
        "^(ABCDEFGHIJKLMNOPQRSTUVWXYZ){2000}",
        "^" + open30 + "A" + close30 + "{6500}",
        "^" + open200 + "A" + close200 + "{1000}",
        TitleList(games, 4000),
    };
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern.substr(0, 60));
        PatternTrialRecord trial = {};
        // All the time it needs, so that the figure is whole.
        TryPattern(pattern.c_str(), nullptr, FieldDesc, 100, trial);
        ASSERT_EQ(trial.verdict, PatternPassed);
        double figure = trial.bytes / ConsoleMemoryFactor();
        double real = SelectorGrowth(pattern);
        EXPECT_GT(real, 4e6);
        EXPECT_NEAR(figure, real, real * 0.15) << figure / 1e6 << " MB against " << real / 1e6 << " MB";
    }
}

// A costly pattern's verdict and figure are its own, whatever was tried or
// taken before it.
TEST_F(PatternTrialTest, APatternIsJudgedAloneAndAfterAnotherAlike)
{
    StartUpTrialSeconds = 1e9;
    std::string pattern = "^(ABCDEFGHIJKLMNOPQRSTUVWXYZ){600}";
    Filter alone = Build(pattern);
    PatternTrialRecord first = LastPatternTrial;
    ASSERT_EQ(first.verdict, PatternPassed);
    Filter before = Build("^(PAC|GALAX|DIG DUG){1,900}");
    Filter after = Build(pattern);
    EXPECT_EQ(LastPatternTrial.verdict, PatternPassed);
    EXPECT_NEAR(LastPatternTrial.bytes, first.bytes, first.bytes * 0.15 + 100e3);
    Release(alone);
    Release(before);
    Release(after);
}

// The shapes the cheap class once let through untried: each gets a trial,
// and its verdict follows what it costs. The limit is set from what the
// pattern costs here, a quarter of it and then five times it, so that
// neither answer depends on how fast or loaded the machine is.
TEST_F(PatternTrialTest, ShapesOnceTakenUntriedAreJudgedByWhatTheyCost)
{
    StartUpTrialSeconds = 1e9;
    const std::string patterns[] = {
        "K|(Z|M|2|V|5|F|C|L|K|P|H|D|E|-|O|U|X|Y|7| |W|3|9|6|S|J|Q|A|G|B|0|4|1|T|N|I|R).*\\b\\S*\\'\\w*\\W*\\>\\B",
        "X?(A|E|I|O|U| |N|R|S|T|L|C|D|M).*\\b\\w*\\B$",
    };
    const double slowdown = PlatformConsoleSlowdown();
    const double limitHere = PatternTimeLimitHere();
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::string upper = pattern;
        UpperCasePattern(&upper[0]);
        EXPECT_FALSE(PatternCheapByConstruction(upper.c_str()));
        double cost = ApplyCost(upper, FieldAll);
        const struct {
            double limit;
            bool refused;
        } limits[] = { { cost / 4, true }, { cost * 5, false } };
        for (const auto& l : limits) {
            SCOPED_TRACE("limit " + std::to_string(l.limit) + " s for " + std::to_string(cost) + " s");
            TestSetConsoleSlowdown(slowdown * limitHere / l.limit);
            Filter filter = Build(pattern, FieldAll);
            EXPECT_EQ(LastPatternTrial.verdict != PatternPassed, l.refused) << out;
            EXPECT_EQ(out.find("too costly for this console") != std::string::npos, l.refused) << out;
            ASSERT_NE(filter.values[0].pattern, nullptr);
            EXPECT_EQ(Passed(filter, FieldAll), l.refused ? 0 : PassedByLibrary(upper, FieldAll));
            Release(filter);
            ForgetPatternCharges();
        }
    }
    TestSetConsoleSlowdown(slowdown);
}

// A filter's include and EXCLUDE share one budget: the EXCLUDE of a tried
// include is tried with it, so its figure holds the include's too, and the
// include is charged once. A pair past the budget is refused in words that
// say so.
TEST_F(PatternTrialTest, AFiltersIncludeAndExcludeShareOneBudget)
{
    StartUpTrialSeconds = 1e9;
    // Time is no matter here: the trials may take what they need.
    const double slowdown = PlatformConsoleSlowdown();
    TestSetConsoleSlowdown(slowdown * PatternTimeLimitHere() / 100);
    std::string include = TitleList(games, 4000);
    std::string words = "^([^ ]{1,12} ){1,6}[^ ]{1,12}$";
    PatternTrialRecord includeAlone = {}, wordsAlone = {};
    TryPattern(include.c_str(), nullptr, FieldDesc, 100, includeAlone);
    TryPattern(words.c_str(), nullptr, FieldDesc, 100, wordsAlone);
    ASSERT_EQ(includeAlone.verdict, PatternPassed);
    ASSERT_EQ(wordsAlone.verdict, PatternPassed);
    ASSERT_LT(wordsAlone.bytes, includeAlone.bytes / 3);
    const struct {
        std::string exclude;
        bool refused;
    } cases[] = { { words, false }, { "^(A{255}){2000}", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclude);
        ForgetPatternCharges();
        int refused = 0;
        regex_t* compiledInclude = CompileGuardedPattern(include.c_str(), FieldDesc, nullptr, refused);
        double includeHeld = PatternBytesHeld;
        regex_t* compiledExclude = CompileGuardedPattern(c.exclude.c_str(), FieldDesc, include.c_str(), refused);
        char said[512];
        DescribePatternTrial(said, sizeof said);
        EXPECT_NE(compiledInclude, nullptr);
        EXPECT_TRUE(LastPatternTrial.withInclude);
        EXPECT_EQ(refused, c.refused) << said;
        EXPECT_NE(std::string(said).find("with its filter's include"), std::string::npos) << said;
        if (c.refused) {
            EXPECT_EQ(compiledExclude, nullptr);
            EXPECT_EQ(PatternBytesHeld, includeHeld);
        } else {
            EXPECT_NE(compiledExclude, nullptr);
            EXPECT_GT(LastPatternTrial.bytes, 0.9 * includeAlone.bytes);
            EXPECT_NEAR(PatternBytesHeld, LastPatternTrial.bytes, 0.05 * LastPatternTrial.bytes);
        }
        ReleasePattern(compiledInclude);
        ReleasePattern(compiledExclude);
    }
    TestSetConsoleSlowdown(slowdown);
}

// 200 filters of the kind that each need a trial: the start-up spends no
// more than its time for trials, refuses the rest in words of their own,
// and the next start with the same card (as after a game) runs no trial
// and shows the same boxes.
TEST_F(PatternTrialTest, StartUpTrialsStayWithinTheirTimeAndRepeat)
{
    std::string text = "Filter-Group \"Ends\" {\n";
    for (int i = 1; i <= 200; i++)
        text += "    \"End " + std::to_string(i) + "\" DESC REGEXP \".{0," + std::to_string(i % 40 + 1) + "}$\"\n";
    text += "}\n";
    WriteFile("cfg/gamesifter.cfg", text);
    PatternWorkerStarted = CountWorker;
    WorkersStarted = 0;
    console.Start();
    ReadConfig();
    std::string first = console.Stop();
    int tried = WorkersStarted;
    double limitHere = StartUpTrialBudget / ConsoleTimeFactor();
    // The last trial begun ends within its own limit, its worker's start and end
    // included.
    EXPECT_LE(TrialSecondsSpent, limitHere + 2 * PatternTimeLimitHere());
    EXPECT_GE(tried, 1);
    EXPECT_LT(tried, 200);
    std::regex spent("Pause: Regexp not tried, the start-up's time for trials is spent: \\.\\{0,[0-9]+\\}\\$\n");
    int notTried = (int)std::distance(std::sregex_iterator(first.begin(), first.end(), spent), std::sregex_iterator());
    EXPECT_GE(notTried, 200 - tried);
    EXPECT_NE(first.find("Pattern refused, it was not tried: the start-up's time for pattern trials (10 s on the "
                         "console) is spent: .{0,"),
              std::string::npos);
    WorkersStarted = 0;
    console.Start();
    ReadConfig();
    std::string second = console.Stop();
    EXPECT_EQ(WorkersStarted, 0);
    EXPECT_EQ(second, first);
    // An edited card is tried again.
    WriteFile("cfg/gamesifter.cfg", text + "# edited\n");
    console.Start();
    ReadConfig();
    console.Stop();
    EXPECT_GE(WorkersStarted, 1);
}

// The same as whole runs of the program: the return from a game (with its
// state) shows the boxes and figures of the first start, measured once.
TEST_F(PatternTrialTest, TheReturnFromAGameShowsTheFirstStartsBoxes)
{
    std::string text = "Filter-Group \"Ends\" {\n    \"Costly\" DESC REGEXP \"A?(.{0,44}A){1,17}Z\"\n";
    // Each trial costs its worker's start, some 2 ms here: 60 of them are
    // more than the start-up's time however fast the machine.
    for (int i = 1; i <= 60; i++)
        text += "    \"End " + std::to_string(i) + "\" DESC REGEXP \".{0," + std::to_string(i % 40 + 1) + "}$\"\n";
    WriteFile("cfg/gamesifter.cfg", text + "}\n");
    InstallProgram(dir + "/gamesifter");
    auto refusals = [](const std::string& out) {
        std::string lines;
        for (const std::string& line : Lines(out))
            if (line.rfind("Pause: ", 0) == 0 || line.rfind("Pattern refused", 0) == 0)
                lines += line + "\n";
        return lines;
    };
    std::map<std::string, std::string> env = { { "SDL_VIDEODRIVER", "dummy" }, { "GAMESIFTER_TEST_DISMISS", "1" } };
    // Each run ends by SIGTERM once its list is up.
    auto run = [&](const std::vector<std::string>& args) {
        RunningBinary running = StartBinary(dir + "/gamesifter", args, env);
        for (int wait = 0; wait < 6000 && OutputSoFar(running).find("Starting Game Selector") == std::string::npos;
             wait++)
            usleep(10000);
        kill(running.pid, SIGTERM);
        return FinishBinary(running, 60);
    };
    RunResult first = run({});
    RunResult back = run({ "-state", "0,0,3,\"\",3" });
    std::string shown = refusals(first.out);
    // Its timer or its own check ends the costly trial, whichever comes first
    // on this machine: either way it is refused for its cost.
    EXPECT_NE(shown.find("Pause: Regexp too costly for this console: A?(.{0,44}A){1,17}Z\n"), std::string::npos)
        << shown.substr(0, 300);
    EXPECT_NE(shown.find("Pause: Regexp not tried, the start-up's time for trials is spent: "), std::string::npos);
    EXPECT_EQ(refusals(back.out), shown);
}

// A worker that dies before it has the pattern is replaced and the pattern
// tried; one that stops is ended and its pattern refused with the reason;
// with no worker at all, the pattern is not taken untried.
TEST_F(PatternTrialTest, TheWorkerNeverBlamesAnInnocentPatternNorHoldsTheSelectorUp)
{
    PatternWorkerStarted = KillWorker;
    KillsLeft = 1;
    Filter replaced = Build(FortyFiveNames(), FieldGame);
    EXPECT_EQ(LastPatternTrial.verdict, PatternPassed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Passed(replaced, FieldGame), PassedByLibrary(FortyFiveNames(), FieldGame));
    Release(replaced);

    PatternWorkerStarted = StopWorker;
    Filter stopped = Build(FortyFiveNames(), FieldGame);
    EXPECT_EQ(LastPatternTrial.verdict, PatternWorkerHeldUp);
    std::string upper = FortyFiveNames();
    UpperCasePattern(&upper[0]);
    EXPECT_EQ(Lines(out).size(), 2u) << out;
    EXPECT_NE(out.find("Pattern refused, it could not be measured: its worker did not answer within "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Pause: Regexp could not be measured on this console: " + upper + "\n"), std::string::npos);
    EXPECT_EQ(Passed(stopped, FieldGame), 0);
    Release(stopped);

    PatternWorkerStarted = nullptr;
    PatternWorkerFork = NoFork;
    Filter unmeasured = Build(FortyFiveNames(), FieldGame);
    EXPECT_EQ(LastPatternTrial.verdict, PatternNotMeasured);
    EXPECT_EQ(out, "Pattern refused, it could not be measured (no worker process could be started), so it is not "
                   "taken; a filter may take 14 MB and 3 s: " + upper + "\n"
                   "Pause: Regexp could not be measured on this console: " + upper + "\n");
    EXPECT_EQ(Passed(unmeasured, FieldGame), 0);
    Release(unmeasured);
    // Cheap patterns need no worker.
    Filter cheap = Build("^PAC");
    EXPECT_EQ(out, "");
    EXPECT_GT(Passed(cheap), 0);
    Release(cheap);
}

// One filter per maker, as a user writes them: all cheap, each charged
// what compiling it holds, all taken.
TEST_F(PatternTrialTest, TheMakerCardIsTakenWhole)
{
    std::string text = "Filter-Group \"Makers\" {\n";
    for (int i = 0; i < 125; i++)
        text += "    \"Maker " + std::to_string(i) + "\" MANUFACTURER REGEXP \"^Maker" + std::to_string(i) + "$\"\n";
    text += "}\n";
    console.Start();
    ParseConfig(text.c_str());
    out = console.Stop();
    EXPECT_EQ(out.find("Pause:"), std::string::npos) << out.substr(0, 400);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 125);
    EXPECT_GT(PatternBytesHeld, 0);
    EXPECT_LT(PatternBytesHeld, PatternsMemoryBudget / 4);
    FreeFilterGroups();
}

TEST(PatternNearLimit, IsSaidOnEitherSideOfALimitOnly)
{
    struct Case {
        PatternVerdict verdict;
        double bytes;
        double secondsShare;
        bool near;
    } cases[] = {
        { PatternPassed, 12e6, 0.1, true },  { PatternPassed, 5e6, 0.9, true },   { PatternPassed, 5e6, 0.5, false },
        { PatternTooLarge, 15e6, 0.1, true }, { PatternTooLarge, 30e6, 0.1, false }, { PatternTrialDied, 12e6, 0.9, false },
    };
    for (const Case& c : cases) {
        memset(&LastPatternTrial, 0, sizeof LastPatternTrial);
        LastPatternTrial.verdict = c.verdict;
        LastPatternTrial.bytes = c.bytes;
        LastPatternTrial.seconds = c.secondsShare * PatternTimeLimitHere();
        EXPECT_EQ(PatternTrialNearLimit() != 0, c.near) << c.bytes << " " << c.secondsShare;
    }
}

}
