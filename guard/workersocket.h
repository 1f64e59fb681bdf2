// Whole messages over the worker's socket.
#ifndef GAMESIFTER_WORKERSOCKET_H
#define GAMESIFTER_WORKERSOCKET_H

#include <stddef.h>

// 1 when all `size` bytes went.
int SendAll(int socket, const void* data, size_t size);
// 1 when `size` bytes came; 0 at the end of the stream or an error; -1 when
// `deadline` (wall-clock seconds, 0 for none) passed first.
int ReceiveAll(int socket, void* data, size_t size, double deadline);

#endif
