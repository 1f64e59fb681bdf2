// Whole messages over the worker's socket.
#include "guard/workersocket.h"

#include "guard/joblimits.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

int SendAll(int socket, const void* data, size_t size)
{
    const char* bytes = (const char*)data;
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error, answered with 0 below; without it
        // SIGPIPE would by default end the process.
        ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return 0;
        bytes += sent;
        size -= (size_t)sent;
    }
    return 1;
}

// 1 when `size` bytes came; 0 at the end of the stream or an error; -1 when
// `deadline` (wall-clock seconds, 0 for none) passed first.
int ReceiveAll(int socket, void* data, size_t size, double deadline)
{
    char* bytes = (char*)data;
    while (size > 0) {
        // The deadline covers the whole message: the time left is worked out again for each piece.
        if (deadline > 0) {
            double left = deadline - WallSeconds();
            if (left <= 0)
                return -1;
            struct pollfd ready;
            ready.fd = socket;
            ready.events = POLLIN;
            ready.revents = 0;
            // The cast cuts fractions off, so 0.4 ms left would be a wait of 0 and a busy loop;
            // the added 1 prevents that.
            int polled = poll(&ready, 1, (int)(left * 1000) + 1);
            if (polled < 0 && errno != EINTR)
                return 0;
            // Nothing came or a signal interrupted: the top of the loop decides whether time is
            // up.
            if (polled <= 0)
                continue;
        }
        ssize_t received = recv(socket, bytes, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        // A stream that ends midway also gives 0, with the bytes so far left in the buffer.
        if (received <= 0)
            return 0;
        bytes += received;
        size -= (size_t)received;
    }
    return 1;
}

