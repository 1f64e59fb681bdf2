// Glyph bits of the font tables, to compare the screen against.
#ifndef GAMESIFTER_TEST_GLYPHS_H
#define GAMESIFTER_TEST_GLYPHS_H

#include <SDL.h>

#include <string>

struct Face {
    const unsigned char* data;
    int width;
    int height;
};

Face Face9x18Bold();
Face Face7x13Bold();
Face Face7x13();

// Whether pixel (col, row) of glyph `code` is ink.
bool GlyphInk(const Face& face, unsigned char code, int col, int row);

// Number of cell pixels that differ from glyph `code` drawn at (x, y) in
// `ink` over `paper`; pixels off the screen are not compared.
int GlyphMismatches(const Face& face, unsigned char code, int x, int y, Uint32 ink, Uint32 paper);

// The same for each character of `text`, one cell after the other.
int TextMismatches(const Face& face, const std::string& text, int x, int y, Uint32 ink, Uint32 paper);

// Ink pixels of glyph `code` at (x, y) that are not `ink`: for glyphs drawn
// over one another, where the paper cannot be compared.
int InkMissing(const Face& face, unsigned char code, int x, int y, Uint32 ink);

#endif
