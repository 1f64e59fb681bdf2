// The three bitmap faces, in the layout gfxPrimitivesSetFont takes: 256
// glyphs in code order, rows top to bottom, leftmost pixel in the top bit.
#ifndef GAMESIFTER_FONTS_H
#define GAMESIFTER_FONTS_H

extern const unsigned char Font9x18Bold[9216];
extern const unsigned char Font7x13Bold[3328];
extern const unsigned char Font7x13[3328];

#endif
