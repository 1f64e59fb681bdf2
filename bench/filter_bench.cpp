// What one apply of the filter costs over a full 2000-game catalogue, beside
// the bare comparisons it cannot avoid. Each engine benchmark reports, as
// counters, its own time per apply (apply_us), the time of a loop doing only
// the comparisons over texts prepared in advance (baseline_us), and their
// ratio: what the ratio shows above 1 is the engine's own cost (building
// and upper-casing the compared text, walking the records, the flags).
#include "tests/filter_fixture.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/missing.h"
#include "filter/engine.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <regex.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const int GameCount = 2000;
const int MissingCount = 1000;

const char* const Words[] = {"Pac", "Space", "Galaxy", "Street", "Fighter", "Dragon", "Ninja", "Man",
                             "Super", "Mega", "Turbo", "Racer", "Star", "Force", "Knight", "Zone"};
const char* const Makers[] = {"Namco", "Capcom", "Taito", "Sega", "Konami", "Irem", "Data East", "SNK"};
const char* const Genres[] = {"Maze", "Shooter", "Fighting", "Platform", "Racing", "Puzzle", "Sports"};
const char* const Categories[] = {"Arcade", "Space", "Versus", "Classic", "Bootleg"};

template <class T, size_t N>
const char* Pick(T (&list)[N], unsigned n) { return list[n % N]; }

// The same catalogue on every run: titles of three words, one game in
// five a clone of the one before it.
std::vector<GameRow> GeneratedGames()
{
    std::vector<GameRow> games;
    unsigned seed = 12345;
    for (int i = 0; i < GameCount; i++) {
        seed = seed * 1103515245u + 12345u;
        unsigned r = seed >> 8;
        GameRow game;
        game.description = std::string(Pick(Words, r)) + " " + Pick(Words, r >> 4) + " " + Pick(Words, r >> 8) +
                           " " + std::to_string(i);
        char name[16];
        snprintf(name, sizeof name, "g%04d", i);
        game.shortName = name;
        game.year = std::to_string(1978 + (int)(r % 20));
        game.manufacturer = Pick(Makers, r >> 12);
        game.cloneOf = i % 5 == 4 ? games.back().shortName : "";
        game.genre = Pick(Genres, r >> 16);
        game.category = Pick(Categories, r >> 19);
        game.favorite = r % 7 == 0;
        games.push_back(game);
    }
    return games;
}

std::vector<std::string> UpperTexts(std::string GameRow::*field)
{
    std::vector<std::string> texts;
    for (const GameRow& game : GeneratedGames())
        texts.push_back(Upper(game.*field));
    return texts;
}

void UseOnly(const Filter& filter)
{
    SetGroups({{"Bench", {filter}}});
    ConfigSettings.FilterMissingGames = 0;
}

double MicrosecondsPerRun(const std::function<void()>& work, benchmark::IterationCount runs)
{
    auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < runs; i++)
        work();
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / (double)runs;
}

// Times ApplyFilter, then the engine and the baseline once more side by
// side for as many runs, and reports both with their ratio.
void ApplyBeside(benchmark::State& state, const std::function<void()>& baseline)
{
    for (auto _ : state)
        ApplyFilter();
    benchmark::IterationCount runs = state.iterations();
    double apply = MicrosecondsPerRun(ApplyFilter, runs);
    double bare = MicrosecondsPerRun(baseline, runs);
    state.counters["apply_us"] = apply;
    state.counters["baseline_us"] = bare;
    state.counters["ratio"] = apply / bare;
}

// Every benchmark starts from the generated catalogue: the Reading Config
// one replaces it with what it reads.
void Prepare()
{
    static const std::vector<GameRow> games = GeneratedGames();
    SetCatalogue(games);
}

// A text operator's apply beside the bare comparisons of its values with
// the same texts, upper-cased in advance.
template <class Passes>
void TextBenchmark(benchmark::State& state, FilterField field, std::string GameRow::*text, FilterOp op,
                   const std::vector<std::string>& values, Passes passes)
{
    Prepare();
    UseOnly(TextFilter("Values", field, op, values));
    const std::vector<std::string> texts = UpperTexts(text);
    ApplyBeside(state, [&] {
        int matches = 0;
        for (const std::string& compared : texts)
            for (const std::string& value : values)
                if (passes(compared, value)) {
                    matches++;
                    break;
                }
        benchmark::DoNotOptimize(matches);
    });
}

