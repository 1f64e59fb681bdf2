#include "platform/desktop_window.h"

#include "gfx/fonts.h"
#include "platform/desktop_keys.h"
#include "platform/desktop_screenshot.h"
#include "platform/desktop_windowsize.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

DesktopViewRecord DesktopView = { 0, 0 };

namespace {

// What a window manager's frame and a desktop's panel take around a window.
const int FrameWidth = 40;
const int FrameHeight = 100;

SDL_Surface* Console = NULL;
SDL_Surface* Window = NULL;
int DesktopWidth = 0;
int DesktopHeight = 0;
int ShownScale = 1;
int ShownLeft = 0;
int ShownTop = 0;
// Whether the window shows the frame last sent (not after a new mode).
int WindowShowsLast = 0;
// The window's size the user chose by resizing it (kept from an earlier
// run, or since this one started); 0 while the scale gives the size.
int ChosenWidth = 0;
int ChosenHeight = 0;
int KeptSizeRead = 0;
// A resize the window manager made, to be followed at the next reading.
int ResizeWidth = 0;
int ResizeHeight = 0;

// The largest whole factor at which width x height fits the room, 1 at least.
int FittingScale(int width, int height, int roomWidth, int roomHeight)
{
    int scale = LargestScale;
    while (scale > 1 && (width * scale > roomWidth || height * scale > roomHeight))
        scale--;
    return scale;
}

void NameWindow()
{
    char folder[4096];
    if (getcwd(folder, sizeof folder) == NULL)
        snprintf(folder, sizeof folder, "%s", "?");
    char title[4200];
    snprintf(title, sizeof title, "gamesifter - %s", folder);
    SDL_WM_SetCaption(title, "gamesifter");
}

// Sets the window's or the display's mode for a console screen of
// width x height; returns the window surface, or null.
SDL_Surface* SetMode(int width, int height, int bitsPerPixel, int fullScreen)
{
    if (fullScreen && DesktopWidth > 0 && DesktopHeight > 0) {
        SDL_Surface* whole = SDL_SetVideoMode(DesktopWidth, DesktopHeight, bitsPerPixel, SDL_SWSURFACE | SDL_FULLSCREEN);
        if (whole != NULL) {
            ShownScale = FittingScale(width, height, DesktopWidth, DesktopHeight);
            ShownLeft = (DesktopWidth - width * ShownScale) / 2;
            ShownTop = (DesktopHeight - height * ShownScale) / 2;
            return whole;
        }
        fprintf(stderr, "gamesifter: no full screen (%s), a window instead\n", SDL_GetError());
        DesktopView.fullScreen = 0;
    }
    int windowWidth = ChosenWidth;
    int windowHeight = ChosenHeight;
    if (DesktopView.scale > 0 || windowWidth <= 0) {
        int scale = DesktopView.scale;
        // With the desktop's size unknown, twice the console's is a fair guess.
        if (scale <= 0)
            scale = DesktopWidth > 0 && DesktopHeight > 0
                ? FittingScale(width, height, DesktopWidth - FrameWidth, DesktopHeight - FrameHeight)
                : 2;
        windowWidth = width * scale;
        windowHeight = height * scale;
    }
    // Any size the user gives the window: the picture as large as fits,
    // centred on black.
    ShownScale = FittingScale(width, height, windowWidth, windowHeight);
    ShownLeft = (windowWidth - width * ShownScale) / 2;
    ShownTop = (windowHeight - height * ShownScale) / 2;
    return SDL_SetVideoMode(windowWidth, windowHeight, bitsPerPixel, SDL_SWSURFACE | SDL_RESIZABLE);
}

int WindowIsOurs() { return Console != NULL && Window != NULL && SDL_GetVideoSurface() == Window; }

// The last frame the program flipped, and the frame the window shows: the
// window is sent a frame at most every FramePace ms, always the last one.
const Uint32 FramePace = 17;
Uint8* Flipped = NULL;
Uint8* Shown = NULL;
size_t FrameSize = 0;
int ShownIsAFrame = 0;
int FramePending = 0;
Uint32 LastSentTime = 0;

// A short line shown over the footer for a while, drawn into the window
// only: the console's screen and the frames the program flips stay as they
// are. NoticeRows holds the band at the bottom rows of a frame.
const Uint32 NoticeTime = 2000;
const int NoticeBand = 16;
int NoticeShown = 0;
// Whether the window's band shows the notice now.
int NoticeInWindow = 0;
Uint32 NoticeSince = 0;
Uint8* NoticeRows = NULL;

// Both frames of the console's size; false when there is no memory for them.
int MakeFrames()
{
    size_t size = (size_t)Console->pitch * Console->h;
    if (size == FrameSize && Flipped != NULL && Shown != NULL)
        return 1;
    free(Flipped);
    free(Shown);
    free(NoticeRows);
    NoticeRows = NULL;
    NoticeShown = 0;
    NoticeInWindow = 0;
    Flipped = (Uint8*)malloc(size);
    Shown = (Uint8*)malloc(size);
    FrameSize = Flipped != NULL && Shown != NULL ? size : 0;
    WindowShowsLast = 0;
    ShownIsAFrame = 0;
    FramePending = 0;
    return FrameSize != 0;
}

// A surface over `frame`, laid out as the console surface; null without memory.
SDL_Surface* FrameSurface(const Uint8* frame)
{
    const SDL_PixelFormat* f = Console->format;
    return SDL_CreateRGBSurfaceFrom((void*)frame, Console->w, Console->h, f->BitsPerPixel, Console->pitch, f->Rmask,
                                    f->Gmask, f->Bmask, f->Amask);
}

// Rows `first` to `last` of `frame`, each console pixel a square of
// ShownScale x ShownScale.
void ScaleIntoWindow(const Uint8* frame, int first, int last)
{
    if (Window->format->BytesPerPixel != 2 || Console->format->BytesPerPixel != 2) {
        SDL_Surface* from = FrameSurface(frame);
        if (from == NULL)
            return;
        SDL_Rect rows = { 0, (Sint16)first, (Uint16)Console->w, (Uint16)(last - first + 1) };
        SDL_Rect at = { (Sint16)ShownLeft, (Sint16)(ShownTop + first), 0, 0 };
        SDL_BlitSurface(from, &rows, Window, &at);
        SDL_FreeSurface(from);
        return;
    }
    if (SDL_MUSTLOCK(Window) && SDL_LockSurface(Window) < 0)
        return;
    int scale = ShownScale;
    size_t rowBytes = (size_t)Console->w * scale * 2;
    for (int y = first; y <= last; y++) {
        const Uint16* from = (const Uint16*)(frame + y * Console->pitch);
        Uint8* top = (Uint8*)Window->pixels + (ShownTop + y * scale) * Window->pitch + ShownLeft * 2;
        Uint16* to = (Uint16*)top;
        for (int x = 0; x < Console->w; x++)
            for (int k = 0; k < scale; k++)
                *to++ = from[x];
        for (int k = 1; k < scale; k++)
            memcpy(top + k * Window->pitch, top, rowBytes);
    }
    if (SDL_MUSTLOCK(Window))
        SDL_UnlockSurface(Window);
}

int RowDiffers(int y)
{
    size_t at = (size_t)y * Console->pitch;
    return memcmp(Flipped + at, Shown + at, (size_t)Console->w * Console->format->BytesPerPixel) != 0;
}

int BandTop() { return Console->h - NoticeBand; }

// Whether the notice is to be shown still; at its end it is taken down.
int NoticeLive()
{
    if (NoticeShown && (Uint32)(SDL_GetTicks() - NoticeSince) >= NoticeTime)
        NoticeShown = 0;
    return NoticeShown;
}

// White text on black in the 7x13 bold face, the band's rows of a frame.
int DrawNotice(const char* text)
{
    if (NoticeRows == NULL)
        NoticeRows = (Uint8*)malloc(FrameSize);
    int bytes = Console->format->BytesPerPixel;
    if (NoticeRows == NULL || (bytes != 2 && bytes != 4))
        return 0;
    Uint32 white = SDL_MapRGB(Console->format, 255, 255, 255);
    memset(NoticeRows + (size_t)BandTop() * Console->pitch, 0, (size_t)NoticeBand * Console->pitch);
    const int left = 4;
    const int top = BandTop() + 2;
    for (int i = 0; text[i] != '\0' && left + (i + 1) * 7 <= Console->w; i++) {
        const unsigned char* glyph = Font7x13Bold + (unsigned char)text[i] * 13;
        for (int row = 0; row < 13; row++) {
            Uint8* line = NoticeRows + (size_t)(top + row) * Console->pitch;
            for (int column = 0; column < 7; column++) {
                if (!(glyph[row] & (0x80 >> column)))
                    continue;
                int x = left + i * 7 + column;
                if (bytes == 2)
                    ((Uint16*)line)[x] = (Uint16)white;
                else
                    ((Uint32*)line)[x] = white;
            }
        }
    }
    return 1;
}

// The band's rows in the window as they are to be: the notice, or the
// frame the window shows.
void RefreshBand()
{
    if (!WindowIsOurs() || !ShownIsAFrame || FrameSize == 0)
        return;
    NoticeInWindow = NoticeLive();
    ScaleIntoWindow(NoticeInWindow ? NoticeRows : Shown, BandTop(), Console->h - 1);
    SDL_UpdateRect(Window, ShownLeft, ShownTop + BandTop() * ShownScale, Console->w * ShownScale,
                   NoticeBand * ShownScale);
}

// Sends the last flipped frame to the window, unless the window shows it:
// only the band of rows that changed, since SDL's conversion of the window
// into the display's colours is most of the work of a frame.
int SendFrame()
{
    FramePending = 0;
    int first = 0;
    int last = Console->h - 1;
    int notice = NoticeLive();
    if (WindowShowsLast) {
        while (first <= last && !RowDiffers(first))
            first++;
        if (first <= last)
            while (!RowDiffers(last))
                last--;
        // The notice came or went since the band was last sent: all of it.
        if (notice != NoticeInWindow) {
            first = first < BandTop() ? first : BandTop();
            last = Console->h - 1;
        }
        if (first > last)
            return 0;
    }
    ScaleIntoWindow(Flipped, first, last);
    if (last >= BandTop() && notice)
        ScaleIntoWindow(NoticeRows, first > BandTop() ? first : BandTop(), last);
    NoticeInWindow = notice;
    LastSentTime = SDL_GetTicks();
    Uint8* sent = Flipped;
    Flipped = Shown;
    Shown = sent;
    int whole = !WindowShowsLast;
    WindowShowsLast = 1;
    ShownIsAFrame = 1;
    if (whole)
        return SDL_Flip(Window);
    SDL_UpdateRect(Window, ShownLeft, ShownTop + first * ShownScale, Console->w * ShownScale,
                   (last - first + 1) * ShownScale);
    return 0;
}

// A new mode shows nothing yet: the last frame flipped, at once, on black.
void ShowLastFrameAgain()
{
    SDL_FillRect(Window, NULL, 0);
    if (MakeFrames()) {
        if (!FramePending)
            memcpy(Flipped, ShownIsAFrame ? Shown : (const Uint8*)Console->pixels, FrameSize);
        SendFrame();
    }
}

}

