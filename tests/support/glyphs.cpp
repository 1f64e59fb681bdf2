/*
 * Compares the screen with the bits of the font tables, pixel by pixel. GlyphInk reads one bit of
 * a glyph; the counting functions walk the cell with it and look up each pixel through
 * ScreenPixel, so a result of 0 means a match.
 */
#include "glyphs.h"

#include "gfx/fonts.h"
#include "harness.h"

Face Face9x18Bold() { return Face{Font9x18Bold, 9, 18}; }
Face Face7x13Bold() { return Face{Font7x13Bold, 7, 13}; }
Face Face7x13() { return Face{Font7x13, 7, 13}; }

bool GlyphInk(const Face& face, unsigned char code, int col, int row)
{
    // Rows are padded to whole bytes: a 9-pixel row takes 2, a 7-pixel row 1.
    int rowBytes = (face.width + 7) / 8;
    const unsigned char* glyph = face.data + code * rowBytes * face.height;
    // The leftmost pixel is the highest bit, so column 8 is bit 0x80 of the second byte.
    return (glyph[row * rowBytes + col / 8] & (0x80 >> (col % 8))) != 0;
}

int GlyphMismatches(const Face& face, unsigned char code, int x, int y, Uint32 ink, Uint32 paper)
{
    int mismatches = 0;
    for (int row = 0; row < face.height; row++) {
        for (int col = 0; col < face.width; col++) {
            int sx = x + col, sy = y + row;
            // ScreenPixel does no bounds check of its own.
            if (sx < 0 || sy < 0 || sx >= 320 || sy >= 240)
                continue;
            Uint32 expected = GlyphInk(face, code, col, row) ? ink : paper;
            if (ScreenPixel(sx, sy) != expected)
                mismatches++;
        }
    }
    return mismatches;
}

int TextMismatches(const Face& face, const std::string& text, int x, int y, Uint32 ink, Uint32 paper)
{
    int mismatches = 0;
    for (size_t i = 0; i < text.size(); i++)
        mismatches += GlyphMismatches(face, (unsigned char)text[i], x + (int)i * face.width, y, ink, paper);
    return mismatches;
}

// Nothing is clipped here, so the cell must lie wholly on the screen.
int InkMissing(const Face& face, unsigned char code, int x, int y, Uint32 ink)
{
    int missing = 0;
    for (int row = 0; row < face.height; row++)
        for (int col = 0; col < face.width; col++)
            if (GlyphInk(face, code, col, row) && ScreenPixel(x + col, y + row) != ink)
                missing++;
    return missing;
}
