// Shows the fuzzer's bytes in a message box, then in a fatal stop, and
// checks every pixel of the screen: each character's glyph in white from
// (10, 20), cut at the right edge, on black. The parser targets leave their
// boxes undrawn; this one draws boxes of any text.
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "report/report.h"

#include "fuzz_support.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const int GlyphWidth = 7;
const int GlyphHeight = 13;
const int TextX = 10;
const int TextY = 20;

bool Ink(unsigned char code, int column, int row)
{
    return (Font7x13Bold[code * GlyphHeight + row] >> (7 - column)) & 1;
}

// The screen shows `text`, cut at `limit` characters, as the box draws it.
// Rows off the text's band are compared whole: a check per pixel there
// would cost the target most of its speed.
void CheckScreen(const std::string& text, size_t limit)
{
    Check(ScreenSurface != nullptr && ScreenSurface->format->BytesPerPixel == 2);
    static const Uint16 black[320 * 2] = { 0 };
    Check(ScreenSurface->w <= 320);
    size_t shown = text.size() < limit ? text.size() : limit;
    Uint16 white = (Uint16)SDL_MapRGB(ScreenSurface->format, 255, 255, 255);
    for (int y = 0; y < ScreenSurface->h; y++) {
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(ScreenSurface->pixels) +
                                                           y * ScreenSurface->pitch);
        if (y < TextY || y >= TextY + GlyphHeight) {
            Check(memcmp(row, black, ScreenSurface->w * 2) == 0);
            continue;
        }
        Check(memcmp(row, black, TextX * 2) == 0);
        for (int x = TextX; x < ScreenSurface->w; x++) {
            size_t cell = (size_t)(x - TextX) / GlyphWidth;
            bool ink = cell < shown && Ink((unsigned char)text[cell], (x - TextX) % GlyphWidth, y - TextY);
            Check(row[x] == (ink ? white : 0));
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::string text = FuzzText(data, size);
    MessageBox("%s", text.c_str());
    CheckScreen(text, 4095);
    Check(!RunCatchingExit([&text] { FatalError("%s", text.c_str()); }));
    Check(TestExitStatus == 0);
    CheckScreen(text, 1023);
    return 0;
}
