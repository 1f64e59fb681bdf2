/*
 * Runs the desktop program against a private X server and turns what it prints and draws into
 * values a test can compare. A test makes a temporary folder, starts the server in it, copies a
 * card and then launches the program, whose console goes to a file that the waiting helpers poll.
 * Keys and window queries go through shell tools pointed at the server's display. Keys should be
 * sent only after the list is up, because the window is given the focus on the way there. Pictures
 * from either side become 32-bit pixels, so a screenshot and the program's own saved screen can be
 * matched.
 */
#include "xdesktop.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// A file that cannot be opened reads as an empty string, so the polling helpers can call this
// before the file exists.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

namespace {

std::string MakeTempFolder()
{
    // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
    // literal.
    char pattern[] = "/tmp/gamesifter-desktop-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

void EndChild(pid_t pid)
{
    // kill would take 0 as the caller's own process group and -1 as every process it may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Up to 200 waits of 10 ms, about two seconds, before SIGKILL. A nonzero waitpid also covers
    // the error for a child that was already reaped.
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}

TempFolder::TempFolder() : path(MakeTempFolder()) {}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

XServer::XServer(int width, int height)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(ready[1]);
    pid = fork();
    if (pid == 0) {
        close(ready[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // -displayfd: the server takes the first free display and names it.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", (char*)nullptr);
        _exit(127);
    }
    // With the parent's write end closed, a server that exits early gives end of file at once
    // instead of a 30 second wait.
    close(ready[1]);
    std::string number;
    struct pollfd wait = { ready[0], POLLIN, 0 };
    // The number may arrive in pieces, so reading goes on to the newline: "99\n" becomes the
    // display ":99".
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
        char buffer[16];
        ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    close(ready[0]);
    if (number.find('\n') != std::string::npos)
        display = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() { EndChild(pid); }

std::string XServer::Run(const std::string& command) const
{
    // The shell applies this DISPLAY to the first simple command only, and arguments holding
    // spaces must come already quoted.
    std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

DesktopProgram::DesktopProgram(const XServer& server, const std::string& card, const std::string& folder,
                               const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env)
    : x(server), outputPath(folder + "/console.txt")
{
    std::string program = card + "/gamesifter";
    // Owns the argument strings that argv will point into, so it must stay unchanged until execv.
    std::vector<std::string> store(1, program);
    store.insert(store.end(), args.begin(), args.end());
    pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("DISPLAY", x.display.c_str(), 1);
        // The tester's own settings are cleared before `env` is applied, so a case can still set
        // any of them itself.
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("GAMESIFTER_SCALE");
        unsetenv("GAMESIFTER_FULLSCREEN");
        // The keys of the user running the tests stay out of them.
        setenv("XDG_CONFIG_HOME", (folder + "/no-config").c_str(), 1);
        for (const auto& kv : env)
            setenv(kv.first.c_str(), kv.second.c_str(), 1);
        int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one open file and its offset, so neither overwrites the other's
        // lines.
        dup2(out, 1);
        dup2(out, 2);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        std::vector<char*> argv;
        for (auto& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

DesktopProgram::~DesktopProgram() { Stop(); }

void DesktopProgram::Stop()
{
    EndChild(pid);
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    pid = -1;
}

std::string DesktopProgram::Output() const { return ReadText(outputPath); }

// Searches everything printed since the start, so text from an earlier event satisfies it at once;
// wait for something unique to the event.
bool DesktopProgram::WaitForOutput(const std::string& text, double seconds)
{
    for (double end = Now() + seconds; Now() < end;) {
        if (Output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string DesktopProgram::WaitForWindow()
{
    // The list's first flip comes after "Starting Game Selector".
    if (!WaitForOutput("Starting Game Selector"))
        return "";
    std::string id = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
    // The search may print several windows, one id to a line; the first is taken.
    if (id.find('\n') != std::string::npos)
        id = id.substr(0, id.find('\n'));
    return id;
}

std::string DesktopProgram::WaitForList()
{
    std::string window = WaitForWindow();
    if (window.empty())
        return "";
    x.Run("xdotool windowfocus --sync " + window);
    return WaitForOutput("Loading image") ? window : "";
}

void CopyBundledCard(const std::string& card)
{
    std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", card, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(GAMESIFTER_DESKTOP_BINARY, card + "/gamesifter",
                               std::filesystem::copy_options::overwrite_existing);
}

void CopyBundledCardWithGames(const std::string& card, int count)
{
    CopyBundledCard(card);
    std::string games;
    char line[128];
    for (int i = 0; i < count; i++) {
        // The index is padded to three digits: 7 gives "Game 007" and g007.
        snprintf(line, sizeof line, "\"Game %03d\",g%03d,1990,Maker,,Maze,Arcade\n", i, i);
        games += line;
    }
    WriteText(card + "/cfg/gamesifter-drivers.cfg", games);
}

void InstallRecordingEmulator(const std::string& card)
{
    // The script records its arguments beside itself. echo ends with a newline, so even a launch
    // without arguments leaves a file that LaunchedWith sees as not empty.
    WriteText(card + "/romrunner.gpe", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/launched.txt\"\n");
}

std::string LaunchedWith(const std::string& card)
{
    std::string launched;
    for (double end = Now() + 20; Now() < end && launched.empty();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        launched = ReadText(card + "/launched.txt");
    }
    return launched;
}

WindowSize SizeOfWindow(const XServer& x, const std::string& window)
{
    WindowSize size;
    std::istringstream lines(x.Run("xwininfo -id " + window));
    std::string line;
    while (std::getline(lines, line)) {
        // The leading space in the format skips any indentation. A line that does not match leaves
        // the size untouched.
        if (sscanf(line.c_str(), " Width: %d", &size.width) == 1)
            continue;
        sscanf(line.c_str(), " Height: %d", &size.height);
    }
    return size;
}

WindowSize WaitForSize(const XServer& x, const std::string& window, int width, int height)
{
    WindowSize size;
    for (double end = Now() + 10; Now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        size = SizeOfWindow(x, window);
        if (size.width == width && size.height == height)
            break;
    }
    // After ten seconds this is the last size read, so the caller's check reports the actual
    // numbers.
    return size;
}

Picture ReadPicture(const std::string& path)
{
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr)
        return picture;
    // Blitting to one fixed layout makes pixels 0xRRGGBB whatever the file's format, BMP or PNG.
    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(loaded, nullptr, wide, nullptr);
    picture.width = wide->w;
    picture.height = wide->h;
    for (int py = 0; py < wide->h; py++) {
        // The pitch is in bytes and may exceed four times the width, so each row's start is
        // computed from it.
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(wide->pixels) + py * wide->pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + wide->w);
    }
    SDL_FreeSurface(wide);
    SDL_FreeSurface(loaded);
    return picture;
}

Picture Screenshot(const XServer& x, const std::string& window, const std::string& path)
{
    x.Run("import -window " + window + " " + path);
    return ReadPicture(path);
}

// Counts the pixels of the enlarged console that differ in the shot: at scale 3, shot pixel (7, 4)
// is checked against console pixel (2, 1). A pixel beyond the shot's right or bottom edge counts
// as a mismatch. An empty console picture gives 0, so check its size first.
int ScaledMismatches(const Picture& console, int scale, const Picture& shot, int left, int top)
{
    // Keeps the top 5, 6 and 5 bits of the channels, since widening 5-6-5 colour may fill the low
    // bits differently: 0xFF and 0xF8 in red compare equal.
    auto quantised = [](Uint32 c) { return c & 0xF8FCF8; };
    int mismatches = 0;
    for (int py = 0; py < console.height * scale; py++)
        for (int px = 0; px < console.width * scale; px++) {
            int sx = left + px, sy = top + py;
            if (sx >= shot.width || sy >= shot.height ||
                quantised(shot.At(sx, sy)) != quantised(console.At(px / scale, py / scale)))
                mismatches++;
        }
    return mismatches;
}

// `n` must be the number the program will give this save, since both the awaited line and the file
// name depend on it. A save not reported within ten seconds gives an empty picture.
Picture SavedScreen(const XServer& x, DesktopProgram& program, const std::string& card, int n)
{
    x.Run("xdotool key F12");
    std::string path = card + "/gamesifter-screen-" + std::to_string(n) + ".bmp";
    if (!program.WaitForOutput("Saved the screen as " + path + "\n", 10))
        return Picture();
    return ReadPicture(path);
}

double ProcessorSeconds(pid_t pid)
{
    std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which is in parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    // Fields 14 and 15 are user and system time in clock ticks: 150 and 50 at 100 ticks a second
    // give 2.0.
    return double(user + system) / sysconf(_SC_CLK_TCK);
}
