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

const int TitleX = 10;
const int TitleGap = 18;
const int BarHeight = 20;
const int BoxY = 21;
const int BoxPadding = 5;
const int ItemHeight = 13;
// The Adv box is moved left so that it ends here when it would not fit.
const int AdvBoxRight = 315;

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
    int width = longest * 7 + 2 * BoxPadding;
    int height = count * ItemHeight + 2 * BoxPadding;
    if (column == AdvColumn && x + width > 320)
        x = AdvBoxRight - width;

    SDL_Rect rect;
    SDL_FillRect(ScreenSurface, MakeRect(&rect, x, BoxY, width, height),
                 SDL_MapRGBA(ScreenSurface->format, 197, 192, 188, 255));
    rectangleRGBA(ScreenSurface, (Sint16)x, (Sint16)BoxY, (Sint16)(x + width), (Sint16)(BoxY + height), 0, 0, 0, 255);
    gfxPrimitivesSetFont(Font7x13Bold, 7, 13);
    for (int item = 0; item < count; item++) {
        int y = BoxY + BoxPadding + ItemHeight * item;
        if (item == MenuSelection) {
            SDL_FillRect(ScreenSurface, MakeRect(&rect, x, y, width, ItemHeight), HighlightPixel);
            SetTextColour(255, 255, 255, 255);
        } else {
            SetTextColour(0, 0, 0, 255);
        }
        DrawText(x + BoxPadding, y, "%s", ItemText(column, item));
    }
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

}

void OpenMenuBar()
{
    MenuBackground = TakeBackground();
    MenuSelection = ConfigSettings.CurrentGroup;
    MenuColumn = GroupsColumn;
    DrawMenuBar();
    RunEventLoop(MenuKeyHandler, NothingWhileIdle);
    DropBackground(MenuBackground);
    // The button that closed the menu must not reach the list below.
    PlatformDelay(100);
    WaitForButtonRelease();
}

void DrawMenuBar()
{
    DrawBackground(MenuBackground);
    SDL_Rect band;
    SDL_FillRect(ScreenSurface, MakeRect(&band, 0, 0, 320, BarHeight), BandPixel);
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
