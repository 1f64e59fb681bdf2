// Key to frame in the desktop build: on an Xvfb of its own, the program on
// a copy of the bundled card at each scale asked for, the list at rest, then
// Down and Up pressed in turn through XTest, each timed from the press until
// the X server reports the window drawn (XDamage) with pixels that differ
// from the frame before. Prints each scale's median and 90th percentile and
// a summary line; status 1 when a press brings no frame within the limit.
// The X server and the program are the desktop tests' fixtures.
#include "tests/desktop/xdesktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
bool Measure(const Options& options, int scale, const XServer& server, Figures& figures)
{
    TempFolder folder;
    std::string card = folder.path + "/card";
    CopyBundledCard(card);
    std::error_code failed;
    std::filesystem::copy_file(options.program, card + "/gamesifter", std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (failed) {
        fprintf(stderr, "bench/desktop-latency: cannot copy %s: %s\n", options.program.c_str(), failed.message().c_str());
        return false;
    }
    DesktopProgram program(server, card, folder.path, { "--scale", std::to_string(scale) });
    std::string id = program.WaitForList();
    Display* x = XOpenDisplay(server.display.c_str());
    bool ok = !id.empty() && x != nullptr;
    if (!ok)
        fprintf(stderr, "bench/desktop-latency: scale %d: the list did not show:\n%s", scale, program.Output().c_str());
    Window window = ok ? Window(std::stoul(id)) : None;
    Watch watch = { x, 0, {} };
    int errors = 0;
    if (ok && !XDamageQueryExtension(x, &watch.damageEvents, &errors)) {
        fprintf(stderr, "bench/desktop-latency: the X server has no DAMAGE\n");
        ok = false;
    }
    std::vector<double> times;
    if (ok) {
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
    XServer server(1920, 1080);
    Display* probe = server.Running() ? XOpenDisplay(server.display.c_str()) : nullptr;
    int event, error, major, minor;
    if (probe == nullptr || !XTestQueryExtension(probe, &event, &error, &major, &minor)) {
        fprintf(stderr, "bench/desktop-latency: no Xvfb with XTEST could be started\n");
        if (probe)
            XCloseDisplay(probe);
        return 1;
    }
    XCloseDisplay(probe);
    std::string summary = "key to frame:";
    bool ok = true;
    for (size_t i = 0; i < options.scales.size() && ok; i++) {
        Figures figures;
        ok = Measure(options, options.scales[i], server, figures);
        char part[160];
        snprintf(part, sizeof part, "%s scale %d median %.2f ms, 90th percentile %.2f ms", i ? ";" : "",
                 options.scales[i], figures.median, figures.p90);
        summary += part;
    }
    if (!ok)
        return 1;
    printf("%s (%d presses each)\n", summary.c_str(), options.runs);
    return 0;
}
