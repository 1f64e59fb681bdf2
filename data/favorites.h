// Favorite games: read from ./cfg/gamesifter-favorites.cfg into the
// catalogue's flags at start-up, written back on every toggle.
#ifndef GAMESIFTER_FAVORITES_H
#define GAMESIFTER_FAVORITES_H

// A configuration file held whole in memory, read when the object is made.
class ConfigBase {
public:
    explicit ConfigBase(const char* fileName);
    virtual ~ConfigBase();
    virtual void ParseText() = 0;

    char* fileName;
    // The file's text, NUL-terminated; NULL when the file could not be read
    // whole (or is not there).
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

extern const char FavoritesFilePath[];

// Marks the first game whose short name equals `name`, ignoring case.
void MarkFavorite(const char* name);

// Rewrites the favorites file with the toggles made since the last save:
// the file is read again as it is now, under its folder's lock, and only
// the games whose flag changed since change in it, so that a second
// selector's toggles stay. The games' favorites come in catalogue order,
// then the file's names that no game has, each once, in the file's order.
// A file that cannot be read whole (or holds a NUL) is left as it is, with
// a box that says why; the flags in memory stay toggled all the same.
void SaveFavorites();

#endif
