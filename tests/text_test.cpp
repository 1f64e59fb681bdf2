// Text drawn through SDL_gfx in the selected face, checked pixel by pixel
// against the glyph bits of the tables.
#include "support/glyphs.h"
#include "support/harness.h"

#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "gfx/text.h"

#include <SDL_gfxPrimitives.h>

namespace {

// Gives each test a freshly filled black screen with the 7x13 face selected, so a glyph cell in
// these tests is 7 pixels wide and 13 high.
class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The video comes first because SDL_FillRect needs an open surface to fill.
        InitVideo();
        SDL_FillRect(ScreenSurface, nullptr, 0);
        gfxPrimitivesSetFont(Font7x13, 7, 13);
        // Kept as a mapped pixel value, so it compares directly with what ScreenPixel reads back.
        black = ScreenColour(0, 0, 0);
    }
    int LitPixels()
    {
        int lit = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                lit += ScreenPixel(x, y) != black;
        return lit;
    }
    Uint32 black = 0;
};

TEST_F(TextDrawing, OpensTheScreenWhenItIsNotOpen)
{
    // SDL_Quit frees the display surface, so the pointer is cleared as well; DrawText then has to
    // open a screen by itself.
    SDL_Quit();
    ScreenSurface = nullptr;
    SetTextColour(255, 255, 255, 255);
    DrawText(0, 0, "A");
    ASSERT_NE(ScreenSurface, nullptr);
    EXPECT_EQ(ScreenSurface->w, 320);
    EXPECT_EQ(ScreenSurface->h, 240);
    EXPECT_EQ(ScreenSurface->format->BitsPerPixel, 16);
}

TEST_F(TextDrawing, BeforeAnyColourIsSetNothingShows)
{
    // No SetTextColour call comes before this, and the whole screen is counted, so a stray pixel
    // outside the text's cells would fail the test too.
    DrawText(10, 10, "Visible?");
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(TextDrawing, ColourComponentsAreTakenModulo256)
{
    // Only the low eight bits count: 300 - 256 = 44, 263 - 256 = 7, and -247 + 256 = 9.
    SetTextColour(300, 256 + 7, -256 + 9, 255);
    DrawText(10, 10, "%c", 'W');
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'W', 10, 10, ScreenColour(44, 7, 9), black), 0);
}

TEST_F(TextDrawing, FormatsAndAdvancesOneCellPerByte)
{
    SetTextColour(255, 255, 0, 255);
    // The format yields the three bytes "42x", whose cells start at x = 20, 27 and 34.
    DrawText(20, 30, "%d%s", 42, "x");
    Uint32 yellow = ScreenColour(255, 255, 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), '4', 20, 30, yellow, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), '2', 27, 30, yellow, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'x', 34, 30, yellow, black), 0);
}

TEST_F(TextDrawing, LineFeedIsDrawnAsGlyphTen)
{
    SetTextColour(255, 255, 255, 255);
    // The line feed takes a cell of its own at x = 57, which pushes 'b' to 64. Row 63 is the first
    // one under the 13-row cells that start at 50.
    DrawText(50, 50, "a\nb");
    Uint32 white = ScreenColour(255, 255, 255);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'a', 50, 50, white, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 10, 57, 50, white, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'b', 64, 50, white, black), 0);
    // Nothing on the line below: no line break.
    for (int x = 0; x < 320; x++)
        EXPECT_EQ(ScreenPixel(x, 63), black);
}

TEST_F(TextDrawing, ClipsAtTheScreenEdges)
{
    SetTextColour(255, 255, 255, 255);
    Uint32 white = ScreenColour(255, 255, 255);
    // At x = -5 the 'M' loses five columns and 'N' starts at 2. At x = 315 the 'M' keeps columns
    // 315 to 319 and 'N', at 322, is wholly outside. At y = 233 the 'H' keeps seven of its 13
    // rows.
    DrawText(-5, 10, "MN");
    DrawText(315, 100, "MN");
    DrawText(10, 233, "H");
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'M', -5, 10, white, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'N', 2, 10, white, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'M', 315, 100, white, black), 0);
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'H', 10, 233, white, black), 0);
    // The clipped parts do not wrap to the other side.
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            // The three cell areas that remain on the screen; the first ends before x = 9 because
            // 'N' covers columns 2 to 8.
            bool inText = (y >= 10 && y < 23 && x < 9) || (y >= 100 && y < 113 && x >= 315) ||
                          (y >= 233 && x >= 10 && x < 17);
            if (!inText) {
                // ASSERT ends the test at the first stray pixel, where EXPECT could report
                // thousands.
                ASSERT_EQ(ScreenPixel(x, y), black) << x << "," << y;
            }
        }
    }
}

