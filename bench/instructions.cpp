// Instruction counts of the program's stages under callgrind, each beside
// its floor: what the same work costs when done by the bare library calls
// it cannot avoid. Instruction counts repeat exactly from run to run,
// unlike times on a shared machine.
//
//   gamesifter_instructions [--short] [--keep] PROGRAM
//       writes a card into a temporary folder, runs PROGRAM (the test
//       build) and this program's own stage runner on it under callgrind,
//       prints the table; status 1 when a budget is not met. --keep leaves
//       the folder and its profiles for callgrind_annotate. The short form
//       (the test command's) leaves out the favorites' growth runs; it
//       fails on a budget all the same, since its counts repeat exactly.
//   gamesifter_instructions --stages CARD
//       the stage runner: the in-process stages and their floors on CARD.
#include "bench/callgrind_profile.h"
#include "bench/card_writer.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/favorites.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The stage runner's measured functions: callgrind reports each one's
// inclusive cost under its name, so none may be inlined or merged.
#define STAGE extern "C" __attribute__((noinline, noclone, used))

namespace {

std::vector<std::string> UpperDescriptions;
std::vector<std::string> StartsWithValues = { "SUPER", "MEGA" };
volatile int StageSink;

}

STAGE void ApplyMissingOn()
{
    ConfigSettings.FilterMissingGames = 1;
    ApplyFilter();
}

STAGE void ApplyMissingOff()
{
    ConfigSettings.FilterMissingGames = 0;
    ApplyFilter();
}

STAGE void ApplyStartsWith() { ApplyFilter(); }

// The same comparisons over the same texts, upper-cased in advance.
STAGE void BareStartsWith()
{
    int matches = 0;
    for (const std::string& text : UpperDescriptions)
        for (const std::string& value : StartsWithValues)
            if (strncasecmp(text.c_str(), value.c_str(), value.size()) == 0) {
                matches++;
                break;
            }
    StageSink = matches;
}

namespace {

void ParseFavorites(const std::string& path)
{
    for (int i = 0; i < GameCatalogueCapacity; i++)
        GameCatalogue.entries[i].favorite = 0;
    ConfigFavorites favorites(path.c_str());
    favorites.ParseText();
}

}

STAGE void Favorites50Of1000(const char* path) { ParseFavorites(path); }
STAGE void Favorites100Of1000(const char* path) { ParseFavorites(path); }
STAGE void Favorites50Of2000(const char* path) { ParseFavorites(path); }
STAGE void Favorites100Of2000(const char* path) { ParseFavorites(path); }

