/*
 * Builds card folders under a test's temporary directory and runs the checker program on them. A
 * test's SetUp either writes the three texts below and lets MakeCardWhole add the files they call
 * for, or copies the bundled card. MakeCardWhole takes its game names from the catalogue on disk,
 * so the catalogue has to be written before it runs. A test then changes a spot with Edit, runs
 * Check and compares the result.
 */
#include "checkcard.h"

#include <SDL.h>
#include <sys/stat.h>

#include <regex>

// The bundled card's files as they were when the checker was written; the
// bundled card itself has moved on since.
const char CheckCardMainFile[] = R"(# Settings of the selector. Keywords ignore case; "#" starts a comment.
RUN-ON-EXIT "EXIT"
Repeat-Delay = 400
Repeat-Rate = 60
Update-Image-Freq = 300
Filter-Missing-Games NO
DEFAULT-FILTER-GROUP "Arcade"
DEFAULT-FILTER "Everything"
Default-Driver-Location standard

Driver-Locations {
    standard "./romrunner.gpe"
    fast     "./romrunner-fast.gpe"
}

Game-Optimized-Drivers {
    eelbrawl "./romrunner-fast.gpe"
}

Filter-Group "Arcade" enabled {
    "Everything"   ALL       REGEXP      ".*"
    "Favorites"    FAVORITE  EQUALS      TRUE
    "Originals"    CLONEOF   REGEXP      "^$"
    "No sequels"   DESC      REGEXP      ".*" EXCLUDE " II"
}

Filter-Group "By genre" {
    "Shooters"     GENRE     EQUALS      SHOOTER
    "Fighting"     GENRE     CONTAINS    "FIGHT,BRAWL"
    "Racing"       GENRE     EQUALS      RACING
    "Mazes"        GENRE     EQUALS      MAZE
    "Space"        CATEGORY  CONTAINS    SPACE
}

Filter-Group "By maker" {
    "Lumen"        MANUFACTURER STARTS WITH LUMEN
    "Tidewater"    MANUFACTURER EQUALS      TIDEWATER
    "Eighties"     YEAR         STARTS WITH 198
}

Filter-Group "Old tests" disabled {
    "Anything"     ALL       CONTAINS    ""
}
)";

// The titles exercise both forms that ShortNamesOf must read: plain ones, and one in quotes that
// holds a comma. Two games have clones that name them in the fifth field.
const char CheckCardDrivers[] = R"(# The games of this card: description, short name, year, manufacturer,
# clone of, genre, category. Quote a field that holds a comma; an empty
# last field is written "".
Astro Miner,astromin,1981,Lumen Arcade,,Shooter,"Space, Vertical"
Astro Miner II,astromn2,1983,Lumen Arcade,,Shooter,"Space, Vertical"
Astro Miner (bootleg),astrominb,1981,bootleg,astromin,Shooter,"Space, Vertical"
Brick Baron,brickbar,1986,Quarry Soft,,Breakout,Puzzle
Canal Racer,canalrac,1984,Tidewater,,Racing,Boats
Dungeon Wisp,dngwisp,1987,Hollow Oak,,Maze,Fantasy
Eel Street Brawl,eelbrawl,1989,Kanto Amusement,,Fighter,"Beat 'em up"
Eel Street Brawl (World),eelbrawlw,1989,Kanto Amusement,eelbrawl,Fighter,"Beat 'em up"
Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing
Galaxy Grocer,galgroc,1983,Lumen Arcade,,Shooter,Space
Hopper Harbour,hophar,1985,Tidewater,,Platform,""
Iron Kite,ironkite,1990,Kanto Amusement,,Shooter,Horizontal
Jungle Jive,jungjive,1984,Hollow Oak,,Platform,Jungle
Knight Shift,knightsh,1988,Quarry Soft,,Puzzle,Chess
Lava Lanes,lavalane,1986,Quarry Soft,,Sports,Bowling
Moon Mailman,moonmail,1982,Lumen Arcade,,Action,Space
"Nine Lives, Nine Lanes",ninelive,1985,Tidewater,,Racing,Cats
Orbit Golf,orbgolf,1991,Hollow Oak,,Sports,Golf
Pixel Pie Panic,pixpie,1983,Quarry Soft,,Maze,Food
Quasar Quarrel,quasarq,1992,Kanto Amusement,,Fighter,Space
)";

