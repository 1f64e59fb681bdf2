// What SDL_image 1.2 gets wrong in a surface it decoded, mended before
// either program looks at a pixel, so that the selector shows and the
// checker counts the same colours.
#ifndef GAMESIFTER_PICTUREFIX_H
#define GAMESIFTER_PICTUREFIX_H

#include <SDL.h>

// A grey PNG with a tRNS chunk comes as 16-bit grey-and-alpha pairs under
// RGB masks (drawn green and yellow); it is copied into 32-bit RGBA, so
// these bytes a pixel are held beside SDL_image's two while it is.
const int GreyWithAlphaMendBytes = 4;

// `picture` as decoded from a PNG of `pngColourType` (-1 for a BMP),
// mended, or NULL (and `picture` freed) with the reason in SDL_GetError
// when it cannot be: a surface of other than 1 to 4 bytes a pixel (what
// SDL_image makes of a BMP of 0 or 65535 bits a pixel) is no picture.
// A BMP whose fourth bytes are all 0 was written without alpha (most
// writers leave the byte 0): it is made opaque.
SDL_Surface* MendDecodedPicture(SDL_Surface* picture, int pngColourType);

#endif
