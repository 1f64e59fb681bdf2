// What the desktop build's tests share: an X server of their own (Xvfb on
// a display number it picks itself, so that tests can run side by side),
// the desktop program running on a copy of the bundled card, the X tools
// that drive it and screenshots read back as pixels.
#ifndef GAMESIFTER_DESKTOP_TEST_XDESKTOP_H
#define GAMESIFTER_DESKTOP_TEST_XDESKTOP_H

#include <SDL.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// A fresh temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string path;
};

// An Xvfb of the given size and depth 24, stopped with the object.
class XServer {
public:
    XServer(int width, int height);
    ~XServer();
    bool Running() const { return pid > 0 && !display.empty(); }
    // Runs a shell command against this display; gives its standard output.
    std::string Run(const std::string& command) const;
    std::string display;

private:
    pid_t pid = -1;
};

// The desktop program, copied into `card`, started in `folder` (where F12
// saves the screen) on the given display, with XDG_CONFIG_HOME a folder
// that does not exist unless `env` says otherwise; stopped with the object.
class DesktopProgram {
public:
    DesktopProgram(const XServer& x, const std::string& card, const std::string& folder,
                   const std::vector<std::string>& args = {},
                   const std::map<std::string, std::string>& env = {});
    ~DesktopProgram();
    // The window's id once it shows, after the program's first flip; "" when
    // none comes within half a minute.
    std::string WaitForWindow();
    // The same, then the window focused for the keys and the list at rest,
    // its preview loaded (or looked for).
    std::string WaitForList();
    // Waits until the console output holds `text`; false after `seconds`.
    bool WaitForOutput(const std::string& text, double seconds = 30);
    std::string Output() const;
    void Stop();
    pid_t pid = -1;

private:
    const XServer& x;
    std::string outputPath;
};

// The bundled card copied to `card`, with the desktop program beside it.
void CopyBundledCard(const std::string& card);
// The same with a catalogue of `count` made-up games ("Game 000", g000, ...)
// in place of the card's.
void CopyBundledCardWithGames(const std::string& card, int count);

// Makes the card's emulator (romrunner.gpe) a script that writes down its
// command line; LaunchedWith waits for that and gives it ("" after 20 s).
void InstallRecordingEmulator(const std::string& card);
std::string LaunchedWith(const std::string& card);

struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize SizeOfWindow(const XServer& x, const std::string& window);
// Waits up to 10 s for the window to take a size (the X server applies a
// new mode a little after the key that asked for it); gives the last seen.
WindowSize WaitForSize(const XServer& x, const std::string& window, int width, int height);

// A picture read back as 32-bit pixels (a BMP, or a PNG of a screenshot).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Uint32> pixels; // 0x00RRGGBB, row by row
    Uint32 At(int px, int py) const { return pixels[py * width + px]; }
};
Picture ReadPicture(const std::string& path);
// A screenshot of a window ("root" for the whole screen).
Picture Screenshot(const XServer& x, const std::string& window, const std::string& path);

// Pixels of `shot` in the rectangle at (left, top) that are not the
// console screen's pixel (x / scale, y / scale), compared in the console's
// 5-6-5 colours, whatever the X server widened them to.
int ScaledMismatches(const Picture& console, int scale, const Picture& shot, int left, int top);

// Presses F12 and reads the BMP the program saves of its 320x240 screen
// into the card's folder, its n-th there; empty after 10 s without one.
Picture SavedScreen(const XServer& x, DesktopProgram& program, const std::string& card, int n);

// Seconds since some fixed moment, for measuring waits.
double Now();

// User and system time of a process so far, in seconds (/proc/PID/stat).
double ProcessorSeconds(pid_t pid);

#endif
