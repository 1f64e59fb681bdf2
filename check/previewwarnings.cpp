// A 32-bit build reads a folder of a 64-bit file system (a PC's disk, or
// the tests under qemu) only with 64-bit offsets: readdir fails otherwise.
#define _FILE_OFFSET_BITS 64

#include "check/previewwarnings.h"

#include "check/doubling.h"
#include "check/gamenames.h"
#include "check/output.h"
#include "check/stages.h"
#include "data/catalogue.h"
#include "data/copytext.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Zeros stand for an unknown line and column: these warnings are about a whole picture or folder.
const CheckPlace NoPlace = { 0, 0 };
const char ImagesFolder[] = "images/";
const char PreviewEnding[] = ".png";

// Kept for a picture with at least one such pixel; `fileName` is a copy made with CopyText, so the
// caller's string need not outlive the call.
struct KeyedPreview {
    char* fileName;
    long pixels;
};

struct KeyedPreviewsRecord {
    KeyedPreview* entries;
    int count;
    int capacity;
    // Counts the pictures without such pixels too, as it is the total in the summary's "%d of %d".
    int checked;
} KeyedPreviews = { NULL, 0, 0, 0 };

// The console's screen: 16 bits, 5-6-5, as every picture is converted to
// before it is drawn, with the key grey mapped into it.
SDL_Surface* ScreenLike()
{
    // Made at the first call and kept; callers read its format alone, so one pixel is enough.
    // After a failure it stays NULL and the next call tries again.
    static SDL_Surface* screen = NULL;
    if (screen == NULL)
        screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    return screen;
}

// Whether the picture itself has the pixel at `at` transparent: the
// selector drops that, and the transparency warnings say so.
int MeantToSeeThrough(SDL_Surface* picture, const Uint8* at)
{
    Uint32 value = 0;
    switch (picture->format->BytesPerPixel) {
    case 1: value = *at; break;
    case 2: value = *(const Uint16*)at; break;
    case 3:
        value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? at[0] | at[1] << 8 | at[2] << 16 : at[2] | at[1] << 8 | at[0] << 16;
        break;
    default: value = *(const Uint32*)at; break;
    }
    // The raw value is compared, not the colour: two palette entries may share a colour while just
    // one of them is the key.
    if ((picture->flags & SDL_SRCCOLORKEY) != 0 && value == picture->format->colorkey)
        return 1;
    if (picture->format->Amask == 0)
        return 0;
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, picture->format, &r, &g, &b, &a);
    return a < 255;
}

