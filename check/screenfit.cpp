/*
 * Measures texts and pictures against the layout of the list screen and menus, and warns of what
 * would be cut, covered or drawn without its transparency. It works in two steps: the Note
 * functions run while the card is read and collect cut filter descriptions and problem previews in
 * two file-wide records, and the WarnAbout functions report from those afterwards. Rows and group
 * names need no notes, being measured straight from the catalogue and the settings. A noted
 * description finds its filter again by line and column, so the place current at the note must be
 * the one stored for that filter.
 */
#include "check/screenfit.h"

#include "check/doubling.h"
#include "check/stages.h"
#include "config/readingplace.h"
#include "config/scanner.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "data/copytext.h"
#include "gfx/fonts.h"
#include "ui/listlayout.h"
#include "ui/menubar.h"

#include <stdio.h>
#include <string.h>

namespace {

const CheckPlace NoPlace = { 0, 0 };

// The characters of a text up to the last one that puts a pixel on the
// screen in `font` (256 glyphs of `glyphBytes`): blanks after it show
// nothing, so nothing visible is cut with them.
int InkLength(const char* text, const unsigned char* font, int glyphBytes)
{
    // Holds the length up to the last inked character, so blanks between words count and trailing
    // ones do not: "A B  " gives 3. An empty or wholly blank text gives 0.
    int ink = 0;
    for (int i = 0; text[i] != '\0'; i++) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and would
        // index before the font.
        const unsigned char* glyph = font + (unsigned char)text[i] * glyphBytes;
        for (int b = 0; b < glyphBytes; b++) {
            if (glyph[b] != 0) {
                ink = i + 1;
                break;
            }
        }
    }
    return ink;
}

// The list's rows in the 9x18 bold face; the header and group line in
// 7x13; the menus' items in 7x13 bold.
int RowInk(const char* text) { return InkLength(text, Font9x18Bold, (int)sizeof Font9x18Bold / 256); }
// The font array holds 256 glyphs, so its size divided by 256 is the bytes of one glyph; this
// needs the array itself, as a pointer would give the wrong size.
int StatusInk(const char* text) { return InkLength(text, Font7x13, (int)sizeof Font7x13 / 256); }
int MenuInk(const char* text) { return InkLength(text, Font7x13Bold, (int)sizeof Font7x13Bold / 256); }

// Enough of a description as written to show what the selector cuts.
const int WrittenSize = 256;

// `place` is the key by which the description is found again; `written` is the text before the
// selector shortened it.
struct CutDescription {
    CheckPlace place;
    char written[WrittenSize];
};

struct CutDescriptionsRecord {
    CutDescription* entries;
    int count;
    int capacity;
} CutDescriptions = { NULL, 0, 0 };

// Both line and column must match, which keeps several filters on one line apart. NULL means that
// no cut was noted there.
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
    // The same index serves the catalogue's entries and `CardPlaces.games`, so the two must stay
    // in step for a warning to land on its game's line.
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* description = GameCatalogue.entries[i].description;
        // Ink is compared rather than length, so a description that overruns by blanks alone is
        // not called cut.
        if (RowInk(description) <= RowCharacters)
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

// Characters of a group name the Groups drop-down shows before the
// screen's right edge: its box is as wide as the longest name, and one
// that would cross the edge is pulled left, but not past the left edge.
int GroupsMenuRoom()
{
    // Measured with strlen, trailing blanks included, because the width of the box is reckoned
    // from the whole names.
    int longest = 0;
    for (int g = 0; g < ConfigSettings.GroupCount; g++) {
        int length = (int)strlen(ConfigSettings.Groups[g].name);
        if (length > longest)
            longest = length;
    }
    int width = longest * MenuItemGlyphWidth + 2 * MenuBoxPadding;
    int x = MenuFirstTitleX;
    // A box that fits keeps its left edge under the first title. One that is too wide is moved to
    // end at MenuBoxRight; if even that starts left of the screen, x becomes 0 and the names run
    // off the right.
    if (x + width > ScreenWidth) {
        x = MenuBoxRight - width;
        if (x < 0)
            x = 0;
    }
    // The left padding comes off before the division, which rounds down, so a character that is
    // only partly on the screen does not count as shown.
    return (ScreenWidth - x - MenuBoxPadding) / MenuItemGlyphWidth;
}

