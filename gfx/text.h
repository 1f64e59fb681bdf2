// Text in the selected face and the current colour, and rectangles.
#ifndef GAMESIFTER_TEXT_H
#define GAMESIFTER_TEXT_H

#include "report/report.h"

#include <SDL.h>

// Only the low 8 bits of each component reach the screen.
struct RGBAColour {
    int red;
    int green;
    int blue;
    int alpha;
};

extern RGBAColour TextColour;
extern const SDL_Rect FullScreenRect;

void SetTextColour(int red, int green, int blue, int alpha);

// Formats the text (cut at 4095 characters) and draws it with its top-left
// corner at (x, y): one glyph per byte, no wrapping, clipped at the edges.
void DrawText(int x, int y, const char* format, ...) GAMESIFTER_PRINTF(3, 4);

SDL_Rect* MakeRect(SDL_Rect* rect, int x, int y, int w, int h);

#endif
