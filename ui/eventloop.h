// The input loop every screen runs: the buttons polled with a 50 ms window
// per button, at most one event per poll, auto-repeat of a held button.
#ifndef GAMESIFTER_EVENTLOOP_H
#define GAMESIFTER_EVENTLOOP_H

#include <SDL.h>

const int ButtonCount = 19;

// Each button as read after the poller's last update: non-zero while held.
// Shared by nested loops, as are the times of the last reported events.
extern Uint8 ButtonState[ButtonCount];
extern Uint32 LastEventTime[ButtonCount];

// 0 keeps the loop running; any other value ends it and is returned.
typedef int (*KeyHandler)(int button, const Uint8* state);
// 0 keeps the loop running, as the key handler's result does.
typedef int (*IdleHandler)();

// Reads every button once and reports at most one change in `event`
// (type SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, or 0 for none).
const Uint8* PollButtons(SDL_Event* event);

int RunEventLoop(KeyHandler keyHandler, IdleHandler idleHandler);

#endif
