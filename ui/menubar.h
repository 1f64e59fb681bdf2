// The menu bar opened with START from the list: the titles Groups, Filters
// and Adv across the top over a frozen copy of the list, and the drop-down
// of the open one. Groups and filters change as the user moves through them.
#ifndef GAMESIFTER_MENUBAR_H
#define GAMESIFTER_MENUBAR_H

#include "gfx/screen.h"

#include <SDL.h>

enum MenuColumnNumber {
    GroupsColumn = 0,
    FiltersColumn = 1,
    AdvColumn = 2
};

// The drop-down boxes open below the band. The box's outline is drawn one
// pixel beyond it, so its last row must stay on the screen.
const int MenuBoxY = 21;
const int MenuBoxPadding = 5;
const int MenuItemHeight = 13;
// Items a drop-down shows at once; a longer column scrolls.
const int MenuItemsShown = (ScreenHeight - 1 - MenuBoxY - 2 * MenuBoxPadding) / MenuItemHeight;
// A box that would cross the right edge is moved left to end here.
const int MenuBoxRight = 315;
// Where the first title, Groups, and so its drop-down, begin; the items'
// characters are this wide.
const int MenuFirstTitleX = 10;
const int MenuItemGlyphWidth = 7;

// Meaningful only while the menu is open.
extern int MenuColumn;
extern int MenuSelection;
extern SDL_Surface* MenuBackground;

// Runs the menu until it closes; the caller draws its own screen again.
void OpenMenuBar();
void DrawMenuBar();
// Draws title `title` (and its drop-down when it is the open column) at x,
// then moves x on to the next title.
void DrawMenuTitle(int title, int& x);
// 1 closes the menu, 0 keeps it open.
int MenuKeyHandler(int button, const Uint8* state);
void NormalizeMenuSelection();

#endif
