// A Linux desktop: the console's screen in a window (platform/desktop_window),
// the buttons from the keyboard (platform/desktop_keys) and from a joystick
// or pad when one is plugged in (platform/desktop_pad).
#include "platform/platform.h"
#include "platform/stopsignals.h"

#include "platform/desktop_keyfile.h"
#include "platform/desktop_keys.h"
#include "platform/desktop_options.h"
#include "platform/desktop_pad.h"
#include "platform/desktop_process.h"
#include "platform/desktop_screenshot.h"
#include "platform/desktop_window.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

// With nothing due, a reading waits at most this long for the X server: a
// joystick's press is seen that much later.
const Uint32 IdleWait = 5;

Uint8 KeyButtons[DesktopButtonCount];
// The joystick the program reads its buttons from, once it has read one,
// the button its hat or stick gives (-1 for none) and those its buttons hold.
SDL_Joystick* ReadJoystick = NULL;
int PadButton = -1;
Uint8 PadButtons[DesktopButtonCount];

// The keys the screen now open takes (platform.h), and those taken and not
// yet read, in the order pressed.
int KeysTaken = TakeNoKeys;
char TakenKeys[64];
int TakenCount = 0;

// When the event loop's next repeat is due, for the next reading only.
int RepeatHinted = 0;
Uint32 RepeatDue = 0;

// Presses of the window's own keys, counted as SDL hears them go down, and
// the keys that switched the screen while they are still held.
int SwitchPresses = 0;
int ShotPresses = 0;
int SwitchKeysHeld = 0;
// Enter pressed with Alt: no START for as long as it is held.
int EnterTakenByAlt = 0;

int BoxWantsKeys() { return SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE; }

// A key the screen takes is kept for PlatformTakenKey; past 64 unread, the
// program is too busy to keep up and the rest are dropped.
int TakeKey(SDLKey key)
{
    int taken = TakenKeyOf(key, SDL_GetKeyState(NULL), KeysTaken);
    if (taken == 0)
        return 0;
    if (TakenCount < (int)sizeof TakenKeys)
        TakenKeys[TakenCount++] = (char)taken;
    return 1;
}

// Closing the window ends the program at once, wherever it is waiting.
// A key goes down once per press here: SDL reads the keys that are down
// again after a switch of the screen, and X repeats a held key, without an
// event for either. Only a key or a pad button that is a console button is
// a press for a message box: a modifier alone, the window's own keys, the
// window manager's combinations and keys the map does not name are none.
// Keys are queued only while a box waits for one.
int FilterWindowEvents(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        exit(0);
    if (event->type == SDL_VIDEORESIZE) {
        NoteWindowResized(event->resize.w, event->resize.h);
        return 0;
    }
    if (event->type == SDL_JOYBUTTONDOWN)
        return event->jbutton.button < PadButtonLimit && ButtonOfPad[event->jbutton.button] >= 0;
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return 1;
    int down = event->type == SDL_KEYDOWN;
    SDLKey key = event->key.keysym.sym;
    if (key == SDLK_F11) {
        SwitchPresses += down;
        return 0;
    }
    if (key == SDLK_F12) {
        ShotPresses += down;
        return 0;
    }
    if (key == SDLK_RETURN && down && (event->key.keysym.mod & KMOD_ALT)) {
        SwitchPresses++;
        EnterTakenByAlt = 1;
        return 0;
    }
    if (key == SDLK_RETURN && EnterTakenByAlt)
        return 0;
    if (down && TakeKey(key))
        return 0;
    return BoxWantsKeys() && (!down || ButtonOfHeldKey(key, SDL_GetKeyState(NULL), KeysTaken) >= 0);
}

// The console's buttons from the keys held now.
void ReadKeyButtons(const Uint8* keys)
{
    for (int b = 0; b < DesktopButtonCount; b++)
        KeyButtons[b] = 0;
    for (int key = SDLK_FIRST + 1; key < SDLK_LAST; key++) {
        if (!keys[key])
            continue;
        int button = ButtonOfHeldKey((SDLKey)key, keys, KeysTaken);
        if (button >= 0)
            KeyButtons[button] = 1;
    }
}

// The pad's buttons through its table, made anew for each pad opened.
void ReadPad(SDL_Joystick* joystick)
{
    for (int b = 0; b < DesktopButtonCount; b++)
        PadButtons[b] = 0;
    ReadPadButtons(joystick, PadButtons);
}

// Whether `key`, which switched the screen or was held as it switched, is
// up now. The release of such a key can be lost in the switch, and SDL
// would then take the key as held and drop its next press: the X server
// knows. What it sent before its answer is read first, so that a repeat
// still queued is not taken for a new press once SDL's state is put right.
int SettledUp(Uint8* keys, SDLKey key)
{
    int onServer = KeyDownOnServer(key);
    if (onServer < 0)
        return !keys[key];
    if (onServer == 1)
        return 0;
    if (keys[key]) {
        SDL_PumpEvents();
        keys[key] = 0;
    }
    return 1;
}

void ReadWindowKeys(Uint8* keys)
{
    FollowWindowResize();
    // Each press switches once, however long the key is held.
    while (SwitchPresses > 0) {
        SwitchPresses--;
        ToggleFullScreen();
        SwitchKeysHeld = 1;
    }
    if (SwitchKeysHeld) {
        int f11Up = SettledUp(keys, SDLK_F11);
        int enterUp = SettledUp(keys, SDLK_RETURN);
        SwitchKeysHeld = !(f11Up && enterUp);
    }
    // SDL's state can show Enter up for a moment in a switch; the server
    // says when it is let go.
    if (EnterTakenByAlt && SettledUp(keys, SDLK_RETURN))
        EnterTakenByAlt = 0;
    for (; ShotPresses > 0; ShotPresses--)
        SaveConsoleScreen();
    TakeDownNoticeWhenDue();
}

