// Real PNG files for the tests' pictures: 8-bit RGB, stored without
// compression, so the tests need no image library of their own.
#ifndef GAMESIFTER_TEST_PNG_H
#define GAMESIFTER_TEST_PNG_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// `pixels` holds width * height colours, row by row from the top.
void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);

// A picture of one colour with a see-through grey pixel at (1, 1).
void WriteKeyedPng(const std::string& path, int width, int height, Rgb colour);

#endif