SDL_Surface* OpenDesktopScreen(int width, int height, int bitsPerPixel)
{
    // Only before the first mode does SDL report the desktop's own size.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (DesktopWidth == 0 && info != NULL && info->current_w > 0) {
        DesktopWidth = info->current_w;
        DesktopHeight = info->current_h;
    }
    // A scale asked for wins over the size kept from the last run.
    if (!KeptSizeRead) {
        KeptSizeRead = 1;
        if (DesktopView.scale <= 0 && !ReadKeptWindowSize(ChosenWidth, ChosenHeight, DesktopWidth, DesktopHeight))
            ChosenWidth = ChosenHeight = 0;
    }
    Window = SetMode(width, height, bitsPerPixel, DesktopView.fullScreen);
    WindowShowsLast = 0;
    if (Window == NULL)
        return NULL;
    NameWindow();
    KeepKeysDownWhileHeld();
    if (Console != NULL && (Console->w != width || Console->h != height)) {
        SDL_FreeSurface(Console);
        Console = NULL;
    }
    // Of the window's own format, so that pictures made for the display
    // (SDL_DisplayFormat) blit onto it unchanged.
    if (Console == NULL) {
        const SDL_PixelFormat* f = Window->format;
        Console = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    }
    return Console;
}

int ShowDesktopScreen(SDL_Surface* screen)
{
    if (screen != Console || !WindowIsOurs())
        return SDL_Flip(screen);
    if (!MakeFrames()) {
        ScaleIntoWindow((const Uint8*)Console->pixels, 0, Console->h - 1);
        return SDL_Flip(Window);
    }
    // The list redraws the same picture while it waits; sending it to the X
    // server again, scaled, would be most of the waiting program's work.
    if (!FramePending && WindowShowsLast && memcmp(Console->pixels, Shown, FrameSize) == 0)
        return 0;
    memcpy(Flipped, Console->pixels, FrameSize);
    FramePending = 1;
    // Frames come faster than a display shows them only in a run of work
    // (the rescan draws one per game): the window gets the last of them.
    if (WindowShowsLast && (Uint32)(SDL_GetTicks() - LastSentTime) < FramePace)
        return 0;
    return SendFrame();
}

