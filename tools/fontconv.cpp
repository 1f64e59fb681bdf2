// Converts one BDF face of fixed cell size into a C++ table of 256 glyphs in
// the layout gfxPrimitivesSetFont takes. Each glyph is placed in its cell by
// the face's ascent and the glyph's bounding box.
//
//   fontconv NAME WIDTH HEIGHT [BLANK-CODE...] < face.bdf
//
// The listed codes are left blank whatever the face holds there.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Works in one pass: ENCODING and BBX lines set the state of the coming glyph, and its BITMAP line
// uses that state to fill the table. The status is 2 for bad usage and 1 for a face that does not
// fit.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: fontconv NAME WIDTH HEIGHT [BLANK-CODE...] < face.bdf\n";
        return 2;
    }
    const std::string name = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    std::vector<bool> blank(256, false);
    // at() throws for a code outside 0 to 255 instead of writing past the vector.
    for (int i = 4; i < argc; i++)
        blank.at(std::atoi(argv[i])) = true;

    // Rows are padded to whole bytes: a width of 7 takes one byte, a width of 9 takes two, so a
    // 9x18 glyph has 36 bytes.
    const int rowBytes = (width + 7) / 8;
    const int glyphBytes = rowBytes * height;
    std::vector<unsigned char> table(256 * glyphBytes, 0);

    // -1 marks an ascent not yet read; placing a glyph depends on it.
    int ascent = -1, boxX = 0;
    int encoding = -1, bbw = 0, bbh = 0, bbx = 0, bby = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONTBOUNDINGBOX") {
            int w, h, y;
            words >> w >> h >> boxX >> y;
            if (w != width || h != height) {
                std::cerr << "fontconv: face is " << w << "x" << h << ", not " << width << "x" << height << "\n";
                return 1;
            }
        } else if (key == "FONT_ASCENT") {
            words >> ascent;
        } else if (key == "ENCODING") {
            words >> encoding;
        } else if (key == "BBX") {
            words >> bbw >> bbh >> bbx >> bby;
        } else if (key == "BITMAP") {
            if (ascent < 0) {
                std::cerr << "fontconv: BITMAP before FONT_ASCENT\n";
                return 1;
            }
            // With an ascent of 11, a box 9 high and a bottom offset of 0, the glyph starts at
            // cell row 2. A negative offset moves it down, below the baseline.
            const int top = ascent - (bby + bbh);
            const int left = bbx - boxX;
            // The rows of skipped glyphs are read too, or the outer loop would take their hex
            // digits for keywords.
            for (int r = 0; r < bbh && std::getline(std::cin, line); r++) {
                if (encoding < 0 || encoding > 255 || blank[encoding])
                    continue;
                const int cellRow = top + r;
                if (cellRow < 0 || cellRow >= height)
                    continue;
                for (int c = 0; c < bbw; c++) {
                    // Each hex digit holds four pixels, the leftmost in bit 8: column 5 is in
                    // digit 1 under mask 4.
                    const int hexDigit = c / 4;
                    if (hexDigit >= (int)line.size())
                        break;
                    const int nibble = (int)std::strtol(line.substr(hexDigit, 1).c_str(), nullptr, 16);
                    if (!(nibble & (8 >> (c % 4))))
                        continue;
                    const int cellCol = left + c;
                    if (cellCol < 0 || cellCol >= width)
                        continue;
                    // The leftmost pixel is the top bit, so column 8 of a 9-wide cell is 0x80 in
                    // the row's second byte.
                    table[encoding * glyphBytes + cellRow * rowBytes + cellCol / 8] |= (unsigned char)(0x80 >> (cellCol % 8));
                }
            }
            // A later bitmap without its own ENCODING is then skipped rather than merged into this
            // glyph.
            encoding = -1;
        }
    }

    // Printing waits for the end of the input, so a rejected face leaves nothing on standard
    // output.
    std::printf("const unsigned char %s[%d] = {\n", name.c_str(), (int)table.size());
    for (int code = 0; code < 256; code++) {
        std::printf("    /* %3d */", code);
        for (int i = 0; i < glyphBytes; i++)
            std::printf(" 0x%02x,", table[code * glyphBytes + i]);
        std::printf("\n");
    }
    std::printf("};\n");
    return 0;
}
