// A realistic card in a folder: games with seven filled fields and quoted
// descriptions, eight enabled groups of six filters (every operator, REGEXP
// with EXCLUDE, FAVORITE), favorites, half the roms present and the other
// half in the missing file, a skin and a few previews.
#ifndef GAMESIFTER_CARD_WRITER_H
#define GAMESIFTER_CARD_WRITER_H

#include <string>
#include <vector>

struct CardGame {
    std::string description, shortName, year, manufacturer, cloneOf, genre, category;
};

// The same games on every call.
std::vector<CardGame> CardGames(int count);

// The short names of `count` games spread evenly over the first `games`.
std::vector<std::string> FavoriteNames(int games, int count);

// Writes the card into `dir` (which must exist).
void WriteCard(const std::string& dir, int games, int favorites);

// A favorites file of `names`, with the line ends the program writes.
void WriteFavoritesFile(const std::string& path, const std::vector<std::string>& names);

#endif
