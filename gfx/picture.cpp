/*
 * Turns loaded surfaces, and the screen itself, into keyed pictures through one shared conversion.
 * That conversion consumes its input, so a caller owns only the result. The screen must be open
 * first, since its format is read here.
 */
#include "gfx/picture.h"

#include "gfx/picturefile.h"
#include "gfx/screen.h"
#include "gfx/sdlerror.h"
#include "gfx/text.h"

#include <stdio.h>

SDL_Surface* ToScreenPicture(SDL_Surface* loaded)
{
    if (loaded == NULL)
        return NULL;
    SDL_Surface* picture = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    if (picture != NULL)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(ScreenSurface->format, 128, 128, 128));
    return picture;
}

SDL_Surface* ToScreenPictureOf(SDL_Surface* loaded, const char* path)
{
    if (loaded == NULL)
        return NULL;
    // Without this, a message left by an earlier call could be reported as the reason for this
    // failure.
    SDL_ClearError();
    SDL_Surface* picture = ToScreenPicture(loaded);
    if (picture == NULL) {
        // Copied first: the text is formatted from SDL's own buffer.
        char why[128];
        snprintf(why, sizeof why, "%s", SDL_GetError()[0] != '\0' ? SDL_GetError() : "no reason given");
        SetSdlError("%s: cannot convert (%s)", path, why);
    }
    return picture;
}

SDL_Surface* LoadScreenPicture(const char* path, int& absent)
{
    // A failed load passes through as NULL before SDL_ClearError is reached, so its own reason
    // survives.
    return ToScreenPictureOf(LoadPictureFile(path, absent), path);
}

SDL_Surface* CopyOfScreen()
{
    // Made as an 8-bit surface and converted, like every picture.
    SDL_Surface* copy = ToScreenPicture(SDL_CreateRGBSurface(0, 320, 240, 8, 0, 0, 0, 0));
    if (copy == NULL)
        return NULL;
    // The blit takes a non-const rectangle, hence a copy of the shared constant.
    SDL_Rect whole = FullScreenRect;
    SDL_BlitSurface(ScreenSurface, &whole, copy, NULL);
    return copy;
}
