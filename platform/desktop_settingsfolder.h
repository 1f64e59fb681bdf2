// The desktop user's own settings folder, $XDG_CONFIG_HOME/gamesifter or
// ~/.config/gamesifter: what the desktop build keeps between runs (the
// window's size, the keys), never on the card.
#ifndef GAMESIFTER_DESKTOP_SETTINGSFOLDER_H
#define GAMESIFTER_DESKTOP_SETTINGSFOLDER_H

#include <stddef.h>

// Writes the path of the file `name` in the folder into `path` (`size`
// bytes); with `makeFolder`, makes the folder first where it is missing.
// Returns 0 when there is no home to put it in, the path does not fit or
// the folder cannot be made.
int SettingsFilePath(const char* name, char* path, size_t size, int makeFolder);

#endif
