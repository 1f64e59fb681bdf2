// Real PNG files for the tests' pictures: 8-bit RGB or RGBA, stored without
// compression, so the tests need no image library of their own.
#ifndef GAMESIFTER_TEST_PNG_H
#define GAMESIFTER_TEST_PNG_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// `pixels` holds width * height colours, row by row from the top.
void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);
// With an alpha sample for each pixel.
void WritePngWithAlpha(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                       const std::vector<uint8_t>& alphas);
// RGB whose pixels of the colour `transparent` are marked see-through.
void WritePngWithTransparentColour(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                                   Rgb transparent);

// A picture of one colour with a see-through grey pixel at (1, 1).
void WriteKeyedPng(const std::string& path, int width, int height, Rgb colour);

// The bytes of a PNG of any IHDR fields whose rows (each with its filter
// byte) are stored as given, with the chunks (type, data) before them.
// With `interlace` 1 the rows are those of Adam7's passes, in their order.
std::string PngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string& rows,
                     const std::vector<std::pair<std::string, std::string>>& chunksBefore = {},
                     int interlace = 0);

#endif
