// The one screen surface and joystick of the program, opened on demand.
#ifndef GAMESIFTER_SCREEN_H
#define GAMESIFTER_SCREEN_H

#include <SDL.h>

const int ScreenWidth = 320;
const int ScreenHeight = 240;

extern SDL_Surface* ScreenSurface;
extern SDL_Joystick* JoystickHandle;
// A raw pixel of the 5-6-5 screen: deep blue.
extern Uint32 ClearColour;

// Starts SDL, opens the 320x240x16 screen and joystick 0; on failure it
// reports on standard error and ends the program with status 1.
void InitVideo();

// Fills the whole screen with ClearColour (opening it first if need be).
void ClearScreen();

#endif
