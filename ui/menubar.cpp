#include "ui/menubar.h"

#include "config/settings.h"
#include "filter/engine.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "report/report.h"
#include "ui/eventloop.h"
#include "ui/menuadv.h"
#include "ui/overlay.h"

#include <SDL_gfxPrimitives.h>
#include <string.h>

int MenuColumn = GroupsColumn;
int MenuSelection = 0;
SDL_Surface* MenuBackground = NULL;

namespace {

// In column order; the NULL entry ends the table.
const char* const MenuTitles[] = { "Groups", "Filters", "Adv", NULL };

const int TitleX = MenuFirstTitleX;
const int TitleGap = 18;
const int BarHeight = 20;
const int ItemGlyphWidth = MenuItemGlyphWidth;
const int ItemGlyphHeight = 13;

const Uint32 BandPixel = 55;
const Uint32 HighlightPixel = 70;

// Rebuilt at every drawing of the Adv column.
char AdvItems[AdvItemCount][AdvItemSize];

int ItemCount(int column)
{
    if (column == GroupsColumn)
        return ConfigSettings.Groups != NULL ? ConfigSettings.GroupCount : 0;
    if (column == FiltersColumn) {
        FilterGroup* group = GetCurrentGroup();
        return group != NULL && group->filters != NULL ? group->count : 0;
    }
    return AdvItemCount;
}

const char* ItemText(int column, int item)
{
    if (column == GroupsColumn)
        return ConfigSettings.Groups[item].name;
    if (column == FiltersColumn)
        return GetCurrentGroup()->filters[item].description;
    return AdvItems[item];
}

// The highlight of the Filters column: the current group's filter, or the
// first place when there is no group to read it from.
int CurrentFilterIndex()
{
    FilterGroup* group = GetCurrentGroup();
    return group != NULL ? group->currentFilterIndex : 0;
}

// The first item a column of `count` shows: the highlighted one stays on
// the eighth row while the column scrolls, except near its ends.
int FirstShownItem(int count, int selected)
{
    int first = selected - (MenuItemsShown - 1) / 2;
    if (first > count - MenuItemsShown)
        first = count - MenuItemsShown;
    return first > 0 ? first : 0;
}

// A small black triangle centred on x, pointing up or down, filling the
// padding between the outline and the items from row y.
const int ScrollMarkRows = 4;

void DrawScrollMark(int x, int y, int pointsUp)
{
    for (int row = 0; row < ScrollMarkRows; row++) {
        int half = pointsUp ? row : ScrollMarkRows - 1 - row;
        hlineRGBA(ScreenSurface, (Sint16)(x - half), (Sint16)(x + half), (Sint16)(y + row), 0, 0, 0, 255);
    }
}

void DrawDropDown(int column, int x)
{
    if (column == AdvColumn)
        BuildAdvItems(AdvItems);
    int count = ItemCount(column);
    int longest = 0;
    for (int item = 0; item < count; item++) {
        int length = (int)strlen(ItemText(column, item));
        if (length > longest)
            longest = length;
    }
    int shown = count < MenuItemsShown ? count : MenuItemsShown;
    int first = FirstShownItem(count, MenuSelection);
    int width = longest * ItemGlyphWidth + 2 * MenuBoxPadding;
    int height = shown * MenuItemHeight + 2 * MenuBoxPadding;
    // Pulled left, but never past the left edge: a box wider than the
    // screen shows the beginnings of its items.
    if (x + width > ScreenWidth) {
        x = MenuBoxRight - width;
        if (x < 0)
            x = 0;
    }

    SDL_Rect rect;
    SDL_FillRect(ScreenSurface, MakeRect(&rect, x, MenuBoxY, width, height),
                 SDL_MapRGBA(ScreenSurface->format, 197, 192, 188, 255));
    rectangleRGBA(ScreenSurface, (Sint16)x, (Sint16)MenuBoxY, (Sint16)(x + width), (Sint16)(MenuBoxY + height), 0, 0,
                  0, 255);
    gfxPrimitivesSetFont(Font7x13Bold, ItemGlyphWidth, ItemGlyphHeight);
    for (int row = 0; row < shown; row++) {
        int item = first + row;
        int y = MenuBoxY + MenuBoxPadding + MenuItemHeight * row;
        if (item == MenuSelection) {
            SDL_FillRect(ScreenSurface, MakeRect(&rect, x, y, width, MenuItemHeight), HighlightPixel);
            SetTextColour(255, 255, 255, 255);
        } else {
            SetTextColour(0, 0, 0, 255);
        }
        DrawText(x + MenuBoxPadding, y, "%s", ItemText(column, item));
    }
    if (first > 0)
        DrawScrollMark(x + width / 2, MenuBoxY + 1, 1);
    if (first + shown < count)
        DrawScrollMark(x + width / 2, MenuBoxY + height - ScrollMarkRows, 0);
}

// Moves the highlight within the open column; in Groups and Filters the
// group or filter under it becomes current at once.
void StepItem(int step)
{
    if (MenuColumn == GroupsColumn) {
        if (step < 0)
            PreviousGroup();
        else
            NextGroup();
        MenuSelection = ConfigSettings.CurrentGroup;
    } else if (MenuColumn == FiltersColumn) {
        if (step < 0)
            PreviousFilter();
        else
            NextFilter();
        MenuSelection = CurrentFilterIndex();
    } else {
        MenuSelection += step;
        if (MenuSelection < 0)
            MenuSelection = AdvItemCount - 1;
        if (MenuSelection >= AdvItemCount)
            MenuSelection = 0;
    }
}

void ChangeColumn(int step)
{
    MenuColumn += step;
    if (MenuColumn < GroupsColumn)
        MenuColumn = AdvColumn;
    if (MenuColumn > AdvColumn)
        MenuColumn = GroupsColumn;
    if (MenuColumn == GroupsColumn)
        MenuSelection = ConfigSettings.CurrentGroup;
    else if (MenuColumn == FiltersColumn)
        MenuSelection = CurrentFilterIndex();
    else
        MenuSelection = 0;
}

// Escape typed on a PC closes the menu as START does (nothing on the console).
int CloseOnEscape()
{
    for (int typed = PlatformTakenKey(); typed != 0; typed = PlatformTakenKey())
        if (typed == 27)
            return MenuKeyHandler(8, ButtonState);
    return 0;
}

}

