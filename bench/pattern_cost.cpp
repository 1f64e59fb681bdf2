// Measures what regcomp and regexec really cost beside what the pattern
// guard estimates, to choose and check the guard's budget. Run by hand:
//   pattern_cost table             realistic and costly patterns
//   pattern_cost one PATTERN       one pattern, measured
//   pattern_cost random N [seed]   N accepted random patterns, the worst kept
//   pattern_cost fit N [seed] [csv] random patterns, accepted or not, with
//                                  the figures of each written to csv
// Memory is counted by wrapping the allocator: the peak while compiling and
// what stays allocated after matching the game texts.
#include "config/patternsize.h"

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <regex.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
// glibc's own allocator entry points. The wrappers below must call these, since calling malloc or
// free by its plain name would lead back into the wrapper without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
// Run sets this around the regex calls alone, so the program's own strings and vectors stay out of
// the figures, and no block allocated earlier is freed while it is set and pulls current below the
// true sum.
bool counting = false;
long long current = 0, peak = 0;

// Adds (sign 1) or takes away (sign -1) the block's usable size, not the size asked for: free is
// not told the latter, and both sides must use the same figure to cancel out. The block has to be
// alive at the call. Nothing here may allocate, as that would re-enter the wrappers.
void Count(void* p, long long sign)
{
    if (!counting || p == nullptr)
        return;
    current += sign * (long long)malloc_usable_size(p);
    peak = std::max(peak, current);
}
}

extern "C" void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    Count(p, 1);
    return p;
}
extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Count(p, 1);
    return p;
}
extern "C" void free(void* p)
{
    // Counted before the release, because the usable size is read from the block itself.
    Count(p, -1);
    __libc_free(p);
}
extern "C" void* realloc(void* old, size_t size)
{
    // The old block is taken off first, since after the call it may be gone. A block that moves
    // therefore counts once, not twice, in the peak.
    Count(old, -1);
    void* p = __libc_realloc(old, size);
    // A null result has two meanings. With a size above 0 the call failed and the old block still
    // stands, so it is added back; with size 0 glibc has freed it and nothing is added.
    Count(p != nullptr ? p : (size != 0 ? old : nullptr), 1);
    return p;
}

namespace {

// Seconds on a clock that is never set back; only the difference of two readings means anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Texts as the filters meet them: a full catalogue's descriptions, upper-
// cased, of up to 60 characters, such as "PAC-MAN (MIDWAY, 1980)".
std::vector<std::string> GameTexts(int count)
{
    const char* words[] = {"PAC-MAN", "MS.", "GALAGA", "STREET", "FIGHTER", "II", "SUPER", "MARIO", "BROS.",
                           "THE", "KING", "OF", "FIGHTERS", "'98", "DONKEY", "KONG", "JR.", "1942", "COMMANDO",
                           "X-MEN", "VS.", "DOUBLE", "DRAGON", "METAL", "SLUG", "3", "ZERO", "ALPHA", "TURBO",
                           "BUBBLE", "BOBBLE", "RAIDEN", "1943:", "BATTLE", "MIDWAY"};
    const char* makers[] = {"MIDWAY", "NAMCO", "CAPCOM", "SNK", "KONAMI", "TAITO", "SEGA", "BOOTLEG", "NINTENDO"};
    const int wordCount = sizeof words / sizeof words[0];
    // The fixed seed gives the same texts in each run, so the match times of different patterns
    // and runs can be compared.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) {
        std::string title;
        int length = 1 + random() % 5;
        for (int w = 0; w < length; w++)
            title += std::string(w ? " " : "") + words[random() % wordCount];
        // The years run from 1978 to 2002, and one text in four also gets a set number from 2 to
        // 4.
        std::string text = title + " (" + makers[random() % 9] + ", " + std::to_string(1978 + random() % 25) + ")";
        if (random() % 4 == 0)
            text += " [SET " + std::to_string(2 + random() % 3) + "]";
        // A text over 60 characters loses its maker, year and set altogether, and the title alone
        // is cut to 60.
        texts.push_back(text.size() <= 60 ? text : title.substr(0, 60));
    }
    // The empty text comes on top of the count: 2000 games give 2001 texts.
    texts.push_back("");
    return texts;
}

// The catalogue holds 2000 games; a random run matches fewer to go faster.
const int CatalogueGames = 2000;