void BM_ApplyEquals(benchmark::State& state)
{
    TextBenchmark(state, FieldManufacturer, &GameRow::manufacturer, OpEquals, {"NAMCO", "SEGA", "IREM"},
                  [](const std::string& text, const std::string& value) {
                      return strcasecmp(value.c_str(), text.c_str()) == 0;
                  });
}
BENCHMARK(BM_ApplyEquals);

void BM_ApplyStartsWith(benchmark::State& state)
{
    TextBenchmark(state, FieldDesc, &GameRow::description, OpStartsWith, {"PAC", "SUPER"},
                  [](const std::string& text, const std::string& value) {
                      return strncasecmp(text.c_str(), value.c_str(), value.size()) == 0;
                  });
}
BENCHMARK(BM_ApplyStartsWith);

void BM_ApplyContains(benchmark::State& state)
{
    TextBenchmark(state, FieldDesc, &GameRow::description, OpContains, {"MAN", "NINJA"},
                  [](const std::string& text, const std::string& value) {
                      return strstr(text.c_str(), value.c_str()) != NULL;
                  });
}
BENCHMARK(BM_ApplyContains);

// The set is matched once, in a worker, at the first apply; every apply
// after it reads the set. Beside it, the regexec calls it spares.
void RegexpBenchmark(benchmark::State& state, const char* exclude)
{
    Prepare();
    Filter filter = RegexpFilter("Pattern", FieldDesc, "^S.*R", exclude);
    UseOnly(filter);
    static const std::vector<std::string> texts = UpperTexts(&GameRow::description);
    regex_t include, excluded;
    regcomp(&include, "^S.*R", REG_EXTENDED | REG_NOSUB);
    if (exclude != NULL)
        regcomp(&excluded, exclude, REG_EXTENDED | REG_NOSUB);
    ApplyBeside(state, [&] {
        int matches = 0;
        for (const std::string& text : texts) {
            if (regexec(&include, text.c_str(), 0, NULL, 0) != 0)
                continue;
            if (exclude == NULL || regexec(&excluded, text.c_str(), 0, NULL, 0) != 0)
                matches++;
        }
        benchmark::DoNotOptimize(matches);
    });
    regfree(&include);
    if (exclude != NULL)
        regfree(&excluded);
}

void BM_ApplyRegexp(benchmark::State& state) { RegexpBenchmark(state, NULL); }
BENCHMARK(BM_ApplyRegexp);

void BM_ApplyRegexpExclude(benchmark::State& state) { RegexpBenchmark(state, "FORCE|ZONE"); }
BENCHMARK(BM_ApplyRegexpExclude);

// Every other game listed as missing, in the file's 16-byte records.
void WriteMissingFile(const std::string& dir)
{
    FILE* file = fopen((dir + "/cfg/gamesifter-missing.cfg").c_str(), "wb");
    for (int i = 0; i < MissingCount && file != NULL; i++) {
        char record[16];
        memset(record, ' ', 12);
        snprintf(record, 12, "g%04d", i * 2);
        record[12] = '\r';
        record[13] = '\n';
        record[14] = '\0';
        record[15] = '\0';
        fwrite(record, 1, sizeof record, file);
    }
    if (file != NULL)
        fclose(file);
}

// Every other game missing: the file a rescan would write, loaded as at
// start-up, in a directory of its own.
void LoadHalfMissing()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    char pattern[] = "/tmp/gamesifter-bench-XXXXXX";
    if (mkdtemp(pattern) == NULL)
        return;
    std::string dir = pattern;
    std::filesystem::create_directories(dir + "/cfg");
    WriteMissingFile(dir);
    char previous[4096];
    if (getcwd(previous, sizeof previous) == NULL || chdir(dir.c_str()) != 0)
        return;
    LoadMissing();
    if (chdir(previous) != 0)
        return;
    std::filesystem::remove_all(dir);
}

