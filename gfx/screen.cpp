/*
 * Opens SDL's display and joystick and keeps them in globals that the drawing code shares. A NULL
 * ScreenSurface means they are still to be opened, which ClearScreen then does first.
 */
#include "gfx/screen.h"

#include "platform/platform.h"

#include <stdio.h>

SDL_Surface* ScreenSurface = NULL;
SDL_Joystick* JoystickHandle = NULL;
// 255 is 0x00FF: in 5-6-5 that is red 0, green 7 of 63 and blue 31 of 31.
Uint32 ClearColour = 255;

void InitVideo()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        PlatformExit(1);
        return;
    }
    ScreenSurface = PlatformSetVideoMode(ScreenWidth, ScreenHeight, 16);
    if (ScreenSurface == NULL) {
        fprintf(stderr, "Couldn't set %dx%dx%d video mode: %s\n", ScreenWidth, ScreenHeight, 16, SDL_GetError());
        PlatformExit(1);
        return;
    }
    SDL_JoystickEventState(SDL_ENABLE);
    // Without a joystick every button reads as released; that is no error.
    JoystickHandle = SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
}

void ClearScreen()
{
    if (ScreenSurface == NULL)
        InitVideo();
    SDL_FillRect(ScreenSurface, NULL, ClearColour);
}
