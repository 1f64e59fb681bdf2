/*
 * Hands the process over to another program: the emulator for the highlighted game, or the exit
 * program when the user leaves. Both ways close the video first and then go through ExecProgram,
 * which comes back only on failure, so the code after each such call is the fallback. Leaving
 * tries the configured command, then the console's menu, then a plain exit.
 */
#include "app/launch.h"

#include "app/absolutepath.h"
#include "app/launchexec.h"
#include "app/startup.h"
#include "config/scanner.h"
#include "config/settings.h"
#include "data/catalogue.h"
#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "report/report.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace {

// RunExitCommand passes on at most this many words; what follows them in the command is dropped.
const int MaxExitParameters = 10;

// SDL_Quit closes the screen and the joystick with it.
void CloseVideo()
{
    SDL_Quit();
    // Cleared because both would otherwise still point at what SDL_Quit has released.
    ScreenSurface = NULL;
    JoystickHandle = NULL;
}

// The game's own emulator when one is set for it and allowed, else the
// current driver location's.
void ChooseEmulator(const char* shortName, char* path, int size)
{
    // The location's path goes in first as the default; the first entry whose game name matches,
    // whatever its case, overwrites it.
    snprintf(path, size, "%s", ConfigSettings.DriverLocations[ConfigSettings.CurrentDriverLocation].path);
    if (ConfigSettings.OptimalDriverDisabled != 0)
        return;
    for (int i = 0; i < ConfigSettings.OptimizedDriverCount; i++) {
        const OptimizedDriver& driver = ConfigSettings.OptimizedDrivers[i];
        if (strcasecmp(shortName, driver.game) == 0) {
            snprintf(path, size, "%s", driver.path);
            return;
        }
    }
}

void RunConsoleMenu()
{
    int ignored = chdir("/usr/gp2x");
    (void)ignored;
    // Writable arrays, because the argument list holds char* and a string literal is const.
    static char program[] = "/usr/gp2x/gp2xmenu";
    static char boot[] = "--boot";
    static char noAutorun[] = "--disable-autorun";
    char* const arguments[] = { program, boot, noAutorun, NULL };
    ExecProgram(program, arguments);
}

// Runs the RUN-ON-EXIT text; returns when its program could not be run.
void RunExitCommand(const char* command)
{
    LogLine("OnExit run...%s\n", command);
    int position = 0;
    char program[512];
    ReadWord(command, position, program, sizeof program);
    LogLine("Program = %s\n", program);

    // The program's path first, then its words, as a program expects.
    char path[1024];
    char parameters[MaxExitParameters][512];
    // One slot for the path, ten for the words and one for the closing NULL: with all ten words
    // read, count is 10 and the NULL lands in the last slot, 11.
    char* arguments[MaxExitParameters + 2];
    arguments[0] = path;
    int count = 0;
    while (count < MaxExitParameters) {
        ReadWord(command, position, parameters[count], sizeof parameters[count]);
        if (parameters[count][0] == '\0')
            break;
        LogLine("Param %d = %s\n", count, parameters[count]);
        arguments[count + 1] = parameters[count];
        count++;
    }
    // The first word alone decides: words after EXIT are read and logged but not used.
    if (strcasecmp(program, "EXIT") == 0) {
        LogLine("Exiting without launching a program\n");
        PlatformExit(0);
        return;
    }
    arguments[count + 1] = NULL;
    // Found from here, before the change into its folder moves a relative
    // path ("tools/poweroff") away from it.
    MakeAbsolutePath(program, path, sizeof path);
    ChangeToProgramDirectory(program);
    ExecProgram(path, arguments);
    LogLine("RunOnExit Failed (%s)\n", command);
}

}

void LaunchGame()
{
    const Filter* filter = CurrentFilter();
    if (filter == NULL) {
        FatalError("Launch - CurrentFilter = NULL");
        return;
    }
    // An empty list has no game to run.
    if (filter->selectedEntry < 0 || filter->selectedEntry >= GameCatalogue.count)
        return;
    char* shortName = GameCatalogue.entries[filter->selectedEntry].shortName;
    char path[1024];
    ChooseEmulator(shortName, path, sizeof path);
    char state[1024];
    MakeSelectionState(state, sizeof state);
    CloseVideo();

    static char menuOption[] = "-menu";
    static char stateOption[] = "-state";
    char* const arguments[] = { path, menuOption, const_cast<char*>(ProgramPath), stateOption, state, shortName, NULL };
    ExecProgram(path, arguments);
    MessageBox("Unable to launch %s", path);
}

void RunOnExit()
{
    // Pushes cached file writes out to storage while this process is still in control; the exit
    // program may switch the power off.
    sync();
    CloseVideo();
    if (ConfigSettings.RunOnExitCommand[0] != '\0')
        RunExitCommand(ConfigSettings.RunOnExitCommand);
    RunConsoleMenu();
    PlatformExit(0);
}

void ReadWord(const char* text, int& position, char* word, int size)
{
    word[0] = '\0';
    SkipBlanks(text, position);
    int quoted = text[position] == '"';
    if (quoted)
        position++;
    // At the end of the text the word stays empty, which is how RunExitCommand knows that it has
    // read the last one.
    if (text[position] == '\0' || size <= 1)
        return;
    int length = 0;
    // Stops one short of size to leave room for the NUL. A closing quote is stepped over, while a
    // blank stays in place for the next call to skip: "my tool" -x gives my tool, then -x.
    while (length < size - 1) {
        char c = text[position];
        if (c == '\0')
            break;
        if (quoted && c == '"') {
            position++;
            break;
        }
        if (!quoted && isspace((unsigned char)c))
            break;
        word[length++] = c;
        position++;
    }
    word[length] = '\0';
}