// For a pattern that regcomp rejects, the compile time and peak are filled in and the match
// figures stay 0. The field kept covers the compiled pattern and the states together; matchBytes
// is the part that came after compiling.
struct Measure {
    bool compiled = false;
    double compileSeconds = 0, matchSeconds = 0;
    // What matching left allocated beside the compiled pattern: the states.
    long long compilePeak = 0, kept = 0, matchBytes = 0;
};

// Compiles the pattern once and matches it against all the texts, with the counters started from
// zero. Since the counters are globals, measurements cannot overlap.
Measure Run(const std::string& pattern, const std::vector<std::string>& texts)
{
    Measure m;
    regex_t compiled;
    current = peak = 0;
    counting = true;
    double start = Now();
    int status = regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB);
    m.compileSeconds = Now() - start;
    m.compilePeak = peak;
    m.compiled = status == 0;
    if (m.compiled) {
        // What the compiled pattern holds by itself. It can be well below the peak, as regcomp
        // also frees working memory before it returns.
        long long compiledBytes = current;
        start = Now();
        // The results are ignored, as only the cost matters. glibc builds its matching states as
        // texts need them and keeps them in the compiled pattern, so later texts reuse what
        // earlier ones built.
        for (const std::string& text : texts)
            regexec(&compiled, text.c_str(), 0, nullptr, 0);
        m.matchSeconds = Now() - start;
        // Read before regfree, which gives back both the pattern and its states.
        m.kept = current;
        m.matchBytes = current - compiledBytes;
        regfree(&compiled);
    }
    counting = false;
    return m;
}

std::string Alternation(int characters)
{
    std::string names = "^(";
    const char* stems[] = {"PACMAN", "MSPACMAN", "GALAGA", "DKONG", "SF2", "KOF98", "MSLUG", "COMMANDO", "1942", "XMEN"};
    // The loop stops 12 characters early to leave room for the last name and the closing. For 351
    // it adds names while there are fewer than 339 characters: at most 338, plus 11 for
    // "|MSPACMAN" with two digits, plus 2, makes 351. The number keeps names distinct although the
    // stems repeat after ten.
    for (int i = 0; (int)names.size() < characters - 12; i++)
        names += std::string(i ? "|" : "") + stems[i % 10] + std::to_string(i);
    return names + ")$";
}

// Prints one line of the table: the guard's estimate, worked out anew from the pattern, then its
// verdict, then the measured figures. A long pattern is shown as 37 characters and three dots,
// which fits the column of 42.
void Report(const std::string& pattern, const Measure& m)
{
    PatternCost cost = EstimatePatternCost(pattern.c_str());
    std::string shown = pattern.size() > 40 ? pattern.substr(0, 37) + "..." : pattern;
    printf("%-42s %5zu %9.0f %10.0f %9.3g %8.0f %7.0f %9.3g %s %9.3f ms %10lld B %9.3f ms %10lld B %10lld B %6.1f ns/entry  console %.2f s %.1f MB\n",
           shown.c_str(), pattern.size(), cost.nodes, cost.closures, cost.loopWalks, cost.anchorCopies,
           cost.matchStates, cost.matchEntries, PatternTooCostly(pattern.c_str()) ? "refused " : "accepted", m.compileSeconds * 1e3,
           m.compilePeak, m.matchSeconds * 1e3, m.kept, m.matchBytes,
           cost.matchEntries > 0 ? m.matchSeconds * 1e9 / cost.matchEntries : 0.0, cost.seconds, cost.bytes / 1e6);
}