// The pair here is the same apply with the missing-games step on and off.
void BM_ApplyMissingGames(benchmark::State& state)
{
    Prepare();
    LoadHalfMissing();
    UseOnly(TextFilter("Contains", FieldDesc, OpContains, {"MAN", "NINJA"}));
    ConfigSettings.FilterMissingGames = 1;
    for (auto _ : state)
        ApplyFilter();
    benchmark::IterationCount runs = state.iterations();
    double on = MicrosecondsPerRun(ApplyFilter, runs);
    ConfigSettings.FilterMissingGames = 0;
    double off = MicrosecondsPerRun(ApplyFilter, runs);
    state.counters["missing_on_us"] = on;
    state.counters["missing_off_us"] = off;
    state.counters["ratio"] = on / off;
    state.counters["missing"] = MissingList.count;
}
BENCHMARK(BM_ApplyMissingGames);
// The generated games as a card: drivers, favorites, a main file with two
// groups and Filter-Missing-Games on, and every other game missing.
std::string WriteCard()
{
    char pattern[] = "/tmp/gamesifter-bench-card-XXXXXX";
    if (mkdtemp(pattern) == NULL)
        return "";
    std::string dir = pattern;
    std::filesystem::create_directories(dir + "/cfg");
    std::ofstream drivers(dir + "/cfg/gamesifter-drivers.cfg", std::ios::binary);
    std::ofstream favorites(dir + "/cfg/gamesifter-favorites.cfg", std::ios::binary);
    for (const GameRow& game : GeneratedGames()) {
        drivers << game.description << ',' << game.shortName << ',' << game.year << ',' << game.manufacturer
                << ',' << game.cloneOf << ',' << game.genre << ",\"" << game.category << "\"\n";
        if (game.favorite)
            favorites << game.shortName << "\n";
    }
    std::ofstream config(dir + "/cfg/gamesifter.cfg", std::ios::binary);
    config << "DEFAULT-FILTER-GROUP = \"Arcade\"\n"
              "DEFAULT-FILTER = \"Everything\"\n"
              "Filter-Missing-Games = yes\n"
              "Update-Image-Freq = 300\n"
              "Driver-Locations {\n    standard = \"./romrunner.gpe\"\n}\n"
              "Filter-Group \"Arcade\" {\n"
              "    \"Everything\" ALL REGEXP \".*\"\n"
              "    \"Makers\" MANUFACTURER EQUALS \"NAMCO,SEGA\"\n"
              "    \"Sequels\" DESC REGEXP \".*\" EXCLUDE \" II\"\n"
              "    \"Favorites\" FAVORITE EQUALS TRUE\n"
              "}\n"
              "Filter-Group \"Genres\" {\n"
              "    \"Maze\" GENRE EQUALS MAZE\n"
              "    \"Fighting\" GENRE CONTAINS FIGHT\n"
              "}\n";
    WriteMissingFile(dir);
    return dir;
}

// What no reader can avoid: each file opened, sized and read whole into a
// buffer of its size + 10.
void ReadFilesAlone()
{
    static const char* const paths[] = {"./cfg/gamesifter-drivers.cfg", "./cfg/gamesifter-favorites.cfg",
                                        "./cfg/gamesifter.cfg", "./cfg/gamesifter-missing.cfg"};
    for (const char* path : paths) {
        FILE* file = fopen(path, "rb");
        if (file == NULL)
            continue;
        fseek(file, 0, SEEK_END);
        long size = ftell(file);
        fseek(file, 0, SEEK_SET);
        char* buffer = (char*)malloc(size + 10);
        size_t read = fread(buffer, 1, size, file);
        buffer[read] = '\0';
        benchmark::DoNotOptimize(buffer[0]);
        free(buffer);
        fclose(file);
    }
}

// The console lines of the stage go to /dev/null while it is timed.
class QuietConsole {
public:
    QuietConsole()
    {
        fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietConsole()
    {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved;
};

// Made once for every call of the benchmark, removed at exit.
struct Card {
    Card() : dir(WriteCard()) {}
    ~Card()
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::string dir;
};

void BM_ReadConfigStage(benchmark::State& state)
{
    static const Card made;
    const std::string& card = made.dir;
    char previous[4096];
    if (card.empty() || getcwd(previous, sizeof previous) == NULL || chdir(card.c_str()) != 0) {
        state.SkipWithError("no card");
        return;
    }
    // The stage frees the groups it finds; those of the other benchmarks
    // are not its own.
    ConfigSettings.Groups = NULL;
    ConfigSettings.GroupCount = ConfigSettings.GroupCapacity = 0;
    double stage, alone;
    {
        QuietConsole quiet;
        for (auto _ : state)
            ReadConfig();
        benchmark::IterationCount runs = state.iterations();
        stage = MicrosecondsPerRun(ReadConfig, runs);
        alone = MicrosecondsPerRun(ReadFilesAlone, runs);
    }
    state.counters["stage_us"] = stage;
    state.counters["files_alone_us"] = alone;
    state.counters["ratio"] = stage / alone;
    state.counters["games"] = GameCatalogue.count;
    state.counters["groups"] = ConfigSettings.GroupCount;
    if (chdir(previous) != 0)
        state.SkipWithError("cannot go back");
}
BENCHMARK(BM_ReadConfigStage)->Unit(benchmark::kMillisecond);

}
