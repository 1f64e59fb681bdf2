// Reading the skin and the previews from their files. Only BMP and PNG
// files reach SDL_image, and only whole ones: its readers for other
// formats can loop for ever on a cut file, and its BMP and PNG readers
// take bytes they never got for data when a file ends early. The header
// is read first and a picture too big for the console is refused before
// the rest of the file is read or a pixel is decoded.
#ifndef GAMESIFTER_PICTUREFILE_H
#define GAMESIFTER_PICTUREFILE_H

#include <SDL.h>

// The console has 64 MB, of which its Linux keeps about 32 MB for
// programs; a picture may take a quarter of that while it is loaded and
// converted. Sides are capped on their own so that no reader's own sums
// (pitches in 16 bits, sizes in 32) can overflow on any build.
const int PictureMaxSide = 2048;
const long PictureMemoryBudget = 8L * 1024 * 1024;
// Bytes of a pixel in the console's 16-bit screen format.
const int PictureScreenBytesPerPixel = 2;

// The picture in the file as read, not yet in the screen's format; NULL
// when it cannot be loaded, with the reason in SDL_GetError, never empty
// and never an error left over from before.
SDL_Surface* LoadPictureFile(const char* path);
// The same; `absent` is 1 when there is no file at `path` at all (the
// one failure that a later try can mend by itself), otherwise 0.
SDL_Surface* LoadPictureFile(const char* path, int& absent);

#endif
