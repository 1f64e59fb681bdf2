/*
 * Turns surfaces into keyed pictures in the screen's format. Both functions need the video mode to
 * be set beforehand, and the caller owns the picture it gets.
 */
#include "gfx/picture.h"

#include "gfx/screen.h"
#include "gfx/text.h"

SDL_Surface* ToScreenPicture(SDL_Surface* loaded)
{
    if (loaded == NULL)
        return NULL;
    SDL_Surface* picture = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    // The key is mapped in the screen's format, which the picture has only after the conversion.
    if (picture != NULL)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(ScreenSurface->format, 128, 128, 128));
    return picture;
}

SDL_Surface* CopyOfScreen()
{
    // Made as an 8-bit surface and converted, like every picture.
    SDL_Surface* copy = ToScreenPicture(SDL_CreateRGBSurface(0, 320, 240, 8, 0, 0, 0, 0));
    if (copy == NULL)
        return NULL;
    SDL_Rect whole = FullScreenRect;
    SDL_BlitSurface(ScreenSurface, &whole, copy, NULL);
    return copy;
}