int PendingFrameDueIn()
{
    if (!FramePending)
        return -1;
    Uint32 since = SDL_GetTicks() - LastSentTime;
    return since >= FramePace ? 0 : (int)(FramePace - since);
}

void ShowPendingFrame()
{
    if (PendingFrameDueIn() == 0 && WindowIsOurs())
        SendFrame();
}

void ToggleFullScreen()
{
    if (!WindowIsOurs())
        return;
    DesktopView.fullScreen = !DesktopView.fullScreen;
    WindowShowsLast = 0;
    Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, DesktopView.fullScreen);
    if (Window == NULL && DesktopView.fullScreen) {
        DesktopView.fullScreen = 0;
        Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, 0);
    }
    if (Window == NULL) {
        fprintf(stderr, "gamesifter: the window is lost: %s\n", SDL_GetError());
        exit(1);
    }
    // A game started from here brings the selector back the same way.
    setenv("GAMESIFTER_FULLSCREEN", DesktopView.fullScreen ? "1" : "0", 1);
    printf("%s\n", DesktopView.fullScreen ? "Switched to full screen" : "Switched to the window");
    ShowLastFrameAgain();
}

void NoteWindowResized(int width, int height)
{
    ResizeWidth = width;
    ResizeHeight = height;
}

void FollowWindowResize()
{
    if (ResizeWidth == 0)
        return;
    int width = ResizeWidth < LeastWindowWidth ? LeastWindowWidth : ResizeWidth;
    int height = ResizeHeight < LeastWindowHeight ? LeastWindowHeight : ResizeHeight;
    ResizeWidth = ResizeHeight = 0;
    if (!WindowIsOurs() || DesktopView.fullScreen)
        return;
    if (width > LargestWindowSide)
        width = LargestWindowSide;
    if (height > LargestWindowSide)
        height = LargestWindowSide;
    if (width == Window->w && height == Window->h)
        return;
    int oldScale = DesktopView.scale, oldWidth = ChosenWidth, oldHeight = ChosenHeight;
    DesktopView.scale = 0;
    ChosenWidth = width;
    ChosenHeight = height;
    WindowShowsLast = 0;
    Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, 0);
    if (Window == NULL) {
        // No memory for a window that large: the one it was.
        fprintf(stderr, "gamesifter: no window of %dx%d (%s)\n", width, height, SDL_GetError());
        DesktopView.scale = oldScale;
        ChosenWidth = oldWidth;
        ChosenHeight = oldHeight;
        Window = SetMode(Console->w, Console->h, Console->format->BitsPerPixel, 0);
        if (Window == NULL) {
            fprintf(stderr, "gamesifter: the window is lost: %s\n", SDL_GetError());
            exit(1);
        }
    } else {
        // The selector the emulator starts again after a game, and the
        // next start, open at this size.
        unsetenv("GAMESIFTER_SCALE");
        KeepWindowSize(width, height);
    }
    ShowLastFrameAgain();
}

