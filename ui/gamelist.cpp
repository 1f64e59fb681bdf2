/*
 * Draws the game list and turns button presses into cursor moves, filter steps and launches. The
 * event loop calls the key handler for a press or repeat, and the handler redraws afterwards; with
 * no button held it calls the idle handler, which loads the preview once the configured wait has
 * passed. Drawing also feeds the rest: the row pass stores the highlighted catalogue index in the
 * filter, and launching, preview loading and the failure check read it there, so a redraw has to
 * follow a cursor or filter change before they run.
 */
#include "ui/gamelist.h"

#include "app/launch.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/fonts.h"
#include "gfx/picture.h"
#include "gfx/picturefile.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "report/report.h"
#include "ui/eventloop.h"
#include "ui/keyboard.h"
#include "ui/listlayout.h"
#include "ui/menubar.h"
#include "ui/overlay.h"
#include "ui/skin.h"

#include <SDL_gfxPrimitives.h>
#include <stdio.h>

SDL_Surface* SkinImage = NULL;
SDL_Surface* PreviewImage = NULL;
int SelectedGameIDImage = -1;
Uint32 LastKeyTime = 0;
int FailedPreviewEntry = -1;

namespace {

void DrawStatusLines(const Filter* filter)
{
    gfxPrimitivesSetFont(Font7x13, StatusGlyphWidth, StatusGlyphHeight);
    SetTextColour(183, 219, 255, 255);
    if (IsQuickFilterActive() && filter != NULL) {
        DrawText(HeaderX, HeaderY, "Quick Filter Enabled : %s", filter->description);
    } else {
        const FilterGroup* group = GetCurrentGroup();
        DrawText(HeaderX, HeaderY, "%s%s", FilterHeaderLead, filter != NULL ? filter->description : "(none)");
        DrawText(GroupLineX, GroupLineY, "%s%s", GroupLineLead, group != NULL ? group->name : "(none)");
    }
    DrawText(HelpLineX, GroupLineY, "B=Run  Start=Menu");
}

// The eleven rows around the cursor; records the highlighted game.
void DrawRows(Filter* filter)
{
    // Away from the ends of the list the cursor sits in the sixth row. With 30 matches and the
    // cursor at 28, first goes from 23 back to 19, so rows 19 to 29 are drawn. With 3 matches it
    // becomes -8, and the loop's bound of row 2 still takes in all three.
    int first = filter->cursor > 5 ? filter->cursor - 5 : 0;
    if (filter->matchCount - RowCount < first)
        first = filter->matchCount - RowCount;

    gfxPrimitivesSetFont(Font9x18Bold, RowGlyphWidth, RowGlyphHeight);
    // Cleared first, so that a list with no matches leaves nothing to launch or preview.
    filter->selectedEntry = -1;
    int y = FirstRowY;
    int row = 0;
    for (int j = 0; j < filter->scannedCount && row <= first + RowCount - 1; j++) {
        const GameEntry& game = GameCatalogue.entries[j];
        if (!game.visible)
            continue;
        if (row >= first) {
            if (game.favorite)
                SetTextColour(224, 238, 224, 255);
            else
                SetTextColour(151, 203, 255, 255);
            DrawText(RowX, y, "%s", game.description);
            if (row == filter->cursor) {
                filter->selectedEntry = j;
                DrawText(27, y, "-");
                DrawText(30, y, ">");
            }
            y += RowStep;
        }
        // Counts visible games, drawn or not, so that row can be compared with the cursor while j
        // stays a catalogue index.
        row++;
    }
}

void DrawPreview()
{
    SDL_Rect place;
    MakeRect(&place, PreviewRight - PreviewImage->w, PreviewBottom - PreviewImage->h, PreviewImage->w, PreviewImage->h);
    SDL_Rect frame;
    MakeRect(&frame, place.x - PreviewFrame, place.y - PreviewFrame, place.w + 2 * PreviewFrame,
             place.h + 2 * PreviewFrame);
    SDL_FillRect(ScreenSurface, &frame, 255);
    SDL_BlitSurface(PreviewImage, NULL, ScreenSurface, &place);
}

// After a failed launch SDL was started anew: the pictures are converted to
// the new screen, and the loop goes back to reading the buttons itself.
void AdoptNewVideo()
{
    SkinImage = ToScreenPicture(SkinImage);
    PreviewImage = ToScreenPicture(PreviewImage);
    // Without the picture its index must go too, or LoadPreviewImage would take the preview as
    // already loaded.
    if (PreviewImage == NULL)
        SelectedGameIDImage = -1;
    SDL_JoystickEventState(SDL_IGNORE);
}

void LaunchHighlightedGame()
{
    Filter* filter = CurrentFilter();
    // Nothing highlighted, nothing to run.
    if (filter != NULL && filter->selectedEntry < 0)
        return;
    LaunchGame();
    AdoptNewVideo();
}

// L and R step filters, or groups with SELECT held; together they leave.
void StepWithShoulder(const Uint8* state, int other, void (*stepGroup)(), void (*stepFilter)())
{
    if (IsQuickFilterActive())
        return;
    // The step can highlight another game, and the old picture would be drawn with it.
    DropPreviewImage();
    if (state[other])
        RunOnExit();
    else if (state[9])
        stepGroup();
    else
        stepFilter();
}

}

