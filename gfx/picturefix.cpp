/*
 * Repairs a decoded surface by case: grey-and-alpha pairs are copied into a new surface, an
 * all-zero alpha channel is filled in place, and other usable surfaces pass unchanged. The caller
 * must go on with the returned pointer alone, as the surface passed in may have been freed.
 */
#include "gfx/picturefix.h"

#include "gfx/sdlerror.h"

namespace {

SDL_Surface* GreyWithAlphaAsRgba(SDL_Surface* pairs)
{
    // Masks apply to the pixel read as one 32-bit number, so the first byte in memory is the
    // lowest on a little-endian machine and the highest on a big-endian one.
    const Uint32 r = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x000000FF : 0xFF000000;
    const Uint32 g = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x0000FF00 : 0x00FF0000;
    const Uint32 b = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x00FF0000 : 0x0000FF00;
    const Uint32 a = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0xFF000000 : 0x000000FF;
    SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, pairs->w, pairs->h, 32, r, g, b, a);
    if (rgba == NULL) {
        SetSdlError("Unable to allocate %dx%d pixels for a grey picture", pairs->w, pairs->h);
        SDL_FreeSurface(pairs);
        return NULL;
    }
    // Each pair is the grey byte, then the alpha byte; the masks above put
    // red, green, blue and alpha in that order in memory.
    for (int y = 0; y < pairs->h; y++) {
        // Rows are found by pitch because they may be padded: 3 pairs fill 6 bytes of an 8-byte
        // row.
        const Uint8* from = (const Uint8*)pairs->pixels + y * pairs->pitch;
        Uint8* to = (Uint8*)rgba->pixels + y * rgba->pitch;
        for (int x = 0; x < pairs->w; x++, from += 2, to += 4) {
            to[0] = to[1] = to[2] = from[0];
            to[3] = from[1];
        }
    }
    SDL_FreeSurface(pairs);
    return rgba;
}

// Every pixel's alpha bits are 0.
int HasNoAlphaAnywhere(const SDL_Surface* picture)
{
    const Uint32 alpha = picture->format->Amask;
    for (int y = 0; y < picture->h; y++) {
        const Uint32* row = (const Uint32*)((const Uint8*)picture->pixels + y * picture->pitch);
        for (int x = 0; x < picture->w; x++) {
            if ((row[x] & alpha) != 0)
                return 0;
        }
    }
    return 1;
}

// The colour bits stay as they are: 0x00102030 under mask 0xFF000000 becomes 0xFF102030.
void MakeOpaque(SDL_Surface* picture)
{
    const Uint32 alpha = picture->format->Amask;
    for (int y = 0; y < picture->h; y++) {
        Uint32* row = (Uint32*)((Uint8*)picture->pixels + y * picture->pitch);
        for (int x = 0; x < picture->w; x++)
            row[x] |= alpha;
    }
}

}

SDL_Surface* MendDecodedPicture(SDL_Surface* picture, int pngColourType)
{
    if (picture == NULL)
        return NULL;
    const SDL_PixelFormat* format = picture->format;
    if (format->BytesPerPixel < 1 || format->BytesPerPixel > 4) {
        SetSdlError("Unsupported picture of %d bits a pixel", format->BitsPerPixel);
        SDL_FreeSurface(picture);
        return NULL;
    }
    if (pngColourType == 0 && format->BytesPerPixel == 2)
        return GreyWithAlphaAsRgba(picture);
    // Both helpers read whole Uint32 pixels, hence the 4-byte test. A single pixel with non-zero
    // alpha keeps the picture's alpha as stored.
    if (pngColourType < 0 && format->BytesPerPixel == 4 && format->Amask != 0 && HasNoAlphaAnywhere(picture))
        MakeOpaque(picture);
    return picture;
}
