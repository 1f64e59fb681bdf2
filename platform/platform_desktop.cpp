// A Linux desktop: the console's screen in a window (platform/desktop_window),
// the buttons from the keyboard (platform/desktop_keys) and from a joystick
// when one is plugged in.
#include "platform/platform.h"
#include "platform/stopsignals.h"

#include "platform/desktop_keys.h"
#include "platform/desktop_options.h"
#include "platform/desktop_window.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

const Uint32 IdleWait = 5;

Uint8 KeyButtons[DesktopButtonCount];
int AnythingHeld = 0;
// The joystick the program reads its buttons from, once it has read one.
SDL_Joystick* ReadJoystick = NULL;

// The keys of the window itself, seen as they go down.
Uint8 FullScreenKeyWasDown = 0;
Uint8 ShotKeyWasDown = 0;
Uint8 EnterWasDown = 0;
// Enter pressed with Alt switched the screen: it is no START until released.
int EnterTakenByAlt = 0;

// Closing the window ends the program at once, wherever it is waiting.
// The window's own keys are no press for a message box: their events are
// dropped (SDL has noted them in its key state already).
int FilterWindowEvents(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        exit(0);
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return 1;
    SDLKey key = event->key.keysym.sym;
    if (key == SDLK_F11 || key == SDLK_F12)
        return 0;
    return !(key == SDLK_RETURN && (event->key.keysym.mod & KMOD_ALT));
}

// The release of the key that switched the screen can be lost in the
// switch, and SDL would then take the key as held and drop its next press:
// it counts as released from here on.
void SwitchScreen(Uint8* keys, SDLKey key)
{
    ToggleFullScreen();
    keys[key] = 0;
}

void ReadWindowKeys(Uint8* keys)
{
    if (keys[SDLK_RETURN] && !EnterWasDown && (SDL_GetModState() & KMOD_ALT)) {
        EnterTakenByAlt = 1;
        SwitchScreen(keys, SDLK_RETURN);
    } else if (keys[SDLK_F11] && !FullScreenKeyWasDown) {
        SwitchScreen(keys, SDLK_F11);
    }
    if (!keys[SDLK_RETURN])
        EnterTakenByAlt = 0;
    if (keys[SDLK_F12] && !ShotKeyWasDown)
        SaveConsoleScreen(StartFolder);
    EnterWasDown = keys[SDLK_RETURN];
    FullScreenKeyWasDown = keys[SDLK_F11];
    ShotKeyWasDown = keys[SDLK_F12];
}

}

void PlatformStart(int& argc, char** argv) { ReadDesktopOptions(argc, argv); }

void PlatformUpdateButtons()
{
    EndIfStopSignalled();
    // Waiting with nothing held, the reading waits for the X server's next
    // event, a key at once, or at most a few milliseconds (a joystick's
    // press is seen that much later). A held button is read without rest,
    // so that its repeats keep their pace.
    if (!AnythingHeld)
        WaitForInput(IdleWait);
    SDL_JoystickUpdate();
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Keys are queued as events exactly when joystick buttons are, so a key
    // pressed while a screen polled is not left over to dismiss a later box.
    // Setting an event state empties SDL's whole queue: only on a change.
    int queued = SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE ? SDL_ENABLE : SDL_IGNORE;
    if (SDL_EventState(SDL_KEYDOWN, SDL_QUERY) != queued) {
        SDL_EventState(SDL_KEYDOWN, queued);
        SDL_EventState(SDL_KEYUP, queued);
    }
    SDL_PumpEvents();
    Uint8* keys = SDL_GetKeyState(NULL);
    ReadWindowKeys(keys);
    AnythingHeld = 0;
    for (int b = 0; b < DesktopButtonCount; b++) {
        KeyButtons[b] = keys[KeyOfButton[b]];
        if (b == 8 && EnterTakenByAlt)
            KeyButtons[b] = 0;
        if (KeyButtons[b] || (ReadJoystick != NULL && SDL_JoystickGetButton(ReadJoystick, b)))
            AnythingHeld = 1;
    }
}

int PlatformButton(SDL_Joystick* joystick, int button)
{
    if (button < 0 || button >= DesktopButtonCount)
        return 0;
    ReadJoystick = joystick;
    if (KeyButtons[button])
        return 1;
    return joystick ? SDL_JoystickGetButton(joystick, button) : 0;
}

Uint32 PlatformTicks() { return SDL_GetTicks(); }

void PlatformDelay(Uint32 milliseconds) { SDL_Delay(milliseconds); }

SDL_Surface* PlatformSetVideoMode(int width, int height, int bitsPerPixel)
{
    // Set as the window opens: the moment to hook its close button and keys.
    SDL_SetEventFilter(FilterWindowEvents);
    // SDL's timer thread wakes every millisecond although the program sets
    // no timer; the clock and the delays work without it.
    if (SDL_WasInit(SDL_INIT_TIMER))
        SDL_QuitSubSystem(SDL_INIT_TIMER);
    return OpenDesktopScreen(width, height, bitsPerPixel);
}

int PlatformFlip(SDL_Surface* screen) { return ShowDesktopScreen(screen); }

int PlatformExec(const char* path, char* const argv[]) { return execv(path, argv); }

void PlatformExit(int status) { exit(status); }

// Measured on a 2020s PC against the console's 200 MHz ARM920T.
double PlatformConsoleSlowdown() { return 150; }