TEST_F(TextDrawing, CoordinatesWrapAsSigned16Bits)
{
    SetTextColour(255, 255, 255, 255);
    // 65576 and 65596 are cut to 16 bits, which leaves 40 and 60.
    DrawText(65536 + 40, 65536 + 60, "K");
    EXPECT_EQ(GlyphMismatches(Face7x13(), 'K', 40, 60, ScreenColour(255, 255, 255), black), 0);
}

TEST_F(TextDrawing, SixtyCharactersAreCutAtTheRightEdge)
{
    SetTextColour(255, 255, 255, 255);
    // Sixty cells need 420 pixels. Cell 45 starts at 315 and is cut, and cell 46 would start at
    // 322, so the loop's 46 cells are those that touch the screen.
    std::string text(60, 'H');
    DrawText(0, 0, "%s", text.c_str());
    Uint32 white = ScreenColour(255, 255, 255);
    for (int i = 0; i < 46; i++)
        EXPECT_EQ(GlyphMismatches(Face7x13(), 'H', i * 7, 0, white, black), 0) << i;
}

TEST(FontTables, BlankWhereTheFacesHaveNoGlyphs)
{
    Face faces[] = {Face9x18Bold(), Face7x13Bold(), Face7x13()};
    for (const Face& face : faces) {
        // In Latin-1 these are the delete and upper control codes, with the no-break space at 160.
        for (int code = 127; code <= 160; code++)
            for (int row = 0; row < face.height; row++)
                for (int col = 0; col < face.width; col++)
                    EXPECT_FALSE(GlyphInk(face, code, col, row)) << face.width << "x" << face.height << " " << code;
    }
    for (int code : {16, 17, 19, 20})
        for (int row = 0; row < 18; row++)
            for (int col = 0; col < 9; col++)
                EXPECT_FALSE(GlyphInk(Face9x18Bold(), code, col, row)) << code;
}

TEST(FontTables, LetterGlyphsSitOnTheBaseline)
{
    // Capitals stand on the row just above the descent; 'g' goes below it.
    struct Case {
        Face face;
        // Row index counted from the top of the cell: 10 in a 13-row face leaves two rows for the
        // descent, 13 in an 18-row face leaves four.
        int baseline;
    } cases[] = {{Face9x18Bold(), 13}, {Face7x13Bold(), 10}, {Face7x13(), 10}};
    for (const Case& c : cases) {
        bool onBaseline = false, belowBaseline = false, gBelow = false;
        for (int col = 0; col < c.face.width; col++) {
            // ORed over the columns, so one inked pixel anywhere in the row is enough.
            onBaseline |= GlyphInk(c.face, 'H', col, c.baseline);
            belowBaseline |= GlyphInk(c.face, 'H', col, c.baseline + 1);
            gBelow |= GlyphInk(c.face, 'g', col, c.baseline + 2);
        }
        EXPECT_TRUE(onBaseline) << c.face.width;
        EXPECT_FALSE(belowBaseline) << c.face.width;
        EXPECT_TRUE(gBelow) << c.face.width;
    }
}

TEST(Rectangles, MakeRectStoresSixteenBitFields)
{
    SDL_Rect rect;
    // The result is the pointer passed in, which lets a call stand directly as an SDL argument.
    // 70000 wraps to 4464 and 65556 to 20, while -3 survives because x and y are signed.
    EXPECT_EQ(MakeRect(&rect, -3, 70000, 320, 65536 + 20), &rect);
    EXPECT_EQ(rect.x, -3);
    EXPECT_EQ(rect.y, (Sint16)(70000 - 65536));
    EXPECT_EQ(rect.w, 320);
    EXPECT_EQ(rect.h, 20);
    EXPECT_EQ(FullScreenRect.x, 0);
    EXPECT_EQ(FullScreenRect.y, 0);
    EXPECT_EQ(FullScreenRect.w, 320);
    EXPECT_EQ(FullScreenRect.h, 240);
}

}
