#include "check/screenfit.h"

#include "check/doubling.h"
#include "check/stages.h"
#include "config/readingplace.h"
#include "config/scanner.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "ui/listlayout.h"
#include "ui/menubar.h"

#include <stdio.h>
#include <string.h>

namespace {

const CheckPlace NoPlace = { 0, 0 };

// Enough of a description as written to show what the selector cuts.
const int WrittenSize = 256;

struct CutDescription {
    CheckPlace place;
    char written[WrittenSize];
};

struct CutDescriptionsRecord {
    CutDescription* entries;
    int count;
    int capacity;
} CutDescriptions = { NULL, 0, 0 };

const CutDescription* CutDescriptionAt(CheckPlace place)
{
    for (int i = 0; i < CutDescriptions.count; i++) {
        const CutDescription& cut = CutDescriptions.entries[i];
        if (cut.place.line == place.line && cut.place.column == place.column)
            return &cut;
    }
    return NULL;
}

void WarnAboutRows(int verbose)
{
    int cut = 0;
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* description = GameCatalogue.entries[i].description;
        if ((int)strlen(description) <= RowCharacters)
            continue;
        cut++;
        if (verbose)
            Warn(DriversFile, CardPlaces.games[i], "the row shows \"%.*s\" of the description \"%s\"", RowCharacters,
                 description, description);
    }
    if (cut > 0)
        Warn(DriversFile, NoPlace,
             "%d of %d game descriptions are cut at the screen's right edge: a row shows %d characters%s", cut,
             GameCatalogue.count, RowCharacters, verbose ? "" : " (--verbose lists them)");
}

void WarnAboutGroup(const CheckedGroup& checked, int shownBefore)
{
    const FilterGroup& group = ConfigSettings.Groups[checked.index];
    if ((int)strlen(group.name) > GroupNameRoom)
        Warn(MainFile, checked.place,
             "group name \"%s\" runs into the help line at the bottom of the list: the group line has room for %d "
             "characters of a name",
             group.name, GroupNameRoom);
    if (shownBefore == MenuItemsShown)
        Warn(MainFile, checked.place,
             "%d groups: the Groups menu shows %d at once and scrolls to this one and those after it",
             ConfigSettings.GroupCount, MenuItemsShown);
    if (group.count > MenuItemsShown)
        Warn(MainFile, checked.place, "group \"%s\" has %d filters: the Filters menu shows %d at once and scrolls",
             group.name, group.count, MenuItemsShown);
    for (int f = 0; f < checked.filterCount && f < group.count; f++) {
        const CutDescription* cut = CutDescriptionAt(checked.filters[f]);
        if (cut != NULL)
            Warn(MainFile, cut->place, "filter description \"%s\" is cut in the header, which shows \"%s%.*s\"",
                 cut->written, FilterHeaderLead, HeaderDescriptionRoom, group.filters[f].description);
    }
}

// How a pixel of the picture reads: its colour and whether it was meant
// to be seen through, wholly or in part.
struct PicturePixel {
    Uint8 red, green, blue;
    int seeThrough;
};

PicturePixel PixelAt(SDL_Surface* picture, int x, int y)
{
    const Uint8* at = (const Uint8*)picture->pixels + y * picture->pitch + x * picture->format->BytesPerPixel;
    Uint32 value = 0;
    switch (picture->format->BytesPerPixel) {
    case 1:
        value = *at;
        break;
    case 2:
        value = *(const Uint16*)at;
        break;
    case 3:
        value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? at[0] | at[1] << 8 | at[2] << 16 : at[2] | at[1] << 8 | at[0] << 16;
        break;
    default:
        value = *(const Uint32*)at;
        break;
    }
    PicturePixel pixel;
    Uint8 alpha = 255;
    SDL_GetRGBA(value, picture->format, &pixel.red, &pixel.green, &pixel.blue, &alpha);
    pixel.seeThrough = (picture->format->Amask != 0 && alpha < 255) ||
                       ((picture->flags & SDL_SRCCOLORKEY) != 0 && value == picture->format->colorkey);
    return pixel;
}

// The selector keeps neither a picture's alpha nor its own colour key: only
// its grey is seen through, and every other pixel shows its colour.
void WarnAboutTransparency(const char* fileName, SDL_Surface* picture)
{
    int shown = 0, black = 0;
    if (SDL_LockSurface(picture) != 0)
        return;
    for (int y = 0; y < picture->h; y++) {
        for (int x = 0; x < picture->w; x++) {
            PicturePixel pixel = PixelAt(picture, x, y);
            if (!pixel.seeThrough || (pixel.red == 128 && pixel.green == 128 && pixel.blue == 128))
                continue;
            shown++;
            if (pixel.red == 0 && pixel.green == 0 && pixel.blue == 0)
                black++;
        }
    }
    SDL_UnlockSurface(picture);
    if (shown > 0)
        Warn(fileName, NoPlace,
             "%d transparent pixel%s will show %s: the selector draws a picture without its transparency, and "
             "only RGB(128,128,128) is seen through",
             shown, shown == 1 ? "" : "s", black == shown ? "black" : shown == 1 ? "in its own colour" : "in their own colours");
}

}

void NoteFilterDescriptionRead(const char* kept)
{
    const ReadingPlaceRecord& place = ReadingPlace;
    if (place.text == NULL || place.tokenEnd <= place.tokenStart)
        return;
    // The token read again from a copy, so the reading place stays put.
    char token[WrittenSize];
    int length = place.tokenEnd - place.tokenStart;
    snprintf(token, sizeof token, "%.*s", length, place.text + place.tokenStart);
    char written[WrittenSize];
    int position = 0;
    ReadToken(token, position, written, sizeof written);
    if (strlen(written) <= strlen(kept))
        return;
    MakeRoomDoubling(CutDescriptions.entries, CutDescriptions.count, CutDescriptions.capacity);
    CutDescription& cut = CutDescriptions.entries[CutDescriptions.count++];
    cut.place = CurrentPlace();
    snprintf(cut.written, sizeof cut.written, "%s", written);
}

void WarnAboutScreenFit(int verbose)
{
    if (CardPlaces.catalogueRead)
        WarnAboutRows(verbose);
    int shown = 0;
    for (int i = 0; i < CardPlaces.groupCount; i++) {
        const CheckedGroup& checked = CardPlaces.groups[i];
        if (!checked.enabled || checked.cut || checked.index >= ConfigSettings.GroupCount)
            continue;
        WarnAboutGroup(checked, shown);
        shown++;
    }
}

void WarnAboutPreviewFit(const char* fileName, SDL_Surface* picture)
{
    int frameLeft = PreviewRight - picture->w - PreviewFrame;
    int frameTop = PreviewBottom - picture->h - PreviewFrame;
    int headerBottom = HeaderY + StatusGlyphHeight;
    int rowsStart = RowX + RowGlyphWidth;
    if (frameTop < headerBottom)
        Warn(fileName, NoPlace, "%dx%d: the preview covers the header; one up to %d pixels high stays below it",
             picture->w, picture->h, PreviewBottom - PreviewFrame - headerBottom);
    if (frameLeft < rowsStart && frameTop < RowsBottom)
        Warn(fileName, NoPlace,
             "%dx%d: the preview covers the rows' text from its first character; one up to %d pixels wide leaves "
             "it",
             picture->w, picture->h, PreviewRight - PreviewFrame - rowsStart);
    WarnAboutTransparency(fileName, picture);
}
