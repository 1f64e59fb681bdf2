/*
 * Captures, repaints and frees a screen copy; after a failed capture, NULL makes the later steps
 * skip the blit and the free.
 */
#include "ui/overlay.h"

#include "gfx/picture.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "report/report.h"

SDL_Surface* TakeBackground()
{
    if (ScreenSurface == NULL)
        InitVideo();
    SDL_Surface* background = CopyOfScreen();
    if (background == NULL)
        MessageBox("BG is null");
    return background;
}

void DrawBackground(SDL_Surface* background)
{
    if (background == NULL)
        return;
    // SDL writes the clipped rectangle back into this argument, so a local copy keeps
    // FullScreenRect intact.
    SDL_Rect whole = FullScreenRect;
    SDL_BlitSurface(background, NULL, ScreenSurface, &whole);
}

void DropBackground(SDL_Surface*& background)
{
    if (background != NULL)
        SDL_FreeSurface(background);
    background = NULL;
}
