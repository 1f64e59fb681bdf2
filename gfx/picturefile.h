// Reading the skin and the previews from their files. Only BMP and PNG
// files reach SDL_image, and only whole ones: its readers for other
// formats can loop for ever on a cut file, and its BMP and PNG readers
// take bytes they never got for data when a file ends early.
#ifndef GAMESIFTER_PICTUREFILE_H
#define GAMESIFTER_PICTUREFILE_H

#include <SDL.h>

// The picture in the file as read, not yet in the screen's format; NULL
// when it cannot be loaded, with the reason in SDL_GetError, never empty
// and never an error left over from before.
SDL_Surface* LoadPictureFile(const char* path);

#endif
