// Pictures kept for drawing: in the screen's own format, so that every
// redraw is a plain blit, with grey RGB(128,128,128) as the see-through key.
#ifndef GAMESIFTER_PICTURE_H
#define GAMESIFTER_PICTURE_H

#include <SDL.h>

// Converts `loaded` to the screen's format with the colour key set and
// frees `loaded`; NULL (and `loaded` still freed) when that fails.
SDL_Surface* ToScreenPicture(SDL_Surface* loaded);

// The same, with the reason in SDL_GetError when the conversion fails
// (`path`: the file `loaded` came from).
SDL_Surface* ToScreenPictureOf(SDL_Surface* loaded, const char* path);

// The picture in the file at `path` (gfx/picturefile.h), converted; NULL
// with the reason in SDL_GetError when it cannot be loaded or converted.
// `absent`: there is no file at `path`.
SDL_Surface* LoadScreenPicture(const char* path, int& absent);

// A screen-format copy of the whole screen as it stands now, keyed like
// every picture; NULL when the surface cannot be made.
SDL_Surface* CopyOfScreen();

#endif