void Table()
{
    std::vector<std::string> texts = GameTexts(CatalogueGames);
    std::vector<std::string> patterns = {
        ".*", "^(([A-Z]+ )?[0-9]+)*$", std::string(301, 'A'), Alternation(351), Alternation(4000), ".{0,200}",
        "^(THE )?(SUPER )?MARIO( BROS)?", "((A|B)+ )*", "[A-Z]+.*[0-9]+", "(.*)*", "((A*)*)*", "(((A*)*)*)*",
        "((A?|B*){0,9}){3,}", "(A?){0,1500}", "A{2}{3}", "(A|B)*\\1", "^(A+)+\\1$", ".{0,1000}", ".{0,4000}",
        "(.{0,100}){0,10}", "((.*){0,9}){0,9}", "(((.?){0,9}){0,9}){0,9}", "((A{100}){100})", "((A?|B*){0,4}){3,}",
        "((A?|B*){0,3}){3,}", "((A?|B*){0,2}){2,}", "((A?|B?){0,5})*", "(A?B?C?D?E?F?G?)*", "((A|B?)(C|D?))*",
        "^(A|B)*^", "\\b(A|B)*\\b$", "(^$)*", "(^(A|B|C|D|E)?)*",
        std::string(40, '\xff') + std::string(30, '+')};
    // Repeats whole units only, so no group or bracket is split: "[A-Z]+" fits 670 times and gives
    // 4020 characters. The limit is the length at which the generator cuts its patterns too.
    auto repeated = [](const std::string& unit) {
        std::string text;
        while (text.size() + unit.size() <= 4023)
            text += unit;
        return text;
    };
    for (const char* unit : {"A|", "A?", ".*", "^", "$^", "(A|)", "[A-Z]+", "(AB)?", "(A|B|)", "\\b", "A*B"})
        patterns.push_back(repeated(unit));
    // The repeated "A|" has 4022 characters and ends in a bar, which leaves an empty last branch.
    // Here that bar is dropped and an A added, so the last branch is "AA" and none is empty.
    patterns.push_back(repeated("A|").substr(0, 4021) + "A");
    std::string groups = "A";
    for (int i = 0; i < 1000; i++)
        groups = "(" + groups + ")";
    patterns.push_back(groups);
    printf("%-42s %5s %9s %10s %9s %8s %7s %9s %-8s %12s %12s %12s %12s %12s %14s %s\n", "pattern", "chars",
           "nodes", "closures", "walks", "anchored", "states", "entries", "guard", "compile", "peak", "match", "kept",
           "states kept", "match/entry", "estimate on the console");
    // Each in a child given 20 seconds: the costliest take minutes.
    for (const std::string& pattern : patterns) {
        // Text still in the buffer would be copied into the child by fork and printed by both
        // processes.
        fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            // No handler is installed in this mode, so the signal kills the child; the parent sees
            // that it did not exit normally and prints the estimate without measurements.
            alarm(20);
            Report(pattern, Run(pattern, texts));
            // Needed because _exit does not flush the standard streams.
            fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status)) {
            PatternCost cost = EstimatePatternCost(pattern.c_str());
            std::string shown = pattern.size() > 40 ? pattern.substr(0, 37) + "..." : pattern;
            printf("%-42s %5zu %9.0f %10.0f %9.3g %8.0f %7.0f %9.3g %s longer than 20 s\n", shown.c_str(),
                   pattern.size(), cost.nodes, cost.closures, cost.loopWalks, cost.anchorCopies, cost.matchStates,
                   cost.matchEntries,
                   PatternTooCostly(pattern.c_str()) ? "refused " : "accepted");
        }
    }
}

// Random patterns of every kind the guard reads, most of them short enough
// to compile, some long, nesting and repeating at random.
struct Generator {
    std::mt19937_64 random;
    explicit Generator(unsigned seed) : random(seed) {}
    // A number from 0 to n - 1; n must be above 0.
    int Below(int n) { return (int)(random() % (unsigned)n); }

    // Characters made for the pattern under way: past the token's length
    // the rest is cut anyway.
    size_t made = 0;

