#include "platform/desktop_options.h"

#include "platform/desktop_keys.h"
#include "platform/desktop_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

char StartFolder[4096] = ".";

namespace {

void PrintHelp(const char* program)
{
    printf("Usage: %s [--scale N] [--fullscreen] [-state STATE]\n"
           "The game selector of the console in a window: the card is the folder\n"
           "the program is in (cfg/, skins/, images/, roms/).\n"
           "\n"
           "  --scale N      each pixel of the 320x240 screen as N x N (1 to %d);\n"
           "                 the default is the largest that fits the desktop\n"
           "  --fullscreen   start on the whole screen\n"
           "  -state STATE   open on the group, filter and row the emulator passes back\n"
           "  --help         this text\n"
           "\n"
           "GAMESIFTER_SCALE=N and GAMESIFTER_FULLSCREEN=1 do the same as the options.\n"
           "\n"
           "Keys:\n",
           program, LargestScale);
    for (int i = 0; i < KeyHelpCount; i++)
        printf("  %-30s %s\n", KeyHelp[i].keys, KeyHelp[i].does);
}

// A whole number from 1 to LargestScale, or 0.
int ReadScale(const char* text)
{
    if (text == NULL)
        return 0;
    char* end = NULL;
    long scale = strtol(text, &end, 10);
    if (end == text || *end != '\0' || scale < 1 || scale > LargestScale)
        return 0;
    return (int)scale;
}

void WrongScale()
{
    fprintf(stderr, "gamesifter: --scale takes a whole number from 1 to %d (--help lists the options)\n", LargestScale);
    exit(2);
}

}

void ReadDesktopOptions(int& argc, char** argv)
{
    if (getcwd(StartFolder, sizeof StartFolder) == NULL)
        snprintf(StartFolder, sizeof StartFolder, "%s", ".");
    const char* scale = getenv("GAMESIFTER_SCALE");
    if (scale != NULL && *scale != '\0') {
        DesktopView.scale = ReadScale(scale);
        if (DesktopView.scale == 0)
            fprintf(stderr, "gamesifter: GAMESIFTER_SCALE=%s is not a whole number from 1 to %d; the default size instead\n", scale, LargestScale);
    }
    const char* full = getenv("GAMESIFTER_FULLSCREEN");
    DesktopView.fullScreen = full != NULL && strcmp(full, "1") == 0;

    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            PrintHelp(argv[0]);
            exit(0);
        } else if (strcmp(argv[i], "--fullscreen") == 0) {
            DesktopView.fullScreen = 1;
            setenv("GAMESIFTER_FULLSCREEN", "1", 1);
        } else if (strcmp(argv[i], "--scale") == 0) {
            if (i + 1 >= argc || ReadScale(argv[i + 1]) == 0)
                WrongScale();
            DesktopView.scale = ReadScale(argv[++i]);
            setenv("GAMESIFTER_SCALE", argv[i], 1);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = NULL;
    argc = kept;
}
