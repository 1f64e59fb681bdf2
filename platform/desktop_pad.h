// A PC's joystick or pad as the console's buttons: its buttons through a
// table by the pad's size (or the user's key file), its first hat and its
// first two axes as the console's stick.
#ifndef GAMESIFTER_DESKTOP_PAD_H
#define GAMESIFTER_DESKTOP_PAD_H

#include "platform/desktop_keys.h"

#include <SDL.h>

// The stick pushed less than a quarter of the way is at rest.
const int PadDeadZone = 8192;

// The console's direction button for a hat's position and the first two
// axes (0 up, 1 up-left, 2 left, 3 down-left, 4 down, 5 down-right, 6 right,
// 7 up-right), or -1 for none. The hat wins unless it is centred. The stick
// counts once its length passes the dead zone, in eight sectors of 45
// degrees, as the console's: within 22.5 degrees of an axis, that way.
int PadDirection(Uint8 hat, Sint16 x, Sint16 y);

// Reads the direction of `joystick` as SDL last updated it (-1 for none).
int ReadPadDirection(SDL_Joystick* joystick);

// The pad buttons read; a pad's buttons past these give nothing.
const int PadButtonLimit = 32;

// The console button of each pad button, -1 for none, for the pad last
// given to MapPad.
extern signed char ButtonOfPad[PadButtonLimit];
// The user's own buttons from the key file: -2 where it names none (the
// pad's default stands), -1 where it says "none".
extern signed char PadButtonNamed[PadButtonLimit];

// The console button of pad button `padButton` on a pad of `buttons`
// buttons, before the user's file: a table for the pads of today (10 to 16
// buttons), otherwise the same number, as the console's own pad.
int DefaultPadButton(int padButton, int buttons);

// Fills ButtonOfPad for a pad of `buttons` buttons.
void MapPad(int buttons);

// Marks in `down` the console buttons that the pad's buttons hold.
void ReadPadButtons(SDL_Joystick* joystick, Uint8* down);

// What --help and the README say about a pad.
extern const KeyHelpLine PadHelp[];
extern const int PadHelpCount;

#endif
