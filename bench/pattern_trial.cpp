// What patterns cost, measured as the selector's trial measures them, on a
// catalogue of 2000 sample games:
//   pattern_trial table            the patterns users and the fuzzer wrote
//   pattern_trial one PATTERN      one pattern (upper-cased as a filter's)
//   pattern_trial class N [seed]   N random patterns of the cheap class; the
//                                  worst figures, status 1 if one passes a
//                                  tenth of a filter's budget
#include "bench/pattern_samples.h"
#include "guard/cheappattern.h"
#include "config/patterncase.h"
#include "config/patternguard.h"
#include "guard/patterntrial.h"
#include "data/catalogue.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

void ReadSampleCatalogue()
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pattern_trial." + std::to_string(getpid()));
    fs::create_directories(dir / "cfg");
    std::ofstream(dir / "cfg/gamesifter-drivers.cfg", std::ios::binary) << SampleDriversFile(SampleGames(2000));
    fs::current_path(dir);
    fflush(stdout);
    // The reader's log lines are not what is measured.
    int saved = dup(1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    ReadDrivers();
    fflush(stdout);
    dup2(saved, 1);
    close(quiet);
    close(saved);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

std::string Upper(std::string pattern)
{
    UpperCasePattern(&pattern[0]);
    return pattern;
}

void Show(const std::string& pattern, FilterField field = FieldDesc)
{
    std::string upper = Upper(pattern);
    PatternTrialRecord trial = {};
    // What the selector waits for the verdict, the worker's start and the
    // round trip included.
    auto start = std::chrono::steady_clock::now();
    TryPattern(upper.c_str(), NULL, field, PatternTimeLimitHere(), trial);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LastPatternTrial = trial;
    char words[256];
    DescribePatternTrial(words, sizeof words);
    const char* verdicts[] = { "cheap",        "passes",       "too large", "too slow", "over the total",
                               "died",         "not measured", "held up",   "no time" };
    printf("%-14s %s%s; waited %.1f ms | %.70s%s (%zu characters)\n", verdicts[trial.verdict],
           PatternCheapByConstruction(upper.c_str()) ? "[cheap class] " : "", words, waited * 1e3, pattern.c_str(),
           pattern.size() > 70 ? "..." : "", pattern.size());
    fflush(stdout);
}

std::string Repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += part;
    return text;
}

void Table()
{
    std::vector<SampleGame> games = SampleGames(2000);
    Show(BoundedBranches(2984));
    Show("(.{0,44}A){1,17}Z");
    Show("(.{4,36}O){2,9}Z");
    Show("(.|..|...)(.|..|...)\\2\\1");
    Show("^([^ ]{1,12} ){1,6}[^ ]{1,12}$");
    Show("(.{0,20}(II|2)){1,3}$");
    Show(TitleList(games, 2000));
    Show(TitleList(games, 4000));
    Show("^(A{255}){255}");
    Show(Repeated("^", 2000));
    Show(Repeated("\\b", 1000));
    Show(Repeated("(.|..)", 9) + "\\1\\2\\3\\4\\5\\6");
    Show("\\bTURBO\\b");
    Show("[[:digit:]]");
}

int Class(int count, unsigned seed)
{
    std::mt19937 random(seed);
    double worstBytes = 0, worstSeconds = 0;
    std::string byBytes, bySeconds;
    int branchy = 0;
    for (int i = 0; i < count; i++) {
        std::string pattern = CheapRandomPattern(random);
        // A group of three or more one-character branches.
        branchy += std::regex_search(pattern, std::regex("\\((.\\|){2,}.\\)"));
        std::string upper = Upper(pattern);
        PatternTrialRecord trial = {};
        TryPattern(upper.c_str(), NULL, FieldAll, PatternTimeLimitHere(), trial);
        // A loaded machine only ever stretches a time: past a tenth, the
        // least of three tries is the pattern's.
        for (int again = 0; again < 2 && trial.seconds * PlatformConsoleSlowdown() > PatternTimeBudget / 10; again++) {
            PatternTrialRecord retry = {};
            TryPattern(upper.c_str(), NULL, FieldAll, PatternTimeLimitHere(), retry);
            if (retry.verdict == PatternPassed && retry.seconds < trial.seconds)
                trial = retry;
        }
        if (trial.verdict == PatternTrialDied) {
            printf("died: %s\n", pattern.c_str());
            return 1;
        }
        if (trial.bytes > worstBytes) {
            worstBytes = trial.bytes;
            byBytes = pattern;
        }
        if (trial.seconds > worstSeconds) {
            worstSeconds = trial.seconds;
            bySeconds = pattern;
        }
    }
    double slowdown = PlatformConsoleSlowdown();
    printf("%d random patterns of the cheap class on 2000 games (%d with a group of many one-character "
           "branches):\n", count, branchy);
    printf("  most memory %.3f MB (a tenth of the budget: %.1f MB): %s\n", worstBytes / 1e6,
           PatternMemoryBudget / 10e6, byBytes.c_str());
    printf("  most time %.2f ms here, about %.0f ms on the console (a tenth of the budget: %.0f ms): %s\n",
           worstSeconds * 1e3, worstSeconds * slowdown * 1e3, PatternTimeBudget * 100, bySeconds.c_str());
    bool over = worstBytes > PatternMemoryBudget / 10 || worstSeconds * slowdown > PatternTimeBudget / 10;
    return over ? 1 : 0;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    ReadSampleCatalogue();
    if (mode == "table") {
        Table();
        return 0;
    }
    if (mode == "one" && argc > 2) {
        Show(argv[2]);
        return 0;
    }
    if (mode == "class" && argc > 2)
        return Class(atoi(argv[2]), argc > 3 ? (unsigned)atoi(argv[3]) : 1);
    fprintf(stderr, "usage: pattern_trial table | one PATTERN | class N [seed]\n");
    return 2;
}
