// Key to frame in the desktop build: on an Xvfb of its own, the program on
// a copy of the bundled card at each scale asked for, the list at rest, then
// Down and Up pressed in turn through XTest, each timed from the press until
// the X server reports the window drawn (XDamage) with pixels that differ
// from the frame before. Prints each scale's median and 90th percentile and
// a summary line; status 1 when a press brings no frame within the limit.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kUsage =
    "usage: bench/desktop-latency [--runs N] [--scale N]... [--limit SECONDS] [--program PATH]\n"
    "  Times N presses (50 unless given) from the key to the window's next frame at\n"
    "  each scale (1 and 4 unless given), the program (this tree's desktop build\n"
    "  unless given) on a copy of the bundled card under an Xvfb of its own; status 1\n"
    "  when a press shows no frame within the limit (2 s unless given).\n";

struct Options {
    int runs = 50;
    std::vector<int> scales;
    double limit = 2;
    std::string program = GAMESIFTER_DESKTOP_BINARY;
};

bool ReadNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    value = strtod(text, &end);
    return end != text && *end == '\0' && value >= low && value <= high;
}

// 0 to go on, else the status to end with.
int ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        if (name == "--help") {
            fputs(kUsage, stdout);
            return -1;
        }
        double value = 0;
        bool known = i + 1 < argc;
        if (known && name == "--runs" && ReadNumber(argv[i + 1], 1, 100000, value) && value == floor(value))
            options.runs = int(value);
        else if (known && name == "--scale" && ReadNumber(argv[i + 1], 1, 8, value) && value == floor(value))
            options.scales.push_back(int(value));
        else if (known && name == "--limit" && ReadNumber(argv[i + 1], 0.01, 600, value))
            options.limit = value;
        else if (known && name == "--program" && argv[i + 1][0] != '\0')
            options.program = argv[i + 1];
        else {
            fprintf(stderr, "bench/desktop-latency: bad argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
        i++;
    }
    if (options.scales.empty())
        options.scales = { 1, 4 };
    return 0;
}

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void EndChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Xvfb on the first free display (it names it through -displayfd).
pid_t StartXvfb(std::string& display)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    std::string fd = std::to_string(ready[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    struct pollfd wait = { ready[0], POLLIN, 0 };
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
    return pid;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program copied into a copy of the card, started there with a
// settings folder of its own, its console output in `log`.
pid_t StartProgram(const Options& options, int scale, const std::string& display, const std::string& folder,
                   const std::string& log)
{
    namespace fs = std::filesystem;
    std::string card = folder + "/card";
    std::error_code failed;
    fs::copy(GAMESIFTER_SOURCE_DIR "/card", card, fs::copy_options::recursive, failed);
    if (!failed)
        fs::copy_file(options.program, card + "/gamesifter", fs::copy_options::overwrite_existing, failed);
    if (failed) {
        fprintf(stderr, "bench/desktop-latency: cannot make the card in %s: %s\n", folder.c_str(),
                failed.message().c_str());
        return -1;
    }
    std::string program = card + "/gamesifter", scaleText = std::to_string(scale);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(card.c_str()) != 0)
            _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("GAMESIFTER_SCALE");
        unsetenv("GAMESIFTER_FULLSCREEN");
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        execl(program.c_str(), program.c_str(), "--scale", scaleText.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// The top-level window whose title begins "gamesifter - ", or None.
Window FindWindow(Display* x)
{
    Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return None;
    for (unsigned i = 0; i < count && found == None; i++) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) && name != nullptr) {
            if (strncmp(name, "gamesifter - ", 13) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Damage is followed on the window and every window inside it: SDL draws
// into a child of the one that bears the title.
void FollowDamage(Display* x, Window window, std::vector<Damage>& damages)
{
    damages.push_back(XDamageCreate(x, window, XDamageReportNonEmpty));
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; i++)
            FollowDamage(x, children[i], damages);
        if (children)
            XFree(children);
    }
}

// The window's pixels as the X server gives them.
std::string Pixels(Display* x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return "";
    XImage* image = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return "";
    std::string pixels(image->data, size_t(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
}

struct Watch {
    Display* x;
    int damageEvents;
    std::vector<Damage> damages;
};

// Waits until `end` for damage; true when some came (and is taken).
bool WaitForDamage(Watch& watch, double end)
{
    for (;;) {
        while (XPending(watch.x) > 0) {
            XEvent event;
            XNextEvent(watch.x, &event);
            if (event.type == watch.damageEvents + XDamageNotify) {
                XDamageSubtract(watch.x, reinterpret_cast<XDamageNotifyEvent&>(event).damage, None, None);
                return true;
            }
        }
        double left = end - Now();
        if (left <= 0)
            return false;
        struct pollfd wait = { ConnectionNumber(watch.x), POLLIN, 0 };
        poll(&wait, 1, int(ceil(left * 1000)));
    }
}

// Waits for `quiet` seconds without damage, `most` seconds at the most.
bool WaitForQuiet(Watch& watch, double quiet, double most)
{
    double end = Now() + most;
    while (Now() < end) {
        if (!WaitForDamage(watch, std::min(end, Now() + quiet)))
            return true;
    }
    return false;
}

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    size_t rank = size_t(ceil(share * values.size()));
    return values[rank == 0 ? 0 : rank - 1];
}

struct Figures {
    double median = 0;
    double p90 = 0;
    double most = 0;
};

// One scale's presses; false when one showed no frame in time (or the
// program never showed its list).
bool Measure(const Options& options, int scale, const std::string& display, Figures& figures)
{
    char pattern[] = "/tmp/gamesifter-latency-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    std::string folder = pattern, log = folder + "/console.txt";
    pid_t program = StartProgram(options, scale, display, folder, log);
    Display* x = XOpenDisplay(display.c_str());
    bool ok = program > 0 && x != nullptr;
    Window window = None;
    for (double end = Now() + 30; ok && window == None; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        if (ReadText(log).find("Loading image") != std::string::npos)
            window = FindWindow(x);
        if (Now() > end || waitpid(program, nullptr, WNOHANG) != 0)
            ok = false;
    }
    if (!ok)
        fprintf(stderr, "bench/desktop-latency: scale %d: the list did not show within 30 s:\n%s", scale,
                ReadText(log).c_str());
    Watch watch = { x, 0, {} };
    int errors = 0;
    if (ok && !XDamageQueryExtension(x, &watch.damageEvents, &errors)) {
        fprintf(stderr, "bench/desktop-latency: the X server has no DAMAGE\n");
        ok = false;
    }
    std::vector<double> times;
    if (ok) {
        XSetInputFocus(x, window, RevertToParent, CurrentTime);
        FollowDamage(x, window, watch.damages);
        XSync(x, False);
        if (!WaitForQuiet(watch, 0.7, 30)) {
            fprintf(stderr, "bench/desktop-latency: scale %d: the window never came to rest\n", scale);
            ok = false;
        }
    }
    KeyCode keys[2] = { ok ? XKeysymToKeycode(x, XK_Down) : KeyCode(0), ok ? XKeysymToKeycode(x, XK_Up) : KeyCode(0) };
    for (int run = 0; ok && run < options.runs; run++) {
        std::string before = Pixels(x, window);
        KeyCode key = keys[run % 2];
        double start = Now(), end = start + options.limit, frame = 0;
        XTestFakeKeyEvent(x, key, True, CurrentTime);
        XFlush(x);
        // Damage that leaves the pixels as they were is not the press's frame.
        while (frame == 0 && WaitForDamage(watch, end)) {
            double at = Now();
            if (Pixels(x, window) != before)
                frame = at;
        }
        XTestFakeKeyEvent(x, key, False, CurrentTime);
        XFlush(x);
        if (frame == 0) {
            fprintf(stderr, "bench/desktop-latency: scale %d: press %d showed no frame within %g s\n", scale,
                    run + 1, options.limit);
            ok = false;
            break;
        }
        times.push_back((frame - start) * 1000);
        // The preview of the game reached loads once the keys have rested
        // for the card's Update-Image-Freq (300 ms), its frame sent then: a
        // press that follows it within the window's frame pace would wait
        // for that pace. The next press starts from rest, past both.
        WaitForQuiet(watch, 0.7, 10);
    }
    if (x)
        XCloseDisplay(x);
    EndChild(program);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!ok)
        return false;
    figures.median = Percentile(times, 0.5);
    figures.p90 = Percentile(times, 0.9);
    figures.most = Percentile(times, 1);
    printf("scale %d: %zu presses, median %.2f ms, 90th percentile %.2f ms, slowest %.2f ms\n", scale, times.size(),
           figures.median, figures.p90, figures.most);
    fflush(stdout);
    return true;
}

}

int main(int argc, char** argv)
{
    Options options;
    int status = ReadOptions(argc, argv, options);
    if (status != 0)
        return status < 0 ? 0 : status;
    if (access(options.program.c_str(), X_OK) != 0) {
        fprintf(stderr, "bench/desktop-latency: cannot run %s\n", options.program.c_str());
        return 1;
    }
    std::string display;
    pid_t server = StartXvfb(display);
    Display* probe = display.empty() ? nullptr : XOpenDisplay(display.c_str());
    int event, error, major, minor;
    if (probe == nullptr || !XTestQueryExtension(probe, &event, &error, &major, &minor)) {
        fprintf(stderr, "bench/desktop-latency: no Xvfb with XTEST could be started\n");
        if (probe)
            XCloseDisplay(probe);
        EndChild(server);
        return 1;
    }
    XCloseDisplay(probe);
    std::string summary = "key to frame:";
    bool ok = true;
    for (size_t i = 0; i < options.scales.size() && ok; i++) {
        Figures figures;
        ok = Measure(options, options.scales[i], display, figures);
        char part[160];
        snprintf(part, sizeof part, "%s scale %d median %.2f ms, 90th percentile %.2f ms", i ? ";" : "",
                 options.scales[i], figures.median, figures.p90);
        summary += part;
    }
    EndChild(server);
    if (!ok)
        return 1;
    printf("%s (%d presses each)\n", summary.c_str(), options.runs);
    return 0;
}