// How long a reading may wait for input: until the repeat the event loop
// expects, or the frame the window is owed, is due.
Uint32 AllowedWait()
{
    Uint32 wait = IdleWait;
    if (RepeatHinted) {
        // The last millisecond is read without rest, so that the repeat
        // comes in the first reading past it, as on the console.
        Sint32 left = (Sint32)(RepeatDue - SDL_GetTicks());
        wait = left <= 1 ? 0 : (Uint32)left - 1 < wait ? (Uint32)left - 1 : wait;
        RepeatHinted = 0;
    }
    int frame = PendingFrameDueIn();
    if (frame >= 0 && (Uint32)frame < wait)
        wait = (Uint32)frame;
    return wait;
}

}

void PlatformStart(int& argc, char** argv)
{
    SetDefaultKeys();
    MapPad(0);
    ReadDesktopOptions(argc, argv);
    ChooseVideoDriver();
}

const char* PlatformProgramFile(const char* argv0) { return DesktopProgramFile(argv0); }

int PlatformTakeKeys(int which)
{
    int was = KeysTaken;
    KeysTaken = which;
    TakenCount = 0;
    return was;
}

int PlatformTakenKey()
{
    if (TakenCount == 0)
        return 0;
    int taken = (unsigned char)TakenKeys[0];
    TakenCount--;
    memmove(TakenKeys, TakenKeys + 1, (size_t)TakenCount);
    return taken;
}

void PlatformRepeatDueAt(Uint32 ticks)
{
    RepeatHinted = 1;
    RepeatDue = ticks;
}

void PlatformUpdateButtons()
{
    EndIfStopSignalled();
    // Waits for the X server's next event, a key at once, or until the
    // next thing is due; a held button's repeat keeps its pace.
    Uint32 wait = AllowedWait();
    if (wait > 0)
        WaitForInput(wait);
    ShowPendingFrame();
    SDL_JoystickUpdate();
    // SDL_Quit (a launch that failed) has freed the joystick we read.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        ReadJoystick = NULL;
    int padWas = PadButton;
    PadButton = ReadPadDirection(ReadJoystick);
    ReadPad(ReadJoystick);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // A message box closes at a button's event; the stick's directions are
    // buttons, as on the console.
    if (PadButton >= 0 && PadButton != padWas && BoxWantsKeys()) {
        SDL_Event press;
        press.type = SDL_JOYBUTTONDOWN;
        press.jbutton.which = 0;
        press.jbutton.button = (Uint8)PadButton;
        press.jbutton.state = SDL_PRESSED;
        SDL_PushEvent(&press);
    }
    SDL_PumpEvents();
    Uint8* keys = SDL_GetKeyState(NULL);
    ReadWindowKeys(keys);
    ReadKeyButtons(keys);
    if (EnterTakenByAlt)
        KeyButtons[8] = 0;
}

int PlatformButton(SDL_Joystick* joystick, int button)
{
    if (button < 0 || button >= DesktopButtonCount)
        return 0;
    if (joystick != ReadJoystick) {
        ReadJoystick = joystick;
        MapPad(joystick != NULL ? SDL_JoystickNumButtons(joystick) : 0);
        ReadPad(joystick);
    }
    return KeyButtons[button] || button == PadButton || PadButtons[button];
}

Uint32 PlatformTicks() { return SDL_GetTicks(); }

void PlatformDelay(Uint32 milliseconds)
{
    // A frame flipped just before the pause is shown during it.
    int frame = PendingFrameDueIn();
    if (frame >= 0 && (Uint32)frame < milliseconds) {
        SDL_Delay((Uint32)frame);
        ShowPendingFrame();
        milliseconds -= (Uint32)frame;
    }
    SDL_Delay(milliseconds);
}

SDL_Surface* PlatformSetVideoMode(int width, int height, int bitsPerPixel)
{
    // Set as the window opens: the moment to hook its close button and keys.
    SDL_SetEventFilter(FilterWindowEvents);
    // SDL has been started again: joystick 0 is about to be opened anew.
    ReadJoystick = NULL;
    // SDL's timer thread wakes every millisecond although the program sets
    // no timer; the clock and the delays work without it.
    if (SDL_WasInit(SDL_INIT_TIMER))
        SDL_QuitSubSystem(SDL_INIT_TIMER);
    SDL_Surface* screen = OpenDesktopScreen(width, height, bitsPerPixel);
    // The program is in the card's folder by now, where F12 saves.
    static int leftoversRemoved = 0;
    if (!leftoversRemoved) {
        leftoversRemoved = 1;
        RemoveScreenLeftovers();
    }
    // SDL names the keys once its video has started; the file is read once.
    static int keyFileRead = 0;
    if (screen != NULL && !keyFileRead) {
        keyFileRead = 1;
        ReadKeyFile();
    }
    return screen;
}

int PlatformFlip(SDL_Surface* screen) { return ShowDesktopScreen(screen); }

int PlatformExec(const char* path, char* const argv[])
{
    HandBackVideoDriver();
    int result = execv(path, argv);
    TakeVideoDriverAgain();
    return result;
}

void PlatformExit(int status) { exit(status); }

// Measured on a 2020s PC against the console's 200 MHz ARM920T.
double PlatformConsoleSlowdown() { return 150; }
