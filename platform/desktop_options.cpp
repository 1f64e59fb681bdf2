/*
 * Sets the window's scale and full screen in DesktopView from the environment first and the
 * arguments second, so that an option overrides its variable. The two differ on a wrong value: a
 * bad GAMESIFTER_SCALE brings a warning and leaves the scale 0, for the default size, while a bad
 * option ends the program. The key and pad lines of the help come from the KeyHelp and PadHelp
 * tables, so those are the place to change them.
 */
#include "platform/desktop_options.h"

#include "platform/desktop_keys.h"
#include "platform/desktop_pad.h"
#include "platform/desktop_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// The stream is a parameter because --help prints to standard output and a refusal to standard
// error.
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to, "Usage: %s [--scale N] [--fullscreen] [--help] [-state STATE ...]\n", program);
}

void PrintHelp(const char* program)
{
    PrintUsage(stdout, program);
    printf("The game selector of the console in a window: the card is the folder\n"
           "the program file is in (cfg/, skins/, images/, roms/), also when it is\n"
           "started through a link or found in PATH.\n"
           "\n"
           "  --scale N      each pixel of the 320x240 screen as N x N (1 to %d);\n"
           "                 the default is the size the window was last given,\n"
           "                 else the largest that fits the desktop\n"
           "  --fullscreen   start on the whole screen\n"
           "  --help         this text\n"
           "  -state STATE   open on the group, filter and row the emulator passes back;\n"
           "                 it and everything after it are the selector's, never options\n"
           "\n"
           "GAMESIFTER_SCALE=N and GAMESIFTER_FULLSCREEN=1 do the same as the options.\n"
           "The window takes any size: the screen is shown as large as fits. That size\n"
           "is kept in $XDG_CONFIG_HOME/gamesifter/window.cfg (~/.config/gamesifter).\n"
           "\n"
           "Keys:\n",
           LargestScale);
    for (int i = 0; i < KeyHelpCount; i++)
        printf("  %-30s %s\n", KeyHelp[i].keys, KeyHelp[i].does);
    printf("\n"
           "A joystick or pad:\n");
    for (int i = 0; i < PadHelpCount; i++)
        printf("  %-30s %s\n", PadHelp[i].keys, PadHelp[i].does);
    printf("\n"
           "Keys and pad buttons of your own: lines such as \"key tab = A\" and\n"
           "\"pad 3 = START\" in $XDG_CONFIG_HOME/gamesifter/keys.cfg, or else in\n"
           "~/.config/gamesifter/keys.cfg (the README says more).\n");
}

// A whole number from 1 to LargestScale, or 0.
int ReadScale(const char* text)
{
    if (text == NULL)
        return 0;
    char* end = NULL;
    long scale = strtol(text, &end, 10);
    // 0 can mean failure because no valid scale is below 1. Text with anything after the number,
    // such as "2x", is refused, and so is a number too large for a long, which strtol returns as
    // its limit.
    if (end == text || *end != '\0' || scale < 1 || scale > LargestScale)
        return 0;
    return (int)scale;
}

// Names the wrong argument, then the usage line, and ends the program.
void RefuseArguments(const char* program, const char* problem)
{
    fprintf(stderr, "gamesifter: %s\n", problem);
    PrintUsage(stderr, program);
    // Does not return, so the callers below need no way out of their own after a refusal.
    exit(2);
}

}

void ReadDesktopOptions(int argc, char** argv)
{
    const char* scale = getenv("GAMESIFTER_SCALE");
    // A variable set to nothing counts as not set and brings no warning.
    if (scale != NULL && *scale != '\0') {
        DesktopView.scale = ReadScale(scale);
        if (DesktopView.scale == 0)
            fprintf(stderr, "gamesifter: GAMESIFTER_SCALE=%s is not a whole number from 1 to %d; the default size instead\n", scale, LargestScale);
    }
    const char* full = getenv("GAMESIFTER_FULLSCREEN");
    // Exactly "1" turns full screen on; "0", "yes" or an empty value leave it off.
    DesktopView.fullScreen = full != NULL && strcmp(full, "1") == 0;

    const char* program = argc > 0 && argv[0] != NULL ? argv[0] : "gamesifter";
    char problem[200];
    for (int i = 1; i < argc; i++) {
        // The selector matches -state without regard to case.
        if (strcasecmp(argv[i], "-state") == 0)
            break;
        // Acts as soon as it is reached: an unknown option before it ends the program with 2
        // first, one after it is never looked at.
        if (strcmp(argv[i], "--help") == 0) {
            PrintHelp(program);
            exit(0);
        } else if (strcmp(argv[i], "--fullscreen") == 0) {
            DesktopView.fullScreen = 1;
            setenv("GAMESIFTER_FULLSCREEN", "1", 1);
        } else if (strcmp(argv[i], "--scale") == 0) {
            // The test for a following argument comes first, so that a final --scale does not read
            // past the last one.
            if (i + 1 >= argc || ReadScale(argv[i + 1]) == 0) {
                // The last three pieces are empty when no value follows; with "--scale 0" they
                // add: , not "0". The cut at 100 characters keeps the message within its buffer.
                snprintf(problem, sizeof problem, "--scale takes a whole number from 1 to %d%s%.100s%s", LargestScale,
                         i + 1 < argc ? ", not \"" : "", i + 1 < argc ? argv[i + 1] : "", i + 1 < argc ? "\"" : "");
                RefuseArguments(program, problem);
            }
            // The step of i takes the value along with its option, so the loop does not look at it
            // again, and the next line's argv[i] is already the value.
            DesktopView.scale = ReadScale(argv[++i]);
            // The final 1 replaces a value already there: with GAMESIFTER_SCALE=2 and --scale 3, a
            // program started from here inherits 3.
            setenv("GAMESIFTER_SCALE", argv[i], 1);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // A lone "-" does not come here; it is passed over like any argument without a dash.
            snprintf(problem, sizeof problem, "unknown option \"%.150s\"", argv[i]);
            RefuseArguments(program, problem);
        }
        // Anything else is the selector's, which echoes it and goes on.
    }
}
