/*
 * Builds a benchmark card on disk from generated data that comes out the same on each run.
 * CardGames draws the games from a fixed seed and the word tables; WriteCard spreads them over a
 * drivers file, rom placeholders and a missing-games file, then adds the favorites, the main
 * configuration and a skin. FavoriteNames generates the games again instead of being handed them,
 * which works because the generator keeps no state between calls.
 */
#include "bench/card_writer.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The filters in MainFile look for words from these tables, so changing a table changes how many
// games they match. The order matters as well, since a game's fields are picked by index.
const char* const Words[] = { "Pac", "Space", "Galaxy", "Street", "Fighter", "Dragon", "Ninja", "Man",
                              "Super", "Mega", "Turbo", "Racer", "Star", "Force", "Knight", "Zone",
                              "Thunder", "Blade", "Crystal", "Castle", "Rally", "Heavy", "Metal", "Moon" };
const char* const Makers[] = { "Namco", "Capcom", "Taito", "Sega", "Konami", "Irem", "Data East", "SNK",
                               "Atari", "Williams", "Midway", "Jaleco" };
const char* const Genres[] = { "Maze", "Shooter", "Fighting", "Platform", "Racing", "Puzzle", "Sports",
                               "Beat'em up" };
const char* const Categories[] = { "Arcade", "Space", "Versus", "Classic", "Bootleg", "Prototype" };
const char* const Parts[] = { "Part", "Turbo", "Special", "Champion Edition", "The Return" };

// The array is taken by reference so that N is its real length. The remainder keeps any n inside
// it, so a table can grow without a change here.
template <class T, size_t N>
const char* Pick(T (&list)[N], unsigned n)
{
    return list[n % N];
}

