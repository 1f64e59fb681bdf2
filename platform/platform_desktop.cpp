// A Linux desktop: the same 320x240 screen in a window, the buttons from the
// keyboard (and from a joystick when one is plugged in).
#include "platform/platform.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

const int ButtonCount = 19;

// Keyboard map, by button number (see the README).
const SDLKey KeyOfButton[ButtonCount] = {
    SDLK_UP, SDLK_KP7, SDLK_LEFT, SDLK_KP1, SDLK_DOWN, SDLK_KP3, SDLK_RIGHT, SDLK_KP9,
    SDLK_RETURN, SDLK_SPACE, SDLK_q, SDLK_w, SDLK_a, SDLK_b, SDLK_x, SDLK_y,
    SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP5
};

Uint8 KeyButtons[ButtonCount];

// Closing the window ends the program at once, wherever it is waiting.
int CatchWindowClose(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        exit(0);
    return 1;
}

}

void PlatformUpdateButtons()
{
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
    for (int b = 0; b < ButtonCount; b++)
        KeyButtons[b] = keys[KeyOfButton[b]];
}

int PlatformButton(SDL_Joystick* joystick, int button)
{
    if (button < 0 || button >= ButtonCount)
        return 0;
    if (KeyButtons[button])
        return 1;
    return joystick ? SDL_JoystickGetButton(joystick, button) : 0;
}

Uint32 PlatformTicks() { return SDL_GetTicks(); }

void PlatformDelay(Uint32 milliseconds) { SDL_Delay(milliseconds); }

Uint32 PlatformVideoFlags()
{
    // Called once as the window opens: the moment to hook its close button.
    SDL_SetEventFilter(CatchWindowClose);
    return SDL_SWSURFACE;
}

int PlatformExec(const char* path, char* const argv[]) { return execv(path, argv); }

void PlatformExit(int status) { exit(status); }

// Measured on a 2020s PC against the console's 200 MHz ARM920T.
double PlatformConsoleSlowdown() { return 150; }
