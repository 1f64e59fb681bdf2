/*
 * Gives tests a temporary card folder to work in and ways to observe the program, in-process or as
 * a child process. In-process tests catch standard output by swapping descriptor 1 and catch an
 * exit by a long jump. Whole runs go through StartBinary, which sends the output to temporary
 * files, and FinishBinary, which waits, reads those files and deletes them. The current directory,
 * descriptor 1 and ScreenSurface belong to the whole process, so the helpers that change the first
 * two put them back or move on from them.
 */
#include "harness.h"

#include "data/catalogue.h"
#include "gfx/screen.h"
#include "platform/test_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty text, not an error.
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void CardTest::SetUp()
{
    // mkdtemp writes the real name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/gamesifter-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::create_directories(dir + "/cfg");
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void CardTest::TearDown()
{
    // Leaves the folder before it is removed.
    if (chdir("/") != 0)
        return;
    std::error_code ignored;
    // A test may have taken permissions from the folder; without them its entries could not be
    // deleted. Errors go to `ignored` so that nothing throws during teardown.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
}

void BundledCardTest::SetUp()
{
    CardTest::SetUp();
    card = dir + "/sel";
    std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", card, std::filesystem::copy_options::recursive);
    program = card + "/gamesifter";
    InstallProgram(program);
}

void ConsoleCapture::Start()
{
    // Text still in the buffer belongs to the time before the capture and must reach the old
    // output first.
    fflush(stdout);
    char pattern[] = "/tmp/gamesifter-console-XXXXXX";
    int fd = mkstemp(pattern);
    file = pattern;
    saved = dup(1);
    dup2(fd, 1);
    close(fd);
}

std::string ConsoleCapture::Stop()
{
    // Makes a second Stop harmless, which the destructor relies on after an ordinary Stop.
    if (saved < 0)
        return "";
    // The caught text must leave the buffer while descriptor 1 still points at the file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    saved = -1;
    std::string text = ReadFile(file);
    unlink(file.c_str());
    return text;
}

ConsoleCapture::~ConsoleCapture() { Stop(); }

int CatchExit(const std::function<void()>& body)
{
    jmp_buf target;
    // Kept so that calls can nest. It is not changed after setjmp, so its value still holds after
    // the jump back.
    jmp_buf* previous = TestExitJump;
    // setjmp returns 0 at first; a jump to `target` returns here a second time with a non-zero
    // value.
    if (setjmp(target) != 0) {
        TestExitJump = previous;
        return TestExitStatus;
    }
    TestExitJump = &target;
    body();
    TestExitJump = previous;
    return -1;
}

void PressLater(Uint32 after, int button, Uint32 hold)
{
    TestScriptPress(TestClock() + after, button, hold);
}

RunResult RunBinary(const std::string& path, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env)
{
    RunningBinary running = StartBinary(path, args, env);
    return FinishBinary(running);
}

RunningBinary StartBinary(const std::string& path, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env, int outputFd)
{
    RunningBinary running;
    char outName[] = "/tmp/gamesifter-out-XXXXXX";
    char errName[] = "/tmp/gamesifter-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    running.outName = outName;
    running.errName = errName;

    // A cross build's tests run under an emulator, and so must the programs
    // they start; scripts run as they are.
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    char magic[4] = {};
    // A missing or shorter file leaves zeros in `magic` and so does not count as a program.
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    // The literal is split because "E" is a hex digit and would be read as part of the \x escape.
    bool program = std::string(magic, 4) == std::string("\x7f" "ELF");
    std::string spawned = emulator && *emulator && program ? emulator : path;
    // argv holds bare pointers into this copy, so the copy must be complete before they are taken
    // and must outlive the spawn.
    std::vector<std::string> argStore(args);
    std::vector<char*> argv;
    // Under an emulator the child's arguments are the emulator, the program's path, then the
    // test's own.
    if (spawned != path)
        argv.push_back(const_cast<char*>(spawned.c_str()));
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; e++) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Goes after the inherited entries, so a test's value replaces one of the same name.
    for (auto& kv : env)
        merged[kv.first] = kv.second;
    std::vector<std::string> envStore;
    for (auto& kv : merged)
        envStore.push_back(kv.first + "=" + kv.second);
    // Pointers are taken only now: while envStore still grew, its strings could move.
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input gives end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // With `outputFd` the file behind outName stays empty, and so do OutputSoFar and the result's
    // `out`.
    posix_spawn_file_actions_adddup2(&actions, outputFd >= 0 ? outputFd : outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid;
    // When the start fails, pid stays -1; FinishBinary then skips the wait and reports status -1.
    if (posix_spawn(&pid, spawned.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        running.pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    return running;
}

std::string OutputSoFar(const RunningBinary& running) { return ReadFile(running.outName); }

RunResult FinishBinary(RunningBinary& running, int killAfterSeconds)
{
    RunResult result;
    if (running.pid > 0) {
        int status = 0;
        if (killAfterSeconds < 0) {
            waitpid(running.pid, &status, 0);
        } else {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
            // WNOHANG returns 0 while the child still runs, so the loop looks again every 10 ms
            // until the child ends or the deadline passes.
            while (waitpid(running.pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(running.pid, SIGKILL);
                    // The killed child must still be waited for, or it stays a zombie and `status`
                    // is not set.
                    waitpid(running.pid, &status, 0);
                    break;
                }
                usleep(10000);
            }
        }
        // A signal's number is added to 128, as shells do: SIGKILL, 9, gives 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        running.pid = -1;
    }
    result.out = ReadFile(running.outName);
    result.err = ReadFile(running.errName);
    unlink(running.outName.c_str());
    unlink(running.errName.c_str());
    return result;
}

void InstallProgram(const std::string& path)
{
    std::filesystem::path p(path);
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::copy_file(GAMESIFTER_BINARY, p, std::filesystem::copy_options::overwrite_existing);
}

Uint32 ScreenPixel(int x, int y)
{
    SDL_Surface* s = ScreenSurface;
    // The pitch counts bytes and may exceed the row's pixels, so the row is found in bytes before
    // it is read as 16-bit pixels. x and y must be on the screen.
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    return reinterpret_cast<const Uint16*>(row)[x];
}

void ReadScreenshotAsScreen(const std::string& path)
{
    SDL_Surface* shot = SDL_LoadBMP(path.c_str());
    ASSERT_NE(shot, nullptr) << path << ": " << SDL_GetError();
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    // The blit converts the picture's pixels to 5-6-5.
    SDL_BlitSurface(shot, nullptr, screen, nullptr);
    SDL_FreeSurface(shot);
    // The one shown before is ours too, unless the program has opened a
    // screen of its own since.
    static SDL_Surface* shown = nullptr;
    // Only a surface made by an earlier call is freed here; any other belongs to whoever opened
    // it.
    if (shown != nullptr && ScreenSurface == shown)
        SDL_FreeSurface(shown);
    shown = screen;
    ScreenSurface = screen;
}

Uint32 ScreenColour(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(ScreenSurface->format, r, g, b); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // Empty lines are kept and a last line needs no line feed: "a\n\nb" gives "a", "" and "b", and
    // an empty text gives no lines.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string WithoutTrialFigures(const std::string& text)
{
    // Each opening ends in "it "; what follows, up to the next semicolon, is the part replaced.
    static const std::regex figures("(too costly for the console \\(it |Pattern refused, it )[^;]*;");
    return std::regex_replace(text, figures, "$1...;");
}

void ReadCatalogueOf(const std::vector<std::string>& shortNames)
{
    std::string content;
    for (const std::string& name : shortNames)
        content += "Title," + name + ",1990,maker,,genre,category\n";
    // The path is relative, so this needs the current directory that CardTest sets.
    WriteFile("cfg/gamesifter-drivers.cfg", content);
    ConsoleCapture quiet;
    quiet.Start();
    ReadDrivers();
    quiet.Stop();
}