void SaveConsoleScreen()
{
    if (Console == NULL)
        return;
    char folder[4096];
    if (getcwd(folder, sizeof folder) == NULL)
        snprintf(folder, sizeof folder, "%s", ".");
    // The frame flipped last, as the window shows it or is about to.
    SDL_Surface* frame = Console;
    if (FrameSize != 0 && (FramePending || ShownIsAFrame)) {
        frame = FrameSurface(FramePending ? Flipped : Shown);
        if (frame == NULL)
            frame = Console;
    }
    char name[64];
    char reason[200];
    if (SaveScreenPicture(frame, name, sizeof name, reason, sizeof reason)) {
        printf("Saved the screen as %s/%s\n", folder, name);
    } else {
        fprintf(stderr, "gamesifter: cannot save the screen in %s: %s\n", folder, reason);
        // A program started from a desktop's menu has no console to read.
        char line[80];
        snprintf(line, sizeof line, "Not saved: %s", reason);
        if (MakeFrames() && DrawNotice(line)) {
            NoticeShown = 1;
            NoticeSince = SDL_GetTicks();
            RefreshBand();
        }
    }
    if (frame != Console)
        SDL_FreeSurface(frame);
}

void TakeDownNoticeWhenDue()
{
    if (NoticeInWindow && !NoticeLive())
        RefreshBand();
}
