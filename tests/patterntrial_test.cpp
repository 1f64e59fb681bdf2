// What a pattern costs, measured before a filter takes it, on a catalogue
// of 2000 titles as arcade sets are named: the cheap patterns and the long
// lists users write are taken, the costly ones refused with their own box,
// a trial that dies refuses only its pattern, and all patterns together
// stay within their total. Only cases far from a limit are here: the
// answers must not depend on how fast or loaded the machine is.
#include "support/harness.h"

#include "bench/card_writer.h"
#include "bench/pattern_samples.h"
#include "guard/cheappattern.h"
#include "config/groups.h"
#include "config/patterncase.h"
#include "config/patternguard.h"
#include "guard/patternadmission.h"
#include "guard/patterntrial.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "platform/test_platform.h"

#include <regex.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include <cstring>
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

    std::vector<SampleGame> games;
    ConsoleCapture console;
    std::string out;
};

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
                            "^(THE )?(SUPER )?MARIO( BROS)?", "FIGHTER II$|^19[0-9][0-9]" };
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

}
