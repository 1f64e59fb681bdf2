#include "app/standardstreams.h"
#include "app/startup.h"
#include "platform/platform.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    // Line by line even into a file or a pipe: nothing may be left in the
    // buffer when the process replaces itself with another program.
    setvbuf(stdout, NULL, _IOLBF, BUFSIZ);
    PlatformStart(argc, argv);
    return RunProgram(argc, argv);
}
