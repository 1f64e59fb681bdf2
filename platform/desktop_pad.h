// A PC's joystick or pad as the console's buttons: its buttons by their
// numbers, its first hat and its first two axes as the console's stick.
#ifndef GAMESIFTER_DESKTOP_PAD_H
#define GAMESIFTER_DESKTOP_PAD_H

#include "platform/desktop_keys.h"

#include <SDL.h>

// An axis pushed less than a quarter of the way is the stick at rest.
const int PadDeadZone = 8192;

// The console's direction button for a hat's position and the first two
// axes (0 up, 1 up-left, 2 left, 3 down-left, 4 down, 5 down-right, 6 right,
// 7 up-right), or -1 for none. The hat wins unless it is centred; the stick
// has eight sectors of 45 degrees, as the console's.
int PadDirection(Uint8 hat, Sint16 x, Sint16 y);

// Reads the direction of `joystick` as SDL last updated it (-1 for none).
int ReadPadDirection(SDL_Joystick* joystick);

// What --help and the README say about a pad.
extern const KeyHelpLine PadHelp[];
extern const int PadHelpCount;

#endif
