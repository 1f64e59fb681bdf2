// Favorite games: read from ./cfg/gamesifter-favorites.cfg into the
// catalogue's flags at start-up, written back from them on every toggle.
#ifndef GAMESIFTER_FAVORITES_H
#define GAMESIFTER_FAVORITES_H

// A configuration file held whole in memory, read when the object is made.
class ConfigBase {
public:
    explicit ConfigBase(const char* fileName);
    virtual ~ConfigBase();
    virtual void ParseText() = 0;

    char* fileName;
    // The file's text, NUL-terminated; NULL when the file did not open.
    char* text;

protected:
    char* Load();

private:
    ConfigBase(const ConfigBase&);
    ConfigBase& operator=(const ConfigBase&);
};

class ConfigFavorites : public ConfigBase {
public:
    explicit ConfigFavorites(const char* fileName);
    virtual ~ConfigFavorites();
    virtual void ParseText();
};

// Names 14 characters long at most: the width the file has always had.
const int FavoriteLineSize = 15;

// The names of the favorites file that no game of the catalogue has (the
// catalogue was cut at its capacity, or the game has left it), in the
// file's order: a save writes them back after the catalogue's favorites.
struct UnlistedFavorite {
    char name[FavoriteLineSize];
};
struct UnlistedFavoritesRecord {
    int count;
    int capacity;
    UnlistedFavorite* names;
};
extern UnlistedFavoritesRecord UnlistedFavorites;

// Marks the first game whose short name equals `name`, ignoring case.
void MarkFavorite(const char* name);

// Rewrites the favorites file from the catalogue's flags.
void SaveFavorites();

#endif
