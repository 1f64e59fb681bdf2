/*
 * Builds the texts of the Adv drop-down and carries out the command picked there. The menu calls
 * BuildAdvItems at each drawing of the column, so a command that returns 0 shows its new setting
 * in the redraw that follows. The driver and the two switches are changed here only in
 * ConfigSettings, while a favorite is saved at once.
 */
#include "ui/menuadv.h"

#include "config/settings.h"
#include "data/catalogue.h"
#include "data/favorites.h"
#include "data/missing.h"
#include "filter/engine.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "ui/keyboard.h"
#include "ui/menubar.h"
#include "ui/overlay.h"

#include <stdio.h>

namespace {

const char* CurrentDriverName()
{
    int current = ConfigSettings.CurrentDriverLocation;
    if (ConfigSettings.DriverLocations == NULL || current < 0 || current >= ConfigSettings.DriverLocationCount)
        return "";
    return ConfigSettings.DriverLocations[current].name;
}

void NextDriverLocation()
{
    // With three locations, 2 steps to 3 and wraps to 0. With none it settles at 0, which
    // CurrentDriverName turns into an empty name.
    ConfigSettings.CurrentDriverLocation++;
    if (ConfigSettings.CurrentDriverLocation >= ConfigSettings.DriverLocationCount)
        ConfigSettings.CurrentDriverLocation = 0;
}

// The game of the highlighted row, as the last drawing of the list left it.
void ToggleFavorite()
{
    Filter* filter = CurrentFilter();
    // Without a filter or a valid row nothing is toggled or saved, yet the menu still closes.
    if (filter == NULL || filter->selectedEntry < 0 || filter->selectedEntry >= GameCatalogue.count)
        return;
    GameEntry& game = GameCatalogue.entries[filter->selectedEntry];
    game.favorite = game.favorite ? 0 : 1;
    SaveFavorites();
}

}

void BuildAdvItems(char items[AdvItemCount][AdvItemSize])
{
    snprintf(items[AdvQuickFilter], AdvItemSize, "%s", "Quick Filter");
    // A long name is cut to fit: "Driver: " and the closing zero leave 91 of the 100 bytes for it.
    snprintf(items[AdvDriver], AdvItemSize, "Driver: %s", CurrentDriverName());
    snprintf(items[AdvOptimalDriver], AdvItemSize, "Optimal Driver: %s",
             ConfigSettings.OptimalDriverDisabled == 0 ? "Enabled" : "Disabled");
    snprintf(items[AdvFilterMissingGames], AdvItemSize, "Filter Missing Games : %s",
             ConfigSettings.FilterMissingGames ? "Yes" : "No");
    snprintf(items[AdvRescanMissingGames], AdvItemSize, "%s", "Rescan Missing Games");
    snprintf(items[AdvToggleFavorite], AdvItemSize, "%s", "Toggle Favorite");
}

int RunAdvCommand(int item)
{
    switch (item) {
    case AdvQuickFilter:
        // The keyboard is drawn over the list as it was, not over the menu.
        DrawBackground(MenuBackground);
        PlatformFlip(ScreenSurface);
        OpenQuickFilterKeyboard();
        return 1;
    case AdvDriver:
        NextDriverLocation();
        return 0;
    case AdvOptimalDriver:
        ConfigSettings.OptimalDriverDisabled = ConfigSettings.OptimalDriverDisabled ? 0 : 1;
        return 0;
    case AdvFilterMissingGames:
        ConfigSettings.FilterMissingGames = ConfigSettings.FilterMissingGames ? 0 : 1;
        // The menu stays open over its frozen copy, so the list seen behind it does not change
        // until it closes.
        ApplyFilter();
        return 0;
    case AdvRescanMissingGames:
        // Rewrites the file only; the list loaded at start-up stays in use.
        RescanMissing();
        return 0;
    case AdvToggleFavorite:
        ToggleFavorite();
        return 1;
    default:
        return 0;
    }
}
