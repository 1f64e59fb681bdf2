/*
 * Keeps the window's size as one line of text and reads it back. Reading takes the numbers from
 * the file, holds them to the fixed limits and then to the desktop, and falls back to no size at
 * the first check that fails. Writing goes through a replacement: begun, filled, then committed.
 * Only writing asks for the settings folder to be made.
 */
#include "platform/desktop_windowsize.h"

#include "data/regularfile.h"
#include "data/replacefile.h"
#include "platform/desktop_settingsfolder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char* const FileName = "window.cfg";

// Each followed resize saves again, so without this a lasting failure would repeat its message.
int FailureReported = 0;

void ReportFailure(const char* path, const char* reason)
{
    if (FailureReported)
        return;
    FailureReported = 1;
    fprintf(stderr, "gamesifter: cannot keep the window's size in %s: %s\n", path, reason);
}

}

// The references may be overwritten even when 0 is returned, so the caller has to reset them.
int ReadKeptWindowSize(int& width, int& height, int desktopWidth, int desktopHeight)
{
    char path[4096];
    if (!SettingsFilePath(FileName, path, sizeof path, 0))
        return 0;
    int notRegular = 0;
    int descriptor = OpenRegularFile(path, notRegular);
    if (descriptor < 0) {
        // Other failures to open, a missing file among them, stay quiet and mean no kept size.
        if (notRegular)
            fprintf(stderr, "gamesifter: %s is not a file; the default size instead\n", path);
        return 0;
    }
    char text[64];
    ssize_t got = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    // A failed or empty read leaves an empty text, which the check below reports as no size.
    text[got > 0 ? got : 0] = '\0';
    char rest = '\0';
    // The %c catches what follows the height: "1300x980" gives 2 fields, a newline after it 3, and
    // "1300x980a" also 3, but with 'a' in rest, so it is refused.
    int fields = sscanf(text, "%dx%d%c", &width, &height, &rest);
    if ((fields == 2 || (fields == 3 && rest == '\n')) && width >= LeastWindowWidth && height >= LeastWindowHeight &&
        width <= LargestWindowSide && height <= LargestWindowSide) {
        // A size kept on a larger display would show the list past this
        // one's edges, out of reach without a window manager.
        if (desktopWidth <= 0 || desktopHeight <= 0 || (width <= desktopWidth && height <= desktopHeight))
            return 1;
        fprintf(stderr, "gamesifter: %s holds %dx%d, larger than the desktop's %dx%d; the default size instead\n",
                path, width, height, desktopWidth, desktopHeight);
        return 0;
    }
    fprintf(stderr, "gamesifter: %s holds no window size (WIDTHxHEIGHT, %dx%d at least); the default size instead\n",
            path, LeastWindowWidth, LeastWindowHeight);
    return 0;
}

void KeepWindowSize(int width, int height)
{
    char path[4096];
    if (!SettingsFilePath(FileName, path, sizeof path, 1)) {
        ReportFailure("the settings folder", "no home folder, or it cannot be made");
        return;
    }
    // Written as the card's files are: a leftover of a kill is removed by
    // the next save once a minute old.
    ReplacementFile replacement;
    if (!BeginReplacement(replacement, path)) {
        ReportFailure(path, strerror(errno));
        return;
    }
    char line[64];
    snprintf(line, sizeof line, "%dx%d\n", width, height);
    WriteReplacementText(replacement, line);
    if (!CommitReplacement(replacement))
        ReportFailure(path, strerror(errno));
}