// `shownBefore` is how many groups the menu lists ahead of this one; `menuRoom` is the same for
// all groups, as the box is sized by the longest name.
void WarnAboutGroup(const CheckedGroup& checked, int shownBefore, int menuRoom)
{
    const FilterGroup& group = ConfigSettings.Groups[checked.index];
    if (MenuInk(group.name) > menuRoom)
        Warn(MainFile, checked.place,
             "group name \"%s\" is cut at the right edge of the screen in the Groups menu, which shows \"%.*s\"",
             group.name, menuRoom, group.name);
    if (StatusInk(group.name) > GroupNameRoom)
        Warn(MainFile, checked.place,
             "group name \"%s\" runs into the help line at the bottom of the list: the group line has room for %d "
             "characters of a name",
             group.name, GroupNameRoom);
    // Equality, not "at least", makes this warning come once, at the first group that needs
    // scrolling: with room for 10, that is the eleventh, which has 10 before it.
    if (shownBefore == MenuItemsShown)
        Warn(MainFile, checked.place,
             "%d groups: the Groups menu shows %d at once and scrolls to this one and those after it",
             ConfigSettings.GroupCount, MenuItemsShown);
    if (group.count > MenuItemsShown)
        Warn(MainFile, checked.place, "group \"%s\" has %d filters: the Filters menu shows %d at once and scrolls",
             group.name, group.count, MenuItemsShown);
    // `f` indexes both the places read from the file and the filters kept in the settings;
    // stopping at the smaller count keeps it inside both.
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

// The caller must hold the surface's lock while this reads `pixels`. x and y are not checked
// against the picture's size.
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
    // Partial alpha counts as well as full. The colour key is matched on the raw value, since
    // different palette entries can have the same colour.
    pixel.seeThrough = (picture->format->Amask != 0 && alpha < 255) ||
                       ((picture->flags & SDL_SRCCOLORKEY) != 0 && value == picture->format->colorkey);
    return pixel;
}

// What the console's 5-6-5 screen shows as its key grey, RGB(128,128,128):
// red and blue 128 to 135, green 128 to 131.
int IsKeyGreyOnTheScreen(const PicturePixel& pixel)
{
    // The shifts drop the bits that 5-6-5 does not keep: 135 >> 3 is 16 but 136 >> 3 is 17, and
    // 131 >> 2 is 32 but 132 >> 2 is 33.
    return pixel.red >> 3 == 16 && pixel.green >> 2 == 32 && pixel.blue >> 3 == 16;
}

// The selector keeps neither a picture's alpha nor its own colour key: only
// its grey is seen through, and every other pixel shows its colour.
void CountShownTransparency(SDL_Surface* picture, int& shown, int& black)
{
    // Set before the lock, so that a picture that cannot be locked reports no transparency instead
    // of leaving the caller's fields unset.
    shown = 0;
    black = 0;
    if (SDL_LockSurface(picture) != 0)
        return;
    for (int y = 0; y < picture->h; y++) {
        for (int x = 0; x < picture->w; x++) {
            PicturePixel pixel = PixelAt(picture, x, y);
            // A transparent pixel that lands on the key grey is still seen through on the console,
            // so it is no problem to report.
            if (!pixel.seeThrough || IsKeyGreyOnTheScreen(pixel))
                continue;
            shown++;
            if (pixel.red == 0 && pixel.green == 0 && pixel.blue == 0)
                black++;
        }
    }
    SDL_UnlockSurface(picture);
}

// A preview that covers text or shows its transparency; the others are
// only counted.
struct PreviewProblem {
    char* fileName;
    int width, height;
    int coversHeader, coversRows;
    int shown, black;
};

// `entries` has the pictures with a problem, while `checked` counts all that were noted and is the
// total in both summaries.
struct PreviewProblemsRecord {
    PreviewProblem* entries;
    int count;
    int capacity;
    int checked;
} PreviewProblems = { NULL, 0, 0, 0 };

