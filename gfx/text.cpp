/*
 * Formats text and draws it on the shared screen surface in the colour set last, opening the
 * screen first if that has not happened yet.
 */
#include "gfx/text.h"

#include "gfx/screen.h"

#include <SDL_gfxPrimitives.h>
#include <stdarg.h>
#include <stdio.h>

RGBAColour TextColour = { 0, 0, 0, 0 };
const SDL_Rect FullScreenRect = { 0, 0, 320, 240 };

void SetTextColour(int red, int green, int blue, int alpha)
{
    TextColour.red = red;
    TextColour.green = green;
    TextColour.blue = blue;
    TextColour.alpha = alpha;
}

void DrawText(int x, int y, const char* format, ...)
{
    if (ScreenSurface == NULL)
        InitVideo();
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    stringRGBA(ScreenSurface, (Sint16)x, (Sint16)y, text,
               (Uint8)(TextColour.red & 255), (Uint8)(TextColour.green & 255),
               (Uint8)(TextColour.blue & 255), (Uint8)(TextColour.alpha & 255));
}

SDL_Rect* MakeRect(SDL_Rect* rect, int x, int y, int w, int h)
{
    // Positions are signed and may be negative; sizes are unsigned, so a width of -1 becomes
    // 65535.
    rect->x = (Sint16)x;
    rect->y = (Sint16)y;
    rect->w = (Uint16)w;
    rect->h = (Uint16)h;
    return rect;
}
