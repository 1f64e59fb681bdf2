// What patterns cost, measured as the selector's worker measures them when
// it matches a filter, on a catalogue of 2000 sample games:
//   pattern_cost table            the patterns users, the fuzzer and an
//                                 adversary wrote
//   pattern_cost one PATTERN [long]  one pattern (upper-cased as a filter's)
//                                 on ALL, of the sample titles or of lines
//                                 of 511 characters
#include "bench/pattern_samples.h"
#include "config/patterncase.h"
#include "config/patternguard.h"
#include "guard/patternworker.h"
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

void ReadSampleCatalogue(bool longLines)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pattern_cost." + std::to_string(getpid()));
    fs::create_directories(dir / "cfg");
    std::ofstream(dir / "cfg/gamesifter-drivers.cfg", std::ios::binary) << SampleDriversFile(longLines ? LongLineGames(2000) : SampleGames(2000));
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
    std::vector<unsigned char> bits(GameCatalogue.count / 8 + 2);
    PatternSetJob job = {};
    job.field = field;
    job.include = upper.c_str();
    job.count = PatternSetTexts(field);
    job.bits = bits.data();
    // What the selector waits for the set, the worker's start and the
    // round trip included.
    auto start = std::chrono::steady_clock::now();
    MatchInWorker(job);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LastPatternMeasure = job.includeMeasure;
    char words[256];
    DescribePatternMeasure(words, sizeof words);
    const char* verdicts[] = { "passes", "invalid", "too large", "too slow", "died", "not measured", "held up",
                               "killed" };
    printf("%-13s %s; waited %.1f ms | %.70s%s (%zu characters)\n", verdicts[job.includeMeasure.verdict], words,
           waited * 1e3, pattern.c_str(), pattern.size() > 70 ? "..." : "", pattern.size());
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
    const std::string tree = "((((( |A)|(E|R))|((S|I)|(O|T)))|(((N|L)|(U|D))|((P|G)|C)))|((((B|H)|(M|,))|((F|K)|(W|2)))|"
                             "(((V|Y)|(1|0))|((9|-)|J))))";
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
    Show(".*" + tree + "^", FieldAll);
    Show(".*" + tree, FieldAll);
    Show(".*(E|A)^", FieldAll);
    Show("\\bTURBO\\b");
    Show("[[:digit:]]");
    Show("PAC", FieldAll);
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // Lines of 511 characters, the longest the catalogue reads.
    bool longLines = argc > 3 && std::string(argv[3]) == "long";
    ReadSampleCatalogue(longLines);
    if (mode == "table") {
        Table();
        return 0;
    }
    if (mode == "one" && argc > 2) {
        Show(argv[2], FieldAll);
        return 0;
    }
    fprintf(stderr, "usage: pattern_cost table | one PATTERN [long]\n");
    return 2;
}
