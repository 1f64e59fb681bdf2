// Pictures kept for drawing: in the screen's own format, so that every
// redraw is a plain blit, with grey RGB(128,128,128) as the see-through key.
#ifndef GAMESIFTER_PICTURE_H
#define GAMESIFTER_PICTURE_H

#include <SDL.h>

// Converts `loaded` to the screen's format with the colour key set and
// frees `loaded`; NULL (and `loaded` still freed) when that fails.
SDL_Surface* ToScreenPicture(SDL_Surface* loaded);

// A screen-format copy of the whole screen as it stands now, keyed like
// every picture; NULL when the surface cannot be made.
SDL_Surface* CopyOfScreen();

#endif