void OpenMenuBar()
{
    MenuBackground = TakeBackground();
    MenuSelection = ConfigSettings.CurrentGroup;
    MenuColumn = GroupsColumn;
    DrawMenuBar();
    int taken = PlatformTakeKeys(TakeEscape);
    RunEventLoop(MenuKeyHandler, CloseOnEscape);
    PlatformTakeKeys(taken);
    DropBackground(MenuBackground);
    // The button that closed the menu must not reach the list below.
    PlatformDelay(100);
    WaitForButtonRelease();
}

void DrawMenuBar()
{
    DrawBackground(MenuBackground);
    SDL_Rect band;
    SDL_FillRect(ScreenSurface, MakeRect(&band, 0, 0, ScreenWidth, BarHeight), BandPixel);
    int x = TitleX;
    for (int title = 0; MenuTitles[title] != NULL; title++)
        DrawMenuTitle(title, x);
    PlatformFlip(ScreenSurface);
}

void DrawMenuTitle(int title, int& x)
{
    int length = (int)strlen(MenuTitles[title]);
    if (title == MenuColumn) {
        DrawDropDown(title, x);
        SDL_Rect cell;
        SDL_FillRect(ScreenSurface, MakeRect(&cell, x, 0, length * 9, BarHeight), HighlightPixel);
    }
    gfxPrimitivesSetFont(Font9x18Bold, 9, 18);
    SetTextColour(255, 255, 0, 255);
    DrawText(x, 0, "%s", MenuTitles[title]);
    x += length * 9 + TitleGap;
}

int MenuKeyHandler(int button, const Uint8* state)
{
    (void)state;
    switch (button) {
    case 0:
        StepItem(-1);
        break;
    case 4:
        StepItem(1);
        break;
    case 2:
        ChangeColumn(-1);
        break;
    case 6:
        ChangeColumn(1);
        break;
    case 12:
    case 13:
        if (MenuColumn != AdvColumn || RunAdvCommand(MenuSelection))
            return 1;
        break;
    case 8:
        return 1;
    default:
        break;
    }
    NormalizeMenuSelection();
    DrawMenuBar();
    return 0;
}

void NormalizeMenuSelection()
{
    int titles = 0;
    while (MenuTitles[titles] != NULL)
        titles++;
    if (MenuColumn >= titles)
        MenuColumn = 0;
    if (MenuColumn < 0)
        MenuColumn = titles - 1;
    if (MenuColumn == GroupsColumn) {
        if (MenuSelection < 0)
            MenuSelection = ConfigSettings.GroupCount - 1;
        if (MenuSelection >= ConfigSettings.GroupCount)
            MenuSelection = 0;
    }
}
