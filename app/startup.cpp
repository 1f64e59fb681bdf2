#include "app/startup.h"

#include "app/absolutepath.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "data/favorites.h"
#include "data/missing.h"
#include "data/replacefile.h"
#include "filter/quickfilter.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "platform/stopsignals.h"
#include "report/report.h"
#include "ui/gamelist.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

const char* ProgramPath = NULL;

namespace {

// Where ProgramPath points once start-up has made it absolute.
char AbsoluteProgramPath[1024];

}

void ChangeToProgramDirectory(const char* path)
{
    char directory[256];
    snprintf(directory, sizeof directory, "%s", path);
    char* lastSlash = strrchr(directory, '/');
    if (lastSlash == NULL)
        return;
    *lastSlash = '\0';
    printf("Changing current directory to %s\n", directory);
    // A failed change leaves us where we are; the files we then cannot
    // open are reported as they are met.
    int ignored = chdir(directory);
    (void)ignored;
}

int RunProgram(int argc, char** argv)
{
    CatchStopSignals();
    const char* program = PlatformProgramFile(argv[0]);
    // A relative argv[0] would name nothing once we are in our own folder;
    // when the absolute path cannot be made, it goes on as it came.
    if (MakeAbsolutePath(program, AbsoluteProgramPath, sizeof AbsoluteProgramPath))
        ProgramPath = AbsoluteProgramPath;
    else
        ProgramPath = program;
    ChangeToProgramDirectory(program);
    LogLine("Initializing Video");
    InitVideo();
    LogLine("Reading Config");
    // What saves cut off by a kill or a power cut left: no save of the
    // file may come in this run to remove it.
    RemoveLeftoversOf(FavoritesFilePath);
    RemoveLeftoversOf(MissingFilePath);
    // The catalogue comes before the main file: the worker that compiled
    // the patterns may match the start-up filter's set.
    KeepPatternReaderForFirstSet();
    ReadConfig();
    LogLine("Set Initial Filter State");
    SetInitialFilterState(argc, argv);
    EndPatternReader();
    LogLine("Starting Game Selector");
    RunGameSelector();
    LogLine("Exiting");
    return 0;
}
