#include "platform/desktop_pad.h"

namespace {

// The button of each step (-1, 0, 1) across and down.
const int DirectionButton[3][3] = {
    { 1, 2, 3 }, // left: up-left, left, down-left
    { 0, -1, 4 }, // centre: up, none, down
    { 7, 6, 5 }, // right: up-right, right, down-right
};

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}

const KeyHelpLine PadHelp[] = {
    { "pad button N (0 to 18)", "button N, as on the console" },
    { "first hat, first two axes", "the stick's eight directions, 0 up to 7 up-right, past a quarter of the way" },
};
const int PadHelpCount = sizeof PadHelp / sizeof PadHelp[0];

int PadDirection(Uint8 hat, Sint16 x, Sint16 y)
{
    int across = 0;
    int down = 0;
    if (hat != SDL_HAT_CENTERED) {
        across = (hat & SDL_HAT_RIGHT ? 1 : 0) - (hat & SDL_HAT_LEFT ? 1 : 0);
        down = (hat & SDL_HAT_DOWN ? 1 : 0) - (hat & SDL_HAT_UP ? 1 : 0);
    } else {
        long ax = x < 0 ? -(long)x : x;
        long ay = y < 0 ? -(long)y : y;
        // Off an axis by more than 22.5 degrees (tan 22.5 = 0.414) counts
        // as along it too: that is a diagonal.
        if (ax > PadDeadZone && ax * 1000 >= ay * 414)
            across = Sign(x);
        if (ay > PadDeadZone && ay * 1000 >= ax * 414)
            down = Sign(y);
    }
    return DirectionButton[across + 1][down + 1];
}

int ReadPadDirection(SDL_Joystick* joystick)
{
    if (joystick == NULL)
        return -1;
    // Asking for a hat or an axis the pad lacks would set SDL's error text.
    Uint8 hat = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickGetHat(joystick, 0) : SDL_HAT_CENTERED;
    Sint16 x = 0;
    Sint16 y = 0;
    if (SDL_JoystickNumAxes(joystick) >= 2) {
        x = SDL_JoystickGetAxis(joystick, 0);
        y = SDL_JoystickGetAxis(joystick, 1);
    }
    return PadDirection(hat, x, y);
}