    // Atom, Piece, Branch and Alternation call one another in a circle, and a group is the one way
    // back in. With the range cut to 9 the default case cannot be drawn, so groups stop at depth 6
    // or after 4100 atoms and the recursion ends. Otherwise 3 draws in 12 open a group.
    std::string Atom(int depth)
    {
        made++;
        switch (Below(depth < 6 && made < 4100 ? 12 : 9)) {
        case 0: return ".";
        case 1: return "[A-Z]";
        case 2: return "[^ ]";
        case 3: return Below(4) ? "^" : "$";
        case 4: return "\\b";
        case 5: case 6: case 7: case 8: return std::string(1, "ABCDE 0123"[Below(10)]);
        default: return "(" + Alternation(depth + 1) + ")";
        }
    }
    std::string Repeat()
    {
        // Seven draws of the 16 give no repeat.
        switch (Below(16)) {
        case 0: case 1: return "*";
        case 2: case 3: return "+";
        case 4: case 5: return "?";
        case 6: return "{" + std::to_string(Below(4)) + "}";
        // The lower bound is at most 4 and the upper at least 5, so the two are never in the wrong
        // order. The upper reaches 16 in two cases of three, and up to 304 in the third.
        case 7: return "{" + std::to_string(Below(5)) + "," + std::to_string(5 + Below(Below(3) ? 12 : 300)) + "}";
        case 8: return "{" + std::to_string(Below(6)) + ",}";
        default: return "";
        }
    }
    std::string Piece(int depth)
    {
        std::string piece = Atom(depth);
        // One piece in ten draws two repeats in a row, which can give forms such as "A*{2}";
        // either may still come out empty.
        int repeats = Below(10) == 0 ? 2 : 1;
        for (int i = 0; i < repeats; i++)
            piece += Repeat();
        return piece;
    }
    std::string Branch(int depth)
    {
        std::string branch;
        int pieces = 1 + Below(depth == 0 ? 12 : 5);
        for (int i = 0; i < pieces; i++)
            branch += Piece(depth);
        return branch;
    }
    std::string Alternation(int depth)
    {
        std::string alternation = Branch(depth);
        int more = Below(depth == 0 ? 6 : 3);
        // One alternation in 40 becomes a wide one, of 50 to 449 further branches, unless the
        // limit on atoms stops it sooner.
        if (Below(40) == 0)
            more = 50 + Below(400);
        for (int i = 0; i < more && made < 4100; i++)
            alternation += "|" + Branch(depth);
        return alternation;
    }
    std::string Pattern()
    {
        made = 0;
        std::string pattern = Alternation(0);
        // One pattern in eight is lengthened with more branches. The target is drawn again at each
        // turn, between 1500 and 3999 characters.
        if (Below(8) == 0)
            while (pattern.size() < 1500 + (size_t)Below(2500) && made < 4100)
                pattern += "|" + Alternation(0);
        // The cut can fall inside a group or a brace. Random skips a pattern that then does not
        // compile.
        if (pattern.size() > 4023)
            pattern.resize(4023);
        return pattern;
    }
};

struct Worst {
    double value = 0;
    std::string pattern;
    Measure m;
    // A new worst is told at once on the error stream, for long runs.
    void Keep(double v, const std::string& p, const Measure& measure, const char* what = nullptr)
    {
        // Of equal values the first stays, and a figure of 0 is never kept.
        if (v > value) {
            value = v;
            pattern = p;
            m = measure;
            if (what != nullptr)
                fprintf(stderr, "%s %g: %s\n", what, v, p.c_str());
        }
    }
};

void Show(const char* what, const Worst& worst)
{
    printf("%s: %g\n", what, worst.value);
    std::string shown = worst.pattern.size() > 200 ? worst.pattern.substr(0, 200) + "..." : worst.pattern;
    printf("  %s (%zu characters)\n", shown.c_str(), worst.pattern.size());
    Report(worst.pattern, worst.m);
}

// A pattern that takes longer than 20 s is shown, and ends the run.
const std::string* watched = nullptr;

void TooLong(int)
{
    PatternCost cost = EstimatePatternCost(watched->c_str());
    fprintf(stderr, "longer than 20 s (estimate %g B, %g s on the console): %s\n", cost.bytes, cost.seconds,
            watched->c_str());
    _exit(1);
}

// One line per measured pattern, for fitting the guard's figures.
FILE* csv = nullptr;