void RunGameSelector()
{
    SkinImage = LoadSkinImage();
    DrawGameList();
    // Both handlers return 0 on every path, so their results never end this loop.
    RunEventLoop(GameListKeyHandler, GameListIdle);
}

void DrawGameList()
{
    Filter* filter = CurrentFilter();
    ClearScreen();
    DrawBackground(SkinImage);
    DrawStatusLines(filter);
    if (filter != NULL)
        DrawRows(filter);
    if (PreviewImage != NULL)
        DrawPreview();
    PlatformFlip(ScreenSurface);
}

int GameListKeyHandler(int button, const Uint8* state)
{
    LastKeyTime = PlatformTicks();
    const Filter* before = CurrentFilter();
    // Taken before the switch because the redraw below overwrites selectedEntry. The comparison is
    // by catalogue index, so a new filter that highlights the same game keeps its failed mark.
    const int highlighted = before != NULL ? before->selectedEntry : -1;
    switch (button) {
    case 0:
        DropPreviewImage();
        CursorUp();
        break;
    case 4:
        DropPreviewImage();
        CursorDown();
        break;
    case 2:
        DropPreviewImage();
        for (int i = 0; i < 10; i++)
            CursorUp();
        break;
    case 6:
        DropPreviewImage();
        for (int i = 0; i < 10; i++)
            CursorDown();
        break;
    case 10:
        StepWithShoulder(state, 11, NextGroup, NextFilter);
        break;
    case 11:
        StepWithShoulder(state, 10, PreviousGroup, PreviousFilter);
        break;
    case 8:
        OpenMenuBar();
        break;
    case 12:
    case 13:
        LaunchHighlightedGame();
        break;
    case 15:
        if (IsQuickFilterActive())
            SetQuickFilter("", 0);
        else
            OpenQuickFilterKeyboard();
        break;
    default:
        break;
    }
    DrawGameList();
    const Filter* after = CurrentFilter();
    if ((after != NULL ? after->selectedEntry : -1) != highlighted)
        FailedPreviewEntry = -1;
    return 0;
}

int GameListIdle()
{
    // Unsigned: a negative setting never elapses.
    if ((Uint32)(PlatformTicks() - LastKeyTime) > (Uint32)ConfigSettings.UpdateImageFreq) {
        LoadPreviewImage();
        DrawGameList();
        // Starts the wait again, so the list is redrawn once per interval and not on each pass.
        LastKeyTime = PlatformTicks();
    }
    return 0;
}

void LoadPreviewImage()
{
    const Filter* filter = CurrentFilter();
    if (filter == NULL || filter->selectedEntry < 0 || filter->selectedEntry >= filter->scannedCount) {
        DropPreviewImage();
        return;
    }
    if (filter->selectedEntry == SelectedGameIDImage || filter->selectedEntry == FailedPreviewEntry)
        return;
    DropPreviewImage();
    char path[256];
    // Folder and extension take 13 characters, so a short name of up to 242 fits with its closing
    // NUL; at 243 snprintf returns 256 and no load is tried.
    int length = snprintf(path, sizeof path, "%s%s.png", "./images/", GameCatalogue.entries[filter->selectedEntry].shortName);
    // A name too long for the path has no picture.
    if (length < 0 || length >= (int)sizeof path)
        return;
    LogLine("Loading image %s", path);
    int absent = 0;
    PreviewImage = LoadScreenPicture(path, absent);
    if (PreviewImage == NULL) {
        // A missing file is not marked as failed, so it is looked for again at the next interval.
        if (!absent) {
            LogLine("Preview not shown: %s", SDL_GetError());
            FailedPreviewEntry = filter->selectedEntry;
        }
        return;
    }
    LogLine("SelectedGameIDImage = %d", SelectedGameIDImage);
    SelectedGameIDImage = filter->selectedEntry;
    LogLine("SelectedGameIDImage = %d", SelectedGameIDImage);
}

// Can be called with no picture loaded. The pointer is cleared after the free because DrawGameList
// takes a non-null one as a picture to draw.
void DropPreviewImage()
{
    SelectedGameIDImage = -1;
    if (PreviewImage != NULL)
        SDL_FreeSurface(PreviewImage);
    PreviewImage = NULL;
}