// Inside quotes a double quote is written twice.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// DEFAULT-FILTER-GROUP, DEFAULT-FILTER and Default-Driver-Location name entries defined further
// down, so each pair has to be renamed together. The year filters fit the years that CardGames
// makes, 1978 to 1999: STARTS WITH 197 can take 1978 and 1979 only.
const char MainFile[] =
    "# A card as a user keeps one: eight groups of six filters.\n"
    "RUN-ON-EXIT \"EXIT\"\n"
    "Repeat-Delay = 400\n"
    "Repeat-Rate = 60\n"
    "Update-Image-Freq = 20000\n"
    "Filter-Missing-Games YES\n"
    "DEFAULT-FILTER-GROUP \"Arcade\"\n"
    "DEFAULT-FILTER \"Everything\"\n"
    "Default-Driver-Location standard\n"
    "\n"
    "Driver-Locations {\n"
    "    standard \"./romrunner.gpe\"\n"
    "    fast     \"./romrunner-fast.gpe\"\n"
    "}\n"
    "\n"
    "Filter-Group \"Arcade\" enabled {\n"
    "    \"Everything\"   ALL          REGEXP      \".*\"\n"
    "    \"No sequels\"   DESC         REGEXP      \".*\" EXCLUDE \"PART|TURBO|SPECIAL\"\n"
    "    \"Favorites\"    FAVORITE     EQUALS      TRUE\n"
    "    \"Big makers\"   MANUFACTURER EQUALS      \"NAMCO,SEGA,CAPCOM\"\n"
    "    \"Supers\"       DESC         STARTS WITH \"SUPER,MEGA\"\n"
    "    \"Fights\"       GENRE        CONTAINS    \"FIGHT,BEAT\"\n"
    "}\n"
    "Filter-Group \"By genre\" enabled {\n"
    "    \"Mazes\"        GENRE        EQUALS      MAZE\n"
    "    \"Shooters\"     GENRE        EQUALS      SHOOTER\n"
    "    \"Racing\"       GENRE        CONTAINS    RAC\n"
    "    \"Puzzles\"      GENRE        STARTS WITH PUZ\n"
    "    \"Sports\"       GENRE        REGEXP      \"^SPORTS$\"\n"
    "    \"Fav. shooters\" FAVORITE    EQUALS      TRUE\n"
    "}\n"
    "Filter-Group \"By maker\" enabled {\n"
    "    \"Namco\"        MANUFACTURER EQUALS      NAMCO\n"
    "    \"Capcom\"       MANUFACTURER STARTS WITH CAP\n"
    "    \"Data East\"    MANUFACTURER CONTAINS    \"DATA EAST\"\n"
    "    \"Not Sega\"     MANUFACTURER REGEXP      \".\" EXCLUDE \"^SEGA$\"\n"
    "    \"Americans\"    MANUFACTURER REGEXP      \"ATARI|WILLIAMS|MIDWAY\"\n"
    "    \"Loved\"        FAVORITE     EQUALS      TRUE\n"
    "}\n"
    "Filter-Group \"By year\" enabled {\n"
    "    \"Seventies\"    YEAR         STARTS WITH 197\n"
    "    \"Early 80s\"    YEAR         REGEXP      \"^198[0-4]$\"\n"
    "    \"Late 80s\"     YEAR         REGEXP      \"^198[5-9]$\"\n"
    "    \"Nineties\"     YEAR         STARTS WITH 199\n"
    "    \"1985\"         YEAR         EQUALS      1985\n"
    "    \"Not 1990\"     YEAR         REGEXP      \".\" EXCLUDE 1990\n"
    "}\n"
    "Filter-Group \"Titles\" enabled {\n"
    "    \"Space\"        DESC         CONTAINS    SPACE\n"
    "    \"Ninjas\"       ALL          CONTAINS    NINJA\n"
    "    \"Star titles\"  DESC         STARTS WITH STAR\n"
    "    \"Two words\"    DESC         REGEXP      \"^[A-Z]+ [A-Z]+,\"\n"
    "    \"Dragons\"      DESC         REGEXP      DRAGON EXCLUDE KNIGHT\n"
    "    \"Pac\"          DESC         EQUALS      \"PAC MAN, PART 1\"\n"
    "}\n"
    "Filter-Group \"Clones\" enabled {\n"
    "    \"Originals\"    CLONEOF      REGEXP      \"^$\"\n"
    "    \"Clones\"       CLONEOF      REGEXP      \".\"\n"
    "    \"Of pa\"        CLONEOF      STARTS WITH PA\n"
    "    \"Of st\"        CLONEOF      CONTAINS    ST\n"
    "    \"Games g\"      GAME         STARTS WITH G\n"
    "    \"Files\"        FILE         EQUALS      \"PACMA0,STREE1\"\n"
    "}\n"
    "Filter-Group \"Categories\" enabled {\n"
    "    \"Arcade\"       CATEGORY     EQUALS      ARCADE\n"
    "    \"Space\"        CATEGORY     CONTAINS    SPACE\n"
    "    \"Versus\"       CATEGORY     STARTS WITH VERS\n"
    "    \"Classics\"     CATEGORY     REGEXP      CLASSIC\n"
    "    \"No bootlegs\"  CATEGORY     REGEXP      \".\" EXCLUDE BOOTLEG\n"
    "    \"Favorites\"    FAVORITE     EQUALS      TRUE\n"
    "}\n"
    "Filter-Group \"Mixed\" enabled {\n"
    "    \"All pac\"      ALL          STARTS WITH PAC\n"
    "    \"All man\"      ALL          CONTAINS    MAN\n"
    "    \"Desc zone\"    DESC         REGEXP      \"ZONE|FORCE\"\n"
    "    \"Sega 1982\"    YEAR         EQUALS      1982\n"
    "    \"Prototypes\"   CATEGORY     EQUALS      PROTOTYPE\n"
    "    \"Not liked\"    FAVORITE     EQUALS      FALSE\n"
    "}\n";

void WriteSkin(const std::string& path)
{
    // The masks give red five bits, green six and blue five, so SDL_MapRGB drops the low bits of
    // each colour: 20, 30, 60 becomes 2, 7, 7, which is stored as 0x10E7.
    SDL_Surface* skin = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0);
    // Without a surface the card is simply left with no skin file.
    if (skin == NULL)
        return;
    SDL_FillRect(skin, NULL, SDL_MapRGB(skin->format, 20, 30, 60));
    SDL_Rect band = { 0, 0, 320, 16 };
    // Painted after the full fill, which would otherwise cover it: a lighter band over the top 16
    // rows.
    SDL_FillRect(skin, &band, SDL_MapRGB(skin->format, 40, 60, 120));
    SDL_SaveBMP(skin, path.c_str());
    SDL_FreeSurface(skin);
}

}