// Both names are in the catalogue above, and each is the parent of a clone there.
const char CheckCardFavorites[] = R"(astromin
eelbrawl
)";

void WritePicture(const std::string& path, int width, int height)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(picture, nullptr);
    // MapRGB packs the colour by the masks given above, so the fill matches the surface's own
    // layout.
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 40, 90, 160));
    // A failed ASSERT leaves only this function; the caller goes on with its next file, and the
    // test still counts as failed.
    ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);
}

void WriteExecutable(const std::string& path)
{
    WriteFile(path, "#!/bin/sh\n");
    // A file made through a stream has no execute bit, so the mode is set once the file exists.
    chmod(path.c_str(), 0755);
}

std::vector<std::string> ShortNamesOf(const std::string& drivers)
{
    // The first field is either quoted, commas included, or plain text that starts with none of
    // "#", quote or comma; the second field is captured. So "Nine Lives, Nine Lanes",ninelive,1985
    // gives ninelive, and comment lines give nothing. With multiline, "^" matches at the start of
    // each line. A short name with capitals or punctuation is not found.
    std::regex shortName("^(?:\"[^\"\\n]*\"|[^#\\n\",][^,\\n]*),([a-z0-9]+),", std::regex::multiline);
    std::vector<std::string> names;
    for (std::sregex_iterator m(drivers.begin(), drivers.end(), shortName), end; m != end; ++m)
        names.push_back((*m)[1]);
    return names;
}

std::string UnescapeReport(const std::string& text)
{
    // The two strings go in pairs by position: "n" is at index 3 in the first, the line feed at
    // index 3 in the second.
    static const std::string Letters = "abtnvfr\\";
    static const std::string Characters = "\a\b\t\n\v\f\r\\";
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            // Two hex digits make one byte: \x1b becomes the single byte 27. The step of 3 and the
            // loop's own step pass all four characters. With fewer than two characters after the
            // "x", the branch below drops the backslash and keeps the "x".
            plain += (char)std::stoi(text.substr(i + 2, 2), nullptr, 16);
            i += 3;
        } else {
            size_t letter = Letters.find(text[i + 1]);
            plain += letter == std::string::npos ? text[i + 1] : Characters[letter];
            i++;
        }
    }
    return plain;
}

void MakeCardWhole(const std::string& card)
{
    WriteExecutable(card + "/romrunner.gpe");
    WriteExecutable(card + "/romrunner-fast.gpe");
    WritePicture(card + "/skins/gp2xmenu.bmp", 320, 240);
    // Without a catalogue ReadFile gives an empty text, so no rom or preview is made.
    for (const std::string& name : ShortNamesOf(ReadFile(card + "/cfg/gamesifter-drivers.cfg"))) {
        WritePicture(card + "/images/" + name + ".png", 120, 90);
        // A rom already on the card keeps its content, while the pictures are written anew on each
        // call.
        if (!FileExists(card + "/roms/" + name + ".zip"))
            WriteFile(card + "/roms/" + name + ".zip", "rom");
    }
}

void CheckedCard::SetUp()
{
    CardTest::SetUp();
    card = dir + "/card";
    WriteFile(card + "/cfg/gamesifter.cfg", CheckCardMainFile);
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", CheckCardDrivers);
    WriteFile(card + "/cfg/gamesifter-favorites.cfg", CheckCardFavorites);
    MakeCardWhole(card);
}

void CheckedBundledCard::SetUp()
{
    // Calls the base of the base on purpose: CheckedCard::SetUp would fill the folder first, and
    // the copy below, which has no overwrite option, fails on a file that is already there.
    CardTest::SetUp();
    card = dir + "/card";
    std::filesystem::copy(GAMESIFTER_SOURCE_DIR "/card", card, std::filesystem::copy_options::recursive);
}

RunResult CheckedCard::Check(const std::vector<std::string>& args)
{
    std::vector<std::string> all(args);
    // The card folder goes last, after the test's own arguments.
    all.push_back(card);
    return RunBinary(GAMESIFTER_CHECK_BINARY, all);
}

void CheckedCard::Edit(const std::string& file, const std::string& from, const std::string& to)
{
    std::string path = card + "/" + file;
    std::string text = ReadFile(path);
    // The match is exact, spaces and case included, and only the first one changes: "Tidewater" in
    // the catalogue hits the Canal Racer line and leaves the later games alone.
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    WriteFile(path, text);
}
