// The console: joystick 0 is the button pad, the screen is full screen.
#include "platform/platform.h"
#include "platform/stopsignals.h"

#include <stdlib.h>
#include <unistd.h>

void PlatformUpdateButtons()
{
    EndIfStopSignalled();
    SDL_JoystickUpdate();
}

// The reading above never waits for input, so there is no wait for the hint to shorten.
void PlatformRepeatDueAt(Uint32) {}

int PlatformButton(SDL_Joystick* joystick, int button)
{
    // Gives the state stored by the last SDL_JoystickUpdate, so it stays the same until
    // PlatformUpdateButtons runs again.
    return SDL_JoystickGetButton(joystick, button);
}

// The console's buttons are all it has: no key is ever taken.
int PlatformTakeKeys(int) { return TakeNoKeys; }

int PlatformTakenKey() { return 0; }

Uint32 PlatformTicks() { return SDL_GetTicks(); }

void PlatformDelay(Uint32 milliseconds) { SDL_Delay(milliseconds); }

void PlatformStart(int&, char**) {}

const char* PlatformProgramFile(const char* argv0) { return argv0; }

SDL_Surface* PlatformSetVideoMode(int width, int height, int bitsPerPixel)
{
    // This is the display's own surface, which is why PlatformFlip can hand it straight to
    // SDL_Flip.
    return SDL_SetVideoMode(width, height, bitsPerPixel, SDL_FULLSCREEN);
}

int PlatformFlip(SDL_Surface* screen) { return SDL_Flip(screen); }

int PlatformExec(const char* path, char* const argv[]) { return execv(path, argv); }

void PlatformExit(int status) { exit(status); }

double PlatformConsoleSlowdown() { return 1; }