namespace {

const int FullGames = 2000;
const int CardFavorites = 50;

// The console of the stage runner is nobody's business.
void QuietStdout()
{
    fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

int RunStages(const std::string& card, bool growth)
{
    if (chdir(card.c_str()) != 0)
        return 2;
    QuietStdout();
    ReadConfig();
    char name[] = "gamesifter";
    char* argv[] = { name, NULL };
    SetInitialFilterState(1, argv);
    int count = GameCatalogue.count;

    // Filter-Missing-Games on and off on a CONTAINS filter: a REGEXP
    // filter's test is a bit of its set, cheaper than the missing step.
    SelectFilterByName("Fights");
    ApplyMissingOff();
    ApplyMissingOn();
    ApplyMissingOff();

    // STARTS WITH on the descriptions, as the "Supers" filter of the card.
    ConfigSettings.FilterMissingGames = 0;
    SelectFilterByName("Supers");
    for (int i = 0; i < count; i++) {
        std::string text = GameCatalogue.entries[i].description;
        for (char& c : text)
            c = (char)toupper((unsigned char)c);
        UpperDescriptions.push_back(text);
    }
    ApplyStartsWith();
    BareStartsWith();

    // The favorites stage at two sizes of catalogue and of list, names
    // spread over the catalogue as a user's are.
    void (*stages[])(const char*) = { Favorites50Of1000, Favorites100Of1000, Favorites50Of2000,
                                      Favorites100Of2000 };
    int sizes[][2] = { { 50, 1000 }, { 100, 1000 }, { 50, 2000 }, { 100, 2000 } };
    for (int s = 0; s < 4 && growth && count >= 2000; s++) {
        std::string path = "./cfg/favorites-" + std::to_string(s) + ".cfg";
        WriteFavoritesFile(path, FavoriteNames(sizes[s][1], sizes[s][0]));
        GameCatalogue.count = sizes[s][1];
        stages[s](path.c_str());
    }
    GameCatalogue.count = count;
    return 0;
}

// Runs `command` under callgrind; each process writes profiles of its own
// (`out`.PID, with the dump's number after it), the forked pattern
// workers' included. Returns the pid of the command's own process.
pid_t RunCallgrind(const std::string& out, const std::vector<std::string>& command,
                   const std::vector<std::string>& environment, const std::vector<std::string>& options = {})
{
    std::vector<std::string> args = { "valgrind", "--tool=callgrind", "--quiet", "--toggle-collect=main",
                                      "--trace-children=yes", "--compress-strings=no", "--compress-pos=no",
                                      "--callgrind-out-file=" + out + ".%p" };
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), command.begin(), command.end());
    pid_t pid = fork();
    if (pid == 0) {
        // The loader binds every symbol before main, so that lazy binding
        // does not land inside the measured stages.
        setenv("LD_BIND_NOW", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& entry : environment)
            putenv(strdup(entry.c_str()));
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(NULL);
        execvp("valgrind", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

const char WorkerLoop[] = "(anonymous namespace)::ServeJobs(int)";

// The instructions of every process but `own` whose profiles start with
// `out`: the pattern workers, in the order they were started.
std::vector<double> WorkerInstructions(const std::string& out, pid_t own)
{
    std::map<long, double> workers;
    std::string prefix = fs::path(out).filename().string() + ".";
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(out).parent_path())) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        long pid = atol(name.c_str() + prefix.size());
        if (pid == own)
            continue;
        // A forked process's profile holds its parent's costs since the
        // last dump: the worker's own are those of its loop.
        CallgrindProfile profile;
        if (profile.Read(entry.path().string()))
            workers[pid] += (double)profile.Inclusive(WorkerLoop);
    }
    std::vector<double> figures;
    for (const auto& worker : workers)
        figures.push_back(worker.second);
    return figures;
}

struct Row {
    std::string stage;
    double figure;
    double floor;
    // 0 for none: the bound on figure / floor, and on the figure itself.
    double ratioLimit;
    double figureLimit;
    std::string budget;
};

std::vector<Row> Rows;
bool OverBudget = false;

std::string Grouped(double value)
{
    char digits[64];
    snprintf(digits, sizeof digits, "%.0f", value);
    std::string text = digits, grouped;
    int start = text[0] == '-' ? 1 : 0;
    for (size_t i = 0; i < text.size(); i++) {
        grouped += text[i];
        size_t left = text.size() - i - 1;
        if ((int)i >= start && left > 0 && left % 3 == 0)
            grouped += ',';
    }
    return grouped;
}

void AddRow(const std::string& stage, double figure, double floor, double ratioLimit, double figureLimit,
            const std::string& budget)
{
    Rows.push_back({ stage, figure, floor, ratioLimit, figureLimit, budget });
}

void PrintRows()
{
    printf("| stage | instructions | floor | ratio | budget | |\n|---|---:|---:|---:|---|---|\n");
    for (const Row& row : Rows) {
        double ratio = row.floor > 0 ? row.figure / row.floor : 0;
        bool checked = row.ratioLimit > 0 || row.figureLimit > 0;
        bool met = (row.ratioLimit <= 0 || (row.floor > 0 && ratio <= row.ratioLimit)) &&
                   (row.figureLimit <= 0 || row.figure <= row.figureLimit);
        if (!met)
            OverBudget = true;
        char ratioText[32] = "-";
        if (row.floor > 0)
            snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
        printf("| %s | %s | %s | %s | %s | %s |\n", row.stage.c_str(), Grouped(row.figure).c_str(),
               row.floor > 0 ? Grouped(row.floor).c_str() : "-", ratioText, row.budget.c_str(),
               !checked ? "" : met ? "ok" : "OVER");
    }
}

