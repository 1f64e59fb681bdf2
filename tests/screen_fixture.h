// A small card read as the program reads it, the screen open and painted
// one known colour as the list below a menu or keyboard would be, and
// buttons pressed one after another on the virtual clock.
#ifndef GAMESIFTER_SCREEN_FIXTURE_H
#define GAMESIFTER_SCREEN_FIXTURE_H

#include "support/glyphs.h"
#include "support/harness.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/quickfilter.h"
#include "gfx/screen.h"
#include "platform/test_platform.h"

#include <SDL_gfxPrimitives.h>

#include <functional>
#include <string>
#include <vector>

// Games 0..4; delta is in the missing file, delta and echo have no rom.
const char ScreenCardDrivers[] =
    "Alpha Blast,alpha,1981,Lumen,,Shooter,Space\n"
    "ABC Racer,abcrace,1982,Lumen,,Racing,Cars\n"
    "Cabbage ABC Patch,cabbage,1983,Tide,,Puzzle,Food\n"
    "Delta Force Five,delta,1984,Tide,,Shooter,War\n"
    "Echo,echo,1985,Tide,,Maze,\"\"\n";

const char ScreenCardConfig[] =
    "Repeat-Delay = 500\n"
    "Repeat-Rate = 100\n"
    "Default-Driver-Location standard\n"
    "Driver-Locations {\n"
    "    standard \"./emu.gpe\"\n"
    "    fast     \"./emu-fast.gpe\"\n"
    "}\n"
    "Filter-Group \"Arcade\" {\n"
    "    \"Everything\" ALL REGEXP \".*\"\n"
    "    \"Favorites\"  FAVORITE EQUALS TRUE\n"
    "    \"Shooters\"   GENRE EQUALS SHOOTER\n"
    "}\n"
    "Filter-Group \"By maker\" {\n"
    "    \"Lumen\" MANUFACTURER STARTS WITH LUMEN\n"
    "    \"A description 27 characters\" ALL CONTAINS A\n"
    "}\n"
    "Filter-Group \"Empty\" {\n"
    "}\n";

// One missing-file record: the name, a NUL, spaces to byte 11, CR LF NUL.
inline std::string MissingRecordOf(const std::string& name)
{
    std::string record = name + '\0';
    record.resize(12, ' ');
    record += "\r\n";
    record += '\0';
    record += '\0';
    return record;
}

class ScreenTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        TestResetPlatform();
        WriteFile("cfg/gamesifter-drivers.cfg", ScreenCardDrivers);
        WriteFile("cfg/gamesifter-favorites.cfg", "alpha\n");
        WriteFile("cfg/gamesifter.cfg", config);
        WriteFile("cfg/gamesifter-missing.cfg", MissingRecordOf("delta"));
        for (const char* rom : {"alpha", "abcrace", "cabbage"})
            WriteFile(std::string("roms/") + rom + ".zip", "rom");
        InitVideo();
        ConsoleCapture quiet;
        quiet.Start();
        char name[] = "gamesifter";
        char* argv[] = {name, nullptr};
        int status = CatchExit([&] {
            ReadConfig();
            SetInitialFilterState(1, argv);
        });
        quiet.Stop();
        ASSERT_EQ(status, -1);
        background = ScreenColour(0, 64, 0);
        SDL_FillRect(ScreenSurface, nullptr, background);
    }

    // Presses the buttons 100 ms apart, each held 20 ms, then runs `screen`
    // until it returns; the console it writes is kept in `out`.
    void Run(const std::vector<int>& buttons, const std::function<void()>& screen)
    {
        for (size_t i = 0; i < buttons.size(); i++)
            PressLater(100 * (Uint32)(i + 1), buttons[i], 20);
        ConsoleCapture console;
        console.Start();
        int status = CatchExit(screen);
        out = console.Stop();
        ASSERT_EQ(status, -1) << "the screen did not close\n" << out;
    }

    // The pixel that text in (r, g, b), opaque, leaves over `paper`. SDL_gfx
    // blends its glyphs even when they are opaque, which is not exact in
    // 16 bits: over any paper but black the ink may differ from
    // SDL_MapRGB's by one step.
    static Uint32 InkOver(Uint32 paper, Uint8 r, Uint8 g, Uint8 b)
    {
        const SDL_PixelFormat* format = ScreenSurface->format;
        SDL_Surface* scratch = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 13, 16, format->Rmask, format->Gmask,
                                                    format->Bmask, 0);
        SDL_FillRect(scratch, nullptr, paper);
        gfxPrimitivesSetFont(Face7x13Bold().data, 7, 13);
        stringRGBA(scratch, 0, 0, "|", r, g, b, 255);
        Uint32 ink = paper;
        for (int row = 0; row < 13 && ink == paper; row++)
            for (int col = 0; col < 7 && ink == paper; col++)
                if (GlyphInk(Face7x13Bold(), '|', col, row))
                    ink = static_cast<const Uint16*>(scratch->pixels)[row * scratch->pitch / 2 + col];
        SDL_FreeSurface(scratch);
        return ink;
    }

    std::string config = ScreenCardConfig;
    Uint32 background = 0;
    std::string out;
};

#endif
