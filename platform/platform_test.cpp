// The test harness: buttons come from a script, time is virtual, the screen
// is SDL's dummy driver unless SDL_VIDEODRIVER names another.
//
// A whole program run takes its script from GAMESIFTER_TEST_BUTTONS, a list
// of time:button:state triples such as "100:12:1,150:12:0", and the
// screenshots to save from GAMESIFTER_TEST_SCREENSHOTS ("900:/tmp/a.bmp").
// With GAMESIFTER_TEST_DISMISS=1 every message box closes by itself, however
// many there are, and the script still ends the run once it is idle.
#include "platform/platform.h"
#include "platform/stopsignals.h"
#include "platform/test_platform.h"

#include "data/grow.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

jmp_buf* TestExitJump = NULL;
int TestExitStatus = 0;
TestExecHook TestExec = NULL;

namespace {

const int ButtonCount = 19;

struct Change {
    Uint32 time;
    int button;
    int down;
};

Change* Script = NULL;
int ScriptCount = 0;
int ScriptCapacity = 0;
int ScriptNext = 0;
int ScriptLoaded = 0;
Uint32 Clock = 0;
Uint32 UpdateStep = 1;
Uint8 Buttons[ButtonCount];
int AutoDismiss = 0;
int DismissFromEnvironment = 0;

struct Screenshot {
    Uint32 time;
    char path[4096];
};

Screenshot* Screenshots = NULL;
int ScreenshotCount = 0;
int ScreenshotCapacity = 0;
int ScreenshotNext = 0;

// The test build draws into memory unless a run names another driver.
struct DummyVideoByDefault {
    DummyVideoByDefault() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
} dummyVideoByDefault;

// Appends to an array that grows by 10, keeping it in time order from
// `next` on; items of the same time keep their order.
template <typename Item>
void InsertInTimeOrder(Item*& items, int& count, int& capacity, int next, const Item& item)
{
    MakeRoom(items, count, capacity);
    int at = count;
    while (at > next && items[at - 1].time > item.time) {
        items[at] = items[at - 1];
        at--;
    }
    items[at] = item;
    count++;
}

void AddChange(Uint32 time, int button, int down)
{
    Change change;
    change.time = time;
    change.button = button;
    change.down = down;
    InsertInTimeOrder(Script, ScriptCount, ScriptCapacity, ScriptNext, change);
}

void AddScreenshot(Uint32 time, const char* path, size_t length)
{
    Screenshot shot;
    shot.time = time;
    snprintf(shot.path, sizeof shot.path, "%.*s", (int)length, path);
    InsertInTimeOrder(Screenshots, ScreenshotCount, ScreenshotCapacity, ScreenshotNext, shot);
}

void LoadScreenshotsFromEnvironment()
{
    const char* text = getenv("GAMESIFTER_TEST_SCREENSHOTS");
    if (text == NULL)
        return;
    while (*text) {
        unsigned long time;
        int used = 0;
        if (sscanf(text, " %lu:%n", &time, &used) != 1 || used == 0) {
            fprintf(stderr, "test: bad GAMESIFTER_TEST_SCREENSHOTS at \"%s\"\n", text);
            exit(2);
        }
        text += used;
        size_t length = strcspn(text, ",");
        AddScreenshot((Uint32)time, text, length);
        text += length;
        while (*text == ',')
            text++;
    }
}

void SaveDueScreenshots()
{
    while (ScreenshotNext < ScreenshotCount && Screenshots[ScreenshotNext].time <= Clock) {
        const Screenshot& shot = Screenshots[ScreenshotNext++];
        SDL_Surface* screen = SDL_GetVideoSurface();
        if (screen == NULL || SDL_SaveBMP(screen, shot.path) != 0)
            fprintf(stderr, "test: no screenshot at %lu ms for %s\n", (unsigned long)shot.time, shot.path);
    }
}

void LoadScriptFromEnvironment()
{
    ScriptLoaded = 1;
    LoadScreenshotsFromEnvironment();
    const char* dismiss = getenv("GAMESIFTER_TEST_DISMISS");
    DismissFromEnvironment = dismiss != NULL && strcmp(dismiss, "1") == 0;
    const char* text = getenv("GAMESIFTER_TEST_BUTTONS");
    if (text == NULL)
        return;
    while (*text) {
        unsigned long time;
        int button, down, used = 0;
        if (sscanf(text, " %lu:%d:%d%n", &time, &button, &down, &used) != 3 || used == 0) {
            fprintf(stderr, "test: bad GAMESIFTER_TEST_BUTTONS at \"%s\"\n", text);
            exit(2);
        }
        AddChange((Uint32)time, button, down);
        text += used;
        while (*text == ',' || *text == ' ')
            text++;
    }
}

void PushButtonEvent(int button, int down)
{
    SDL_Event event;
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = (Uint8)button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

// With joystick events enabled, SDL turns presses into queued events; so
// does this harness, for the presses of its script.
int JoystickEventsQueued()
{
    return SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

void ApplyDueChanges()
{
    while (ScriptNext < ScriptCount && Script[ScriptNext].time <= Clock) {
        const Change& change = Script[ScriptNext++];
        if (change.button < 0 || change.button >= ButtonCount)
            continue;
        Uint8 down = change.down ? 1 : 0;
        if (Buttons[change.button] == down)
            continue;
        Buttons[change.button] = down;
        if (JoystickEventsQueued())
            PushButtonEvent(change.button, down);
    }
}

void DismissPendingBox()
{
    SDL_Event pending;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_JOYBUTTONDOWNMASK) == 0)
        PushButtonEvent(12, 1);
}

void EndIfScriptIdle()
{
    Uint32 last = ScriptCount > 0 ? Script[ScriptCount - 1].time : 0;
    if (ScriptNext == ScriptCount && Clock > last + TestScriptIdleLimit) {
        fprintf(stderr, "test: button script ended at %lu ms\n", (unsigned long)last);
        PlatformExit(TestScriptEndedStatus);
    }
}

}