const char LibraryObjects[] = "libc.so|libc-|libm.so|libstdc++|libgcc";
const char DrawingObjects[] = "libSDL-|libSDL_gfx|libSDL_image";
const int DownAt = 100;
const int StepAt = 300;
const int BackAt = 500;
const int AgainAt = 700;

int Measure(const std::string& program, bool shortForm, bool keep)
{
    char pattern[] = "/tmp/gamesifter-instructions-XXXXXX";
    if (mkdtemp(pattern) == NULL)
        return 2;
    std::string work = pattern, card = work + "/card";
    int games = FullGames;
    fs::create_directories(card);
    WriteCard(card, games, CardFavorites);
    fs::copy_file(program, card + "/gamesifter");

    std::string programOut = work + "/program.out", stagesOut = work + "/stages.out";
    // Down, then L (to the REGEXP filter after the start-up's), R back and
    // L again, while the preview waits 20 s: each screen between two flips
    // is a profile of its own, the first the start-up.
    char buttons[160];
    snprintf(buttons, sizeof buttons, "GAMESIFTER_TEST_BUTTONS=%d:4:1,%d:4:0,%d:10:1,%d:10:0,%d:11:1,%d:11:0,%d:10:1,%d:10:0",
             DownAt, DownAt + 20, StepAt, StepAt + 20, BackAt, BackAt + 20, AgainAt, AgainAt + 20);
    // Under callgrind the workers are some 50 times slower than the PC:
    // their limits are given the room (the console is 150 times slower).
    const char* slower = "GAMESIFTER_TEST_CONSOLE_SLOWDOWN=3";
    pid_t programPid = RunCallgrind(programOut, { card + "/gamesifter" }, { buttons, slower },
                                    { "--dump-after=SDL_Flip" });
    pid_t stagesPid = 0;
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        std::vector<std::string> command = { self, "--stages", card };
        if (shortForm)
            command.push_back("--no-growth");
        stagesPid = RunCallgrind(stagesOut, command, { slower });
    }

    std::string own = programOut + "." + std::to_string(programPid);
    CallgrindProfile run, move, step, again, stages;
    if (!run.Read(own + ".1") || !move.Read(own + ".2") || !step.Read(own + ".3") || !again.Read(own + ".5") ||
        !stages.Read(stagesOut + "." + std::to_string(stagesPid))) {
        fprintf(stderr, "instructions: callgrind wrote no profile (is valgrind installed?)\n");
        fs::remove_all(work);
        return 2;
    }
    // The reading's worker (the card's patterns compiled, then the start-up
    // filter's set matched) and the first step's (its filter's set).
    std::vector<double> workers = WorkerInstructions(programOut, programPid);
    if (workers.size() != 2) {
        fprintf(stderr, "instructions: %zu pattern workers, not 2 (reading and start-up filter, step)\n",
                workers.size());
        if (!keep)
            fs::remove_all(work);
        return 2;
    }
    printf("Card: %d games, %d favorites, %d missing, 8 groups of 6 filters%s\n\n", games, CardFavorites,
           games / 2, shortForm ? " (short form)" : "");

    double startUp = (double)(run.Total() - run.InLoader());
    // Its floor: the SDL, SDL_image and SDL_gfx calls it makes (the skin's
    // load and conversion, the first drawing), which no change may touch.
    // The budget is on the rest, the program's own code with its libc
    // calls, all stages together, its pattern workers' included.
    double startUpDrawing = (double)run.CallsInto(run.Reachable("main"), DrawingObjects);
    AddRow("start-up, main to the first flip of the list, beside its SDL calls", startUp, startUpDrawing, 0, 0,
           "- (the calls are the floor)");
    AddRow("start-up's pattern worker: the card's 12 patterns compiled, then the first filter's set", workers[0], 0, 0,
           0, "-");
    AddRow("start-up without its SDL calls: the program's own and its worker's", startUp - startUpDrawing + workers[0],
           0, 0, 10e6, "<= 10 M in all");

    // From the handler's start (the button is read) to its flip, beside
    // the drawing calls it makes. A REGEXP filter is read from its set:
    // the selector runs no regexec.
    const std::string handler = "GameListKeyHandler(int, unsigned char const*)";
    double moved = (double)move.Inclusive(handler);
    AddRow("a cursor move (down), beside its SDL and SDL_gfx calls", moved,
           (double)move.CallsInto(move.Reachable(handler), DrawingObjects), 1.1, 0, "<= 1.1 x the calls");
    double stepped = (double)step.Inclusive(handler);
    AddRow("a first filter step (L) to REGEXP with EXCLUDE: the selector's, beside the drawing calls", stepped,
           (double)step.CallsInto(step.Reachable(handler), DrawingObjects), 1.06, 0, "<= 1.06 x the calls");
    AddRow("the same step's worker (its set matched)", workers[1], 0, 0, 0, "-");
    double steppedAgain = (double)again.Inclusive(handler);
    AddRow("the step (L) to it again, from its set, beside the drawing calls", steppedAgain,
           (double)again.CallsInto(again.Reachable(handler), DrawingObjects), 1.06, 0, "<= 1.06 x the calls");
    double regexecs = (double)(run.Calls("regexec") + step.Calls("regexec") + again.Calls("regexec"));
    AddRow("regexec calls in the selector's own process, start-up and steps", regexecs, 0, 0, 0, "none");
    if (regexecs != 0)
        OverBudget = true;

    double drivers = (double)run.Inclusive("ReadDrivers()");
    double driversLibrary = (double)run.CallsInto(run.Reachable("ReadDrivers()"), LibraryObjects);
    AddRow("reading the catalogue, per line, beside its library calls", drivers / games, driversLibrary / games, 0,
           1500, "<= 1,500 per line");

    double favorites = (double)run.Inclusive("ConfigFavorites::ParseText()");
    double favoritesConsole = (double)run.CallsInto(run.Reachable("ConfigFavorites::ParseText()"), "", "LogLine(");
    AddRow("favorites (50 names), beside its console lines", favorites, favoritesConsole, 0, 0,
           "grows with favorites + games");
    if (stages.Has("Favorites100Of2000")) {
        double at1000 = (double)(stages.Inclusive("Favorites100Of1000") - stages.Inclusive("Favorites50Of1000"));
        double at2000 = (double)(stages.Inclusive("Favorites100Of2000") - stages.Inclusive("Favorites50Of2000"));
        AddRow("favorites: 50 more names at 2000 games, beside at 1000", at2000, at1000, 1.2, 0,
               "<= 1.2 (x games would give 2)");
    }

    AddRow("loading the missing list (" + std::to_string(games / 2) + " records)",
           (double)run.Inclusive("LoadMissing()"), 0, 0, 0, "-");

    double applies = (double)run.Inclusive("ApplyFilter()");
    long long applyCount = run.Calls("ApplyFilter()");
    AddRow("start-up applies (" + std::to_string(applyCount) + "), Filter-Missing-Games on", applies, 0, 0, 0, "-");
    double on = (double)stages.Inclusive("ApplyMissingOn");
    double off = (double)stages.Inclusive("ApplyMissingOff") / 2;
    AddRow("apply of a CONTAINS filter with Filter-Missing-Games on, beside off", on, off, 1.2, 0, "<= 1.2 x off");
    AddRow("STARTS WITH apply, beside the bare comparisons", (double)stages.Inclusive("ApplyStartsWith"),
           (double)stages.Inclusive("BareStartsWith"), 1.5, 0, "<= 1.5 x bare");

    PrintRows();
    if (keep)
        printf("\nProfiles kept in %s (program.out.PID.1 the start-up, .2 the move, .3 the step, .5 the step "
               "again; the workers' under their own pids)\n",
               work.c_str());
    else
        fs::remove_all(work);
    return OverBudget ? 1 : 0;
}

}

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--stages") == 0)
        return RunStages(argv[2], argc == 3);
    bool shortForm = false, keep = false;
    int at = 1;
    for (; at < argc - 1; at++) {
        if (strcmp(argv[at], "--short") == 0)
            shortForm = true;
        else if (strcmp(argv[at], "--keep") == 0)
            keep = true;
        else
            break;
    }
    if (at != argc - 1) {
        fprintf(stderr, "usage: %s [--short] [--keep] PROGRAM\n       %s --stages CARD\n", argv[0], argv[0]);
        return 2;
    }
    return Measure(argv[at], shortForm, keep);
}