// Pixels that the conversion to the screen's format turns into the key.
long CountKeyedPixels(SDL_Surface* picture)
{
    SDL_Surface* screen = ScreenLike();
    if (screen == NULL)
        return 0;
    SDL_Surface* converted = SDL_ConvertSurface(picture, screen->format, SDL_SWSURFACE);
    if (converted == NULL)
        return 0;
    // In 5-6-5 this is 16 << 11 | 32 << 5 | 16 = 0x8410. Taking it from the same format as the
    // converted picture makes the two comparable as plain numbers.
    Uint16 key = (Uint16)SDL_MapRGB(screen->format, 128, 128, 128);
    long keyed = 0;
    if (SDL_LockSurface(converted) == 0 && SDL_LockSurface(picture) == 0) {
        for (int y = 0; y < converted->h; y++) {
            // Rows are stepped in bytes by `pitch`, which may be larger than the width times the
            // pixel size.
            const Uint16* row = (const Uint16*)((const Uint8*)converted->pixels + y * converted->pitch);
            const Uint8* original = (const Uint8*)picture->pixels + y * picture->pitch;
            for (int x = 0; x < converted->w; x++) {
                // The converted pixel tells what the screen shows, but its format has no alpha;
                // whether it was meant to be transparent has to be read from the original at the
                // same x and y.
                if (row[x] == key && !MeantToSeeThrough(picture, original + x * picture->format->BytesPerPixel))
                    keyed++;
            }
        }
        SDL_UnlockSurface(picture);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return keyed;
}

const char* More(int verbose) { return verbose ? "" : " (--verbose lists them)"; }

void WarnAboutKeyedPixels(int verbose)
{
    if (KeyedPreviews.count == 0)
        return;
    Warn(ImagesFolder, NoPlace,
         "%d of %d previews have pixels that the console's screen shows as its see-through grey, RGB(128,128,128) "
         "(red and blue 128 to 135, green 128 to 131): the frame behind the preview shows through them; "
         "tools/fit-previews gives such pixels the next green up%s",
         KeyedPreviews.count, KeyedPreviews.checked, More(verbose));
    if (!verbose)
        return;
    for (int i = 0; i < KeyedPreviews.count; i++) {
        const KeyedPreview& preview = KeyedPreviews.entries[i];
        Warn(preview.fileName, NoPlace, "%ld pixel%s in the see-through range: the frame shows through %s",
             preview.pixels, preview.pixels == 1 ? "" : "s", preview.pixels == 1 ? "it" : "them");
    }
}

int CompareNames(const void* left, const void* right)
{
    // qsort hands over pointers to the elements, which are themselves `char*`, hence the extra
    // dereference.
    return strcmp(*static_cast<char* const*>(left), *static_cast<char* const*>(right));
}

// The short name a picture's file name gives, ignoring the ending's case
// as the console's card does; 0 when it does not end in ".png".
int PreviewStem(const char* fileName, char* stem, size_t size)
{
    size_t length = strlen(fileName), ending = sizeof PreviewEnding - 1;
    // A bare ".png" is refused, so a stem is never empty, and so is one that leaves no room for
    // the closing zero. "game.PNG" has 8 characters, 4 of them the ending, and gives "game".
    if (length <= ending || strcasecmp(fileName + length - ending, PreviewEnding) != 0 || length - ending >= size)
        return 0;
    memcpy(stem, fileName, length - ending);
    stem[length - ending] = '\0';
    return 1;
}

// Collects the names first and warns after the folder is closed, as the summary needs both totals.
// A folder that cannot be opened gives no warning here.
void WarnAboutPreviewsOfNoGame(int verbose)
{
    DIR* folder = opendir(ImagesFolder);
    if (folder == NULL)
        return;
    char** unused = NULL;
    int count = 0, capacity = 0, previews = 0;
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
        char stem[256];
        if (!PreviewStem(entry->d_name, stem, sizeof stem))
            continue;
        previews++;
        if (GameNamed(stem) >= 0)
            continue;
        // The entry's name may be overwritten by the next readdir, so it is copied to last until
        // the listing.
        char* copy = CopyText(entry->d_name);
        if (copy == NULL)
            continue;
        MakeRoomDoubling(unused, count, capacity);
        unused[count++] = copy;
    }
    closedir(folder);
    if (count == 0)
        return;
    Warn(ImagesFolder, NoPlace, "%d of %d previews name no game of the catalogue: the selector never shows them%s",
         count, previews, More(verbose));
    // readdir promises no order; sorting by name makes the listing the same from run to run.
    qsort(unused, count, sizeof unused[0], CompareNames);
    for (int i = 0; i < count; i++) {
        if (verbose) {
            char path[300];
            snprintf(path, sizeof path, "%s%s", ImagesFolder, unused[i]);
            Warn(path, NoPlace, "names no game of the catalogue");
        }
        // Outside the verbose branch, because the copies have to be released in both modes.
        free(unused[i]);
    }
    delete[] unused;
}

}

void NotePreviewSeeThroughPixels(const char* fileName, SDL_Surface* picture)
{
    KeyedPreviews.checked++;
    long pixels = CountKeyedPixels(picture);
    if (pixels == 0)
        return;
    // The picture is already in `checked` here; if the copy fails it is left out of the list but
    // still counts in the total.
    char* copy = CopyText(fileName);
    if (copy == NULL)
        return;
    MakeRoomDoubling(KeyedPreviews.entries, KeyedPreviews.count, KeyedPreviews.capacity);
    KeyedPreview& preview = KeyedPreviews.entries[KeyedPreviews.count++];
    preview.fileName = copy;
    preview.pixels = pixels;
}

void WarnAboutPreviewPixelsAndNames(int verbose)
{
    WarnAboutKeyedPixels(verbose);
    // Without a catalogue to look names up in, pictures would be reported as naming no game merely
    // because it was not read.
    if (CardPlaces.catalogueRead)
        WarnAboutPreviewsOfNoGame(verbose);
}