// The three tests are independent, so one preview can give up to three warnings.
void ListPreviewProblem(const PreviewProblem& problem)
{
    const char* name = problem.fileName;
    if (problem.coversHeader)
        Warn(name, NoPlace, "%dx%d: the preview covers the header; one up to %d pixels high stays below it",
             problem.width, problem.height, PreviewFittingHeight);
    if (problem.coversRows)
        Warn(name, NoPlace,
             "%dx%d: the preview covers the rows' text from its first character; one up to %d pixels wide leaves it",
             problem.width, problem.height, PreviewFittingWidth);
    if (problem.shown > 0)
        Warn(name, NoPlace,
             "%d transparent pixel%s will show %s: the selector draws a picture without its transparency, and "
             "only RGB(128,128,128) is seen through",
             problem.shown, problem.shown == 1 ? "" : "s",
             problem.black == problem.shown ? "black"
             : problem.shown == 1           ? "in its own colour"
                                            : "in their own colours");
}

}

void NoteFilterDescriptionRead(const char* kept)
{
    const ReadingPlaceRecord& place = ReadingPlace;
    if (place.text == NULL || place.tokenEnd <= place.tokenStart)
        return;
    // The token read again from a copy, so the reading place stays put.
    char token[WrittenSize];
    // The token's length in the file bounds the copy, because the text goes on after it; snprintf
    // shortens a token that is longer than the buffer.
    int length = place.tokenEnd - place.tokenStart;
    snprintf(token, sizeof token, "%.*s", length, place.text + place.tokenStart);
    char written[WrittenSize];
    int position = 0;
    ReadToken(token, position, written, sizeof written);
    // Losing trailing blanks is no cut: "Arcade  " has ink 6 and passes if "Arcade" was kept.
    // "Arcade games" has ink 12 and is noted if just "Arcade gam", 10 characters, was kept.
    if (StatusInk(written) <= (int)strlen(kept))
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
    int menuRoom = GroupsMenuRoom();
    for (int i = 0; i < CardPlaces.groupCount; i++) {
        const CheckedGroup& checked = CardPlaces.groups[i];
        // Groups skipped here do not raise `shown`, so it stays the position in the menu rather
        // than in the file. The last test keeps the index inside the settings' groups.
        if (!checked.enabled || checked.cut || checked.index >= ConfigSettings.GroupCount)
            continue;
        WarnAboutGroup(checked, shown, menuRoom);
        shown++;
    }
}

void NotePreviewFit(const char* fileName, SDL_Surface* picture)
{
    PreviewProblems.checked++;
    PreviewProblem problem;
    problem.width = picture->w;
    problem.height = picture->h;
    problem.coversHeader = PreviewCoversHeader(picture->h);
    problem.coversRows = PreviewCoversRows(picture->w, picture->h);
    CountShownTransparency(picture, problem.shown, problem.black);
    // `fileName` is still unset at this point; the copy is made just for a picture that goes on
    // the list.
    if (!problem.coversHeader && !problem.coversRows && problem.shown == 0)
        return;
    problem.fileName = CopyText(fileName);
    if (problem.fileName == NULL)
        return;
    MakeRoomDoubling(PreviewProblems.entries, PreviewProblems.count, PreviewProblems.capacity);
    PreviewProblems.entries[PreviewProblems.count++] = problem;
}

void WarnAboutPreviewsFit(int verbose)
{
    int tooBig = 0, seeThrough = 0;
    for (int i = 0; i < PreviewProblems.count; i++) {
        const PreviewProblem& problem = PreviewProblems.entries[i];
        // The condition adds 0 or 1, so a preview that covers both header and rows counts once
        // here, though it may count again under transparency.
        tooBig += problem.coversHeader || problem.coversRows;
        seeThrough += problem.shown > 0;
    }
    const char* more = verbose ? "" : " (--verbose lists them)";
    const int checked = PreviewProblems.checked;
    if (tooBig > 0)
        Warn("images/", NoPlace,
             "%d of %d previews cover the header or the rows' text: one up to %dx%d pixels leaves both; "
             "tools/fit-previews makes previews that fit%s",
             tooBig, checked, PreviewFittingWidth, PreviewFittingHeight, more);
    if (seeThrough > 0)
        Warn("images/", NoPlace,
             "%d of %d previews have transparent pixels that will show: the selector draws a picture without its "
             "transparency; tools/fit-previews makes previews without it%s",
             seeThrough, checked, more);
    // The totals above are given in either mode; the list of single previews follows them when
    // asked for.
    if (!verbose)
        return;
    for (int i = 0; i < PreviewProblems.count; i++)
        ListPreviewProblem(PreviewProblems.entries[i]);
}
