#include "app/startup.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    // Line by line even into a file or a pipe: nothing may be left in the
    // buffer when the process replaces itself with another program.
    setvbuf(stdout, NULL, _IOLBF, BUFSIZ);
    return RunProgram(argc, argv);
}
