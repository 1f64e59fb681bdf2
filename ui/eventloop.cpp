#include "ui/eventloop.h"

#include "config/settings.h"
#include "gfx/screen.h"
#include "platform/platform.h"

Uint8 ButtonState[ButtonCount];
Uint32 LastEventTime[ButtonCount];

namespace {

// Which change wins when several buttons change across one update. The
// diagonals and the stick press are never reported.
const int ExaminationOrder[] = { 0, 4, 2, 6, 12, 13, 14, 15, 10, 11, 16, 17, 8, 9 };
const int ExaminedCount = sizeof ExaminationOrder / sizeof ExaminationOrder[0];

// A button's changes within this many ms of its last event are contact bounce.
const Uint32 BounceWindow = 50;

}

const Uint8* PollButtons(SDL_Event* event)
{
    Uint8 snapshot[ButtonCount];
    for (int b = 0; b < ButtonCount; b++)
        snapshot[b] = PlatformButton(JoystickHandle, b) ? 1 : 0;
    PlatformUpdateButtons();
    for (int b = 0; b < ButtonCount; b++)
        ButtonState[b] = PlatformButton(JoystickHandle, b) ? 1 : 0;

    for (int i = 0; i < ExaminedCount; i++) {
        int b = ExaminationOrder[i];
        if (snapshot[b] == ButtonState[b])
            continue;
        event->type = ButtonState[b] ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event->jbutton.button = (Uint8)b;
        // A dropped change is lost for good: the next snapshot holds it.
        if ((Uint32)(PlatformTicks() - LastEventTime[b]) > BounceWindow) {
            LastEventTime[b] = PlatformTicks();
            return ButtonState;
        }
    }
    event->type = SDL_NOEVENT;
    return ButtonState;
}

int RunEventLoop(KeyHandler keyHandler, IdleHandler idleHandler)
{
    // The loop reads the buttons itself; queued events would only pile up.
    SDL_JoystickEventState(SDL_IGNORE);
    int heldButton = -1;
    int repeatCount = -1;
    Uint32 lastDispatchTime = 0;
    SDL_Event event;
    event.type = SDL_NOEVENT;
    event.jbutton.button = 0;

    for (;;) {
        if (heldButton >= 0) {
            int limit = repeatCount == 0 ? ConfigSettings.RepeatDelay : ConfigSettings.RepeatRate;
            PlatformRepeatDueAt(lastDispatchTime + (Uint32)limit + 1);
        }
        const Uint8* state = PollButtons(&event);
        if (event.type == SDL_JOYBUTTONUP) {
            heldButton = -1;
        } else if (event.type == SDL_JOYBUTTONDOWN) {
            heldButton = event.jbutton.button;
            lastDispatchTime = PlatformTicks();
            int result = keyHandler(heldButton, state);
            if (result != 0)
                return result;
            repeatCount = 0;
        } else if (heldButton < 0) {
            // Every screen's idle work returns 0; only keys a PC types
            // (platform.h) can close a screen between two button events.
            int result = idleHandler();
            if (result != 0)
                return result;
        } else if (!state[heldButton]) {
            // Up again although its release fell inside the bounce window.
            heldButton = -1;
        } else {
            int limit = repeatCount == 0 ? ConfigSettings.RepeatDelay : ConfigSettings.RepeatRate;
            // Signed, so that a negative limit repeats on every pass.
            if ((Sint32)(PlatformTicks() - lastDispatchTime) > limit) {
                lastDispatchTime = PlatformTicks();
                repeatCount++;
                int result = keyHandler(heldButton, state);
                if (result != 0)
                    return result;
            }
        }
    }
}
