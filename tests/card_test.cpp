// The bundled card: its skin and previews as the 5-6-5 screen shows them,
// and the stand-in emulators that start the selector again.
#include "support/harness.h"

#include "data/catalogue.h"
#include "gfx/screen.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

const std::string Card = GAMESIFTER_SOURCE_DIR "/card";

struct Rgb {
    Uint8 r, g, b;
};

// Copies only BytesPerPixel bytes into a zeroed 32-bit value, so that pictures of 8 to 32 bits per
// pixel share one path and a 24-bit pixel brings in nothing of its neighbour. The low-end
// placement of those bytes relies on a little-endian machine. The coordinates are not checked
// against the surface.
Rgb PixelOf(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 value = 0;
    memcpy(&value, p, s->format->BytesPerPixel);
    Rgb rgb;
    SDL_GetRGB(value, s->format, &rgb.r, &rgb.g, &rgb.b);
    return rgb;
}

bool IsKeyGrey(Rgb c) { return c.r == 128 && c.g == 128 && c.b == 128; }

// A picture as the program loads it, and the same in the screen's format,
// where every colour that truncates to the key's 5-6-5 value shows through.
class CardPicture {
public:
    explicit CardPicture(const std::string& path) : loaded(IMG_Load(path.c_str()))
    {
        // SDL_DisplayFormat converts to the format of the video surface, so video has to be up
        // before the conversion.
        if (ScreenSurface == nullptr)
            InitVideo();
        // After a failed load both pointers stay null, so a test has to check `loaded` before it
        // asks for a pixel.
        if (loaded != nullptr)
            onScreen = SDL_DisplayFormat(loaded);
    }
    ~CardPicture()
    {
        if (onScreen != nullptr)
            SDL_FreeSurface(onScreen);
        if (loaded != nullptr)
            SDL_FreeSurface(loaded);
    }
    // Needs a non-null 16-bit `onScreen`. Comparing after the conversion also catches near misses:
    // 128,128,128 becomes 16,32,16 in 5-6-5, and so does 135,131,135, which IsKeyGrey rejects.
    bool ShowsThrough(int x, int y) const
    {
        const Uint8* row = static_cast<const Uint8*>(onScreen->pixels) + y * onScreen->pitch;
        return reinterpret_cast<const Uint16*>(row)[x] == SDL_MapRGB(onScreen->format, 128, 128, 128);
    }
    SDL_Surface* loaded;
    SDL_Surface* onScreen = nullptr;
};

TEST(BundledSkin, ShowsTheScreenBehindTheRowsAndIsDarkBehindTheTextLines)
{
    CardPicture skin(Card + "/skins/gp2xmenu.bmp");
    ASSERT_NE(skin.loaded, nullptr) << SDL_GetError();
    ASSERT_EQ(skin.loaded->w, 320);
    ASSERT_EQ(skin.loaded->h, 240);
    ASSERT_NE(skin.onScreen, nullptr);
    int holes = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            Rgb c = PixelOf(skin.loaded, x, y);
            // Only the key itself may show through: no stray specks.
            holes += skin.ShowsThrough(x, y) != IsKeyGrey(c);
            // Both ends of each range are included: the rows span 276 by 171 pixels, and each text
            // line is 14 pixels high from x = 5 to the right edge. Pixels outside these areas are
            // held only to the key comparison above.
            bool rows = x >= 25 && x <= 300 && y >= 36 && y <= 206;
            bool textLine = x >= 5 && ((y >= 1 && y <= 14) || (y >= 225 && y <= 238));
            if (rows) {
                ASSERT_TRUE(IsKeyGrey(c)) << "rows at " << x << "," << y;
            }
            if (textLine) {
                ASSERT_TRUE(IsKeyGrey(c) || (c.r <= 64 && c.g <= 64 && c.b <= 64))
                    << "text line at " << x << "," << y << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
            }
        }
    EXPECT_EQ(holes, 0);
}

class BundledPreviews : public CardTest {};