// With acceptedOnly the run lasts until enough patterns are accepted; without it, until enough are
// tried, including refused ones that are skipped unmeasured. Patterns that fail to compile count
// as well.
void Random(long wanted, unsigned seed, bool acceptedOnly)
{
    Generator generator(seed);
    std::vector<std::string> texts = GameTexts(CatalogueGames / 4);
    signal(SIGALRM, TooLong);
    Worst compileTime, compilePeak, matchTime, kept, matchBytes, timePerClosure, bytesPerUnit, matchPerNode;
    long accepted = 0, tried = 0, refused = 0;
    while ((acceptedOnly ? accepted : tried) < wanted) {
        std::string pattern = generator.Pattern();
        tried++;
        if (PatternTooCostly(pattern.c_str())) {
            refused++;
            if (acceptedOnly)
                continue;
            // Only measurable ones: the refused may take minutes.
            PatternCost cost = EstimatePatternCost(pattern.c_str());
            if (cost.bytes > 60e6 || cost.seconds > 20 || cost.backReferences > 0)
                continue;
        } else {
            accepted++;
            // Printed before the current pattern is measured, so the figures cover the ones before
            // it.
            if (accepted % 5000 == 0) {
                printf("%ld accepted: longest compile %.3f ms, largest peak %.0f B, longest match %.3f ms, most kept %.0f B\n",
                       accepted, compileTime.value * 1e3, compilePeak.value, matchTime.value * 1e3, kept.value);
                fflush(stdout);
            }
        }
        // Written before the measurement, so that if a pattern hangs or ends the program, its line
        // is the last one.
        if (getenv("PATTERN_COST_TRACE") != nullptr) {
            PatternCost cost = EstimatePatternCost(pattern.c_str());
            fprintf(stderr, "%zu %g %g %g %g %s\n", pattern.size(), cost.nodes, cost.closures, cost.loopWalks,
                    cost.anchorCopies, pattern.c_str());
        }
        watched = &pattern;
        // One alarm covers compiling and matching together, and it is cleared before the pattern
        // goes out of scope.
        alarm(20);
        Measure m = Run(pattern, texts);
        alarm(0);
        if (!m.compiled)
            continue;
        PatternCost cost = EstimatePatternCost(pattern.c_str());
        // No header is written, so the order of the columns is the only key to the file: the sixth
        // is the estimated seconds, the seventh the measured compile time.
        if (csv != nullptr)
            fprintf(csv, "%g,%g,%g,%g,%g,%g,%g,%lld,%g,%lld,%zu,%g,%g,%lld\n", cost.nodes, cost.closures,
                    cost.loopWalks, cost.anchorCopies, cost.bytes, cost.seconds, m.compileSeconds, m.compilePeak,
                    m.matchSeconds, m.kept, pattern.size(), cost.matchStates, cost.matchEntries, m.matchBytes);
        if (csv != nullptr && tried % 1000 == 0)
            fflush(csv);
        // Only accepted patterns are announced on the error stream; for refused ones the null name
        // keeps Keep silent.
        bool accepted = !PatternTooCostly(pattern.c_str());
        compileTime.Keep(m.compileSeconds, pattern, m, accepted ? "compile s" : nullptr);
        compilePeak.Keep((double)m.compilePeak, pattern, m, accepted ? "compile peak" : nullptr);
        matchTime.Keep(m.matchSeconds, pattern, m, accepted ? "match s" : nullptr);
        kept.Keep((double)m.kept, pattern, m);
        matchBytes.Keep((double)m.matchBytes, pattern, m, accepted ? "match bytes" : nullptr);
        // This and the next are measured over estimated, so the largest value marks the pattern
        // whose estimate is lowest beside its real cost.
        timePerClosure.Keep(m.compileSeconds / cost.seconds, pattern, m);
        bytesPerUnit.Keep(m.compilePeak / cost.bytes, pattern, m);
        matchPerNode.Keep(m.matchSeconds / cost.nodes, pattern, m);
    }
    printf("%ld tried, %ld accepted, %ld refused\n", tried, accepted, refused);
    Show("longest compile (s)", compileTime);
    Show("largest compile peak (bytes)", compilePeak);
    Show("longest match of the game texts (s)", matchTime);
    Show("most kept after matching (bytes)", kept);
    Show("most kept for the states of matching (bytes)", matchBytes);
    Show("compile seconds here per estimated second on the console", timePerClosure);
    Show("compile bytes here per estimated byte", bytesPerUnit);
    Show("match seconds per node", matchPerNode);
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "table";
    long count = argc > 2 ? atol(argv[2]) : 10000;
    unsigned seed = argc > 3 ? (unsigned)atol(argv[3]) : 1;
    if (mode == "table")
        Table();
    else if (mode == "one" && argc > 2)
        Report(argv[2], Run(argv[2], GameTexts(CatalogueGames)));
    else if (mode == "random")
        Random(count, seed, true);
    else if (mode == "fit") {
        // If the file cannot be opened the run goes on without it, as each use of csv is checked
        // for null.
        csv = argc > 4 ? fopen(argv[4], "w") : nullptr;
        Random(count, seed, false);
        if (csv != nullptr)
            fclose(csv);
    }
    else
        fprintf(stderr, "usage: pattern_cost table | one PATTERN | random N [seed] | fit N [seed]\n");
    return 0;
}
