#include "app/standardstreams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

void OpenClosedStandardStreams()
{
    for (int stream = 0; stream <= 2; stream++) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number, this one, unless something is odd.
        int opened = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            dup2(opened, stream);
            close(opened);
        }
    }
}