TEST_F(BundledPreviews, EveryGameButOneHasAPictureThatFitsItsCorner)
{
    // ReadDrivers opens a relative path, so the bundled list is written under the same relative
    // path first. The pictures are read straight from the bundled card.
    WriteFile("cfg/gamesifter-drivers.cfg", ReadFile(Card + "/cfg/gamesifter-drivers.cfg"));
    ConsoleCapture quiet;
    quiet.Start();
    ReadDrivers();
    quiet.Stop();
    ASSERT_GT(GameCatalogue.count, 2);

    std::vector<std::string> without;
    std::set<std::string> names;
    std::set<std::pair<int, int>> sizes;
    for (int i = 0; i < GameCatalogue.count; i++) {
        std::string name = GameCatalogue.entries[i].shortName;
        // Entered before the picture is looked for, so the set covers the game without one too.
        // The folder loop at the end uses it to find pictures that belong to no game.
        names.insert(name + ".png");
        std::string path = Card + "/images/" + name + ".png";
        if (!FileExists(path)) {
            without.push_back(name);
            continue;
        }
        SCOPED_TRACE(path);
        CardPicture preview(path);
        ASSERT_NE(preview.loaded, nullptr) << SDL_GetError();
        int w = preview.loaded->w;
        int h = preview.loaded->h;
        sizes.insert({w, h});
        // Small enough to leave most of the rows readable; its frame stays
        // on screen and below the header line.
        EXPECT_TRUE(w >= 64 && w <= 128 && h >= 48 && h <= 96) << w << "x" << h;
        // The largest size allowed above, 128 by 96, leaves 170 and 122 here, so these two checks
        // start to matter when that size limit or the corner changes.
        EXPECT_GE(300 - w - 2, 0);
        EXPECT_GE(220 - h - 2, 20);
        // Stricter than for the skin: not even an exact key grey pixel is accepted, since the
        // screen would show through the picture.
        int holes = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                holes += preview.ShowsThrough(x, y);
        EXPECT_EQ(holes, 0);
    }
    // Exactly one game may lack a picture, so a game added to the driver list needs its picture
    // added as well.
    EXPECT_EQ(without.size(), 1u);
    EXPECT_GE(sizes.size(), 2u);
    for (const auto& file : std::filesystem::directory_iterator(Card + "/images"))
        EXPECT_EQ(names.count(file.path().filename().string()), 1u) << "no game for " << file.path();
}

// The stand-ins, each given a fake selector that records its arguments.
class StandInEmulator : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        selector = dir + "/sel dir/fake selector";
        WriteFile(selector, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n");
        chmod(selector.c_str(), 0755);
    }
    std::string selector;
};

// Each name serves both as the file to run in the card's folder and as the prefix expected on its
// messages.
const char* const StandIns[] = {"romrunner.gpe", "romrunner-fast.gpe"};

TEST_F(StandInEmulator, StartsTheSelectorAgainWithExactlyTheStateItWasGiven)
{
    // The quotes, dollar sign, backslash, backquotes and star would each be changed or expanded if
    // a shell evaluated the state a second time.
    const std::string state = "2,1,14,\"it's $HOME \\ `x` *\",3";
    for (const char* standIn : StandIns) {
        SCOPED_TRACE(standIn);
        std::filesystem::remove(selector + ".args");
        RunResult run = RunBinary(Card + "/" + standIn, {"-menu", selector, "-state", state, "eelbrawl"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        // Just two arguments arrive: the game's name is not handed back to the selector.
        EXPECT_EQ(ReadFile(selector + ".args"), "[-state]\n[" + state + "]\n");
        std::vector<std::string> lines = Lines(run.out);
        ASSERT_GE(lines.size(), 7u) << run.out;
        EXPECT_EQ(lines[0].rfind(std::string(standIn) + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[2], "  argv[1] = \"-menu\"");
        EXPECT_EQ(lines[3], "  argv[2] = \"" + selector + "\"");
        EXPECT_EQ(lines[5], "  argv[4] = \"" + state + "\"");
        EXPECT_EQ(lines[6], "  argv[5] = \"eelbrawl\"");
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(StandInEmulator, WrongCommandLinesAndAnUnstartableSelectorFailClearly)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    std::string usage = "expected: -menu SELECTOR -state STATE GAME";
    // Status 2 stands for a command line of the wrong form, status 1 for a correct one whose
    // selector cannot be started. The fourth row has the right five arguments and fails by their
    // order alone.
    std::vector<Case> cases = {
        {{}, 2, usage},
        {{"-menu", selector, "-state", "1,0,0,\"\",0"}, 2, usage},
        {{"-menu", selector, "-state", "1,0,0,\"\",0", "eelbrawl", "extra"}, 2, usage},
        {{"-state", "1,0,0,\"\",0", "-menu", selector, "eelbrawl"}, 2, usage},
        {{"-menu", dir + "/nothing here", "-state", "1,0,0,\"\",0", "eelbrawl"}, 1,
         "cannot start the selector \"" + dir + "/nothing here\""},
    };
    for (const char* standIn : StandIns)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(standIn) + " with " + std::to_string(c.args.size()) + " arguments");
            RunResult run = RunBinary(Card + "/" + standIn, c.args);
            EXPECT_EQ(run.status, c.status);
            EXPECT_NE(run.err.find(std::string(standIn) + ": " + c.message), std::string::npos) << run.err;
            // The record would exist only if the fake selector had run. It is not removed between
            // cases, so one that wrongly starts it makes the later ones fail too.
            EXPECT_FALSE(FileExists(selector + ".args"));
        }
}

}  // namespace