Uint32 TestClock() { return Clock; }

void TestResetPlatform()
{
    ScriptCount = 0;
    ScriptNext = 0;
    ScreenshotCount = 0;
    ScreenshotNext = 0;
    ScriptLoaded = 1;
    Clock = 0;
    UpdateStep = 1;
    AutoDismiss = 0;
    for (int b = 0; b < ButtonCount; b++)
        Buttons[b] = 0;
}

void TestScriptButton(Uint32 time, int button, int down)
{
    if (!ScriptLoaded)
        LoadScriptFromEnvironment();
    AddChange(time, button, down);
}

void TestScriptPress(Uint32 time, int button, Uint32 holdMs)
{
    TestScriptButton(time, button, 1);
    TestScriptButton(time + holdMs, button, 0);
}

void TestSaveScreenAt(Uint32 time, const char* path)
{
    if (!ScriptLoaded)
        LoadScriptFromEnvironment();
    AddScreenshot(time, path, strlen(path));
}

void TestSetAutoDismiss(int on) { AutoDismiss = on; }

void TestSetUpdateStep(Uint32 milliseconds) { UpdateStep = milliseconds; }

void PlatformUpdateButtons()
{
    EndIfStopSignalled();
    if (!ScriptLoaded)
        LoadScriptFromEnvironment();
    Clock += UpdateStep;
    SaveDueScreenshots();
    ApplyDueChanges();
    if ((AutoDismiss || DismissFromEnvironment) && JoystickEventsQueued())
        DismissPendingBox();
    if (!AutoDismiss)
        EndIfScriptIdle();
}

void PlatformRepeatDueAt(Uint32) {}

int PlatformButton(SDL_Joystick*, int button)
{
    if (button < 0 || button >= ButtonCount)
        return 0;
    return Buttons[button];
}

// The harness's buttons are all it has, as on the console.
int PlatformTakeKeys(int) { return TakeNoKeys; }

int PlatformTakenKey() { return 0; }

Uint32 PlatformTicks() { return Clock; }

void PlatformDelay(Uint32 milliseconds) { Clock += milliseconds; }

void PlatformStart(int&, char**) {}

const char* PlatformProgramFile(const char* argv0) { return argv0; }

SDL_Surface* PlatformSetVideoMode(int width, int height, int bitsPerPixel)
{
    return SDL_SetVideoMode(width, height, bitsPerPixel, SDL_SWSURFACE);
}

int PlatformFlip(SDL_Surface* screen) { return SDL_Flip(screen); }

int PlatformExec(const char* path, char* const argv[])
{
    if (TestExec != NULL)
        return TestExec(path, argv);
    return execv(path, argv);
}

void PlatformExit(int status)
{
    if (TestExitJump != NULL) {
        TestExitStatus = status;
        longjmp(*TestExitJump, 1);
    }
    fflush(stdout);
    exit(status);
}

// The PC the tests run on, as the desktop build. The ARM build of the
// tests runs under qemu there, about 10 times slower than the PC's own
// (bench/pattern_cost's table in both builds).
namespace {
#if defined(__arm__)
double ConsoleSlowdown = 15;
#else
double ConsoleSlowdown = 150;
#endif

// A run under a profiler is many times slower than the PC: it gives the
// pattern workers' limits room with GAMESIFTER_TEST_CONSOLE_SLOWDOWN.
int SlowdownRead = 0;

void SlowdownFromEnvironment()
{
    if (SlowdownRead)
        return;
    SlowdownRead = 1;
    const char* text = getenv("GAMESIFTER_TEST_CONSOLE_SLOWDOWN");
    if (text != NULL && atof(text) > 0)
        ConsoleSlowdown = atof(text);
}
}

double PlatformConsoleSlowdown()
{
    SlowdownFromEnvironment();
    return ConsoleSlowdown;
}

void TestSetConsoleSlowdown(double factor)
{
    SlowdownFromEnvironment();
    ConsoleSlowdown = factor;
}