std::vector<CardGame> CardGames(int count)
{
    std::vector<CardGame> games;
    unsigned seed = 20240611;
    for (int i = 0; i < count; i++) {
        // Unsigned overflow wraps by definition, so the sequence can be repeated. Nothing in a
        // game depends on count, so a shorter list is the start of a longer one.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so they are dropped. The fields
        // take r at different shifts, to vary from a single draw. For game 0 the seed becomes
        // 2601696 and r is 10162: 10162 % 24 = 10 picks Turbo, 317 % 24 = 5 picks Dragon, and the
        // title is "Turbo Dragon, The Return 1".
        unsigned r = seed >> 8;
        CardGame game;
        std::string first = Pick(Words, r), second = Pick(Words, r >> 5);
        game.description = first + " " + second + ", " + Pick(Parts, r >> 10) + " " + std::to_string(i % 7 + 1);
        // Games 3, 13, 23 and so on get a title with double quotes in it, so that the drivers file
        // also holds fields that need the doubling in Quoted.
        if (i % 10 == 3)
            game.description = "The \"" + first + "\" " + second + " " + std::to_string(i);
        char name[16];
        // Up to eight characters, as the emulator's short names are.
        std::string stem = first.substr(0, 5) + second.substr(0, 1);
        for (char& c : stem)
            c = (char)std::tolower((unsigned char)c);
        // The index in hexadecimal keeps names apart when two games draw the same words: game 0 is
        // turbod0, and a game 31 with the same stem would be turbod1f.
        snprintf(name, sizeof name, "%s%x", stem.c_str(), i);
        game.shortName = name;
        // Years run from 1978 to 1999; game 0 has 10162 % 22 = 20 and so gets 1998.
        game.year = std::to_string(1978 + (int)(r % 22));
        game.manufacturer = Pick(Makers, r >> 12);
        // The first of every five is the original; the others name it.
        game.cloneOf = i % 5 == 0 ? game.shortName : games[i - i % 5].shortName;
        game.genre = Pick(Genres, r >> 16);
        game.category = Pick(Categories, r >> 19);
        games.push_back(game);
    }
    return games;
}

std::vector<std::string> FavoriteNames(int games, int count)
{
    std::vector<CardGame> all = CardGames(games);
    std::vector<std::string> names;
    // Takes the middle of each of `count` equal stretches: 20 out of 2000 games gives indexes 50,
    // 150 and so on up to 1950. The product is formed in long long so that it does not overflow an
    // int. With no games the loop does not run, as there is nothing to index; with more names
    // asked for than games, some names repeat.
    for (int k = 0; k < count && games > 0; k++)
        names.push_back(all[(long long)k * games / count + (games / count) / 2].shortName);
    return names;
}

void WriteFavoritesFile(const std::string& path, const std::vector<std::string>& names)
{
    // Binary mode, so that the carriage return and newline go out exactly as written.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& name : names)
        out << name << "\r\n";
}

void WriteCard(const std::string& dir, int games, int favorites)
{
    namespace fs = std::filesystem;
    // The folders come first, because an ofstream can create a file but not the folder it goes in.
    for (const char* folder : { "cfg", "roms", "skins", "images" })
        fs::create_directories(fs::path(dir) / folder);
    std::ofstream drivers(dir + "/cfg/gamesifter-drivers.cfg", std::ios::binary);
    std::ofstream missing(dir + "/cfg/gamesifter-missing.cfg", std::ios::binary);
    drivers << "# description, short name, year, manufacturer, clone of, genre, category\n";
    std::vector<CardGame> all = CardGames(games);
    for (size_t i = 0; i < all.size(); i++) {
        const CardGame& g = all[i];
        // Titles hold commas and sometimes quotes, so they go through Quoted; the fields written
        // bare come from numbers, short names and tables that contain neither.
        drivers << Quoted(g.description) << ',' << g.shortName << ',' << g.year << ',' << g.manufacturer << ','
                << g.cloneOf << ',' << g.genre << ',' << Quoted(g.category) << "\r\n";
        // Every other rom is on the card; the rest is what a rescan writes.
        if (i % 2 == 0) {
            // A two-byte placeholder, not a working archive.
            std::ofstream(dir + "/roms/" + g.shortName + ".zip", std::ios::binary) << "PK";
            continue;
        }
        char record[16];
        // Blanks first, then the name over them: a name of seven characters takes bytes 0 to 6,
        // its NUL byte 7, and bytes 8 to 11 stay blank. The limit of 12 cuts a longer name at 11
        // characters, so it cannot run into the line end at bytes 12 and 13.
        memset(record, ' ', 12);
        snprintf(record, 12, "%s", g.shortName.c_str());
        record[12] = '\r';
        record[13] = '\n';
        record[14] = '\0';
        record[15] = '\0';
        missing.write(record, sizeof record);
    }
    // Called with the same number of games as above, so that each favorite is a game of this card,
    // whether its rom is present or missing.
    WriteFavoritesFile(dir + "/cfg/gamesifter-favorites.cfg", FavoriteNames(games, favorites));
    std::ofstream(dir + "/cfg/gamesifter.cfg", std::ios::binary) << MainFile;
    WriteSkin(dir + "/skins/gp2xmenu.bmp");
}
