#include "platform/desktop_pad.h"

signed char ButtonOfPad[PadButtonLimit];
signed char PadButtonNamed[PadButtonLimit] = {
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,
};

namespace {

// The button of each step (-1, 0, 1) across and down.
const int DirectionButton[3][3] = {
    { 1, 2, 3 }, // left: up-left, left, down-left
    { 0, -1, 4 }, // centre: up, none, down
    { 7, 6, 5 }, // right: up-right, right, down-right
};

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// tan 22.5 degrees: the stick nearer an axis than this is along it alone.
const double SectorEdge = 0.41421356;

// The pads of today by their buttons' numbers: the face buttons 0 to 3
// (A, B, X, Y on an XInput pad), the shoulders 4 and 5, then Back or L2 and
// Start or R2, then Share and Options, then the middle or a stick's click.
const signed char TodaysPad[] = { 13, 12, 15, 14, 10, 11, 9, 8, 9, 8, 18 };
const int TodaysPadButtons = sizeof TodaysPad / sizeof TodaysPad[0];

}

const KeyHelpLine PadHelp[] = {
    { "pad button 0, 1, 2, 3", "13 A, 12 B, 15 X, 14 Y, on a pad of 10 to 16 buttons" },
    { "pad button 4, 5", "10 L, 11 R" },
    { "pad button 6, 8", "9 SELECT" },
    { "pad button 7, 9", "8 START" },
    { "pad button 10", "18 stick press; 11 to 15 nothing" },
    { "button N of any other pad", "button N, as on the console (a pad of under 10 or over 16 buttons)" },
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
        // Exact in a double: the squares stay far below 2 to the 53rd.
        double ax = x < 0 ? -(double)x : x;
        double ay = y < 0 ? -(double)y : y;
        if (ax * ax + ay * ay > (double)PadDeadZone * PadDeadZone) {
            if (ay > ax * SectorEdge)
                down = Sign(y);
            if (ax > ay * SectorEdge)
                across = Sign(x);
        }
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

int DefaultPadButton(int padButton, int buttons)
{
    if (padButton < 0 || padButton >= PadButtonLimit)
        return -1;
    if (buttons >= 10 && buttons <= 16)
        return padButton < TodaysPadButtons ? TodaysPad[padButton] : -1;
    return padButton < DesktopButtonCount ? padButton : -1;
}

void MapPad(int buttons)
{
    for (int p = 0; p < PadButtonLimit; p++)
        ButtonOfPad[p] = PadButtonNamed[p] != -2 ? PadButtonNamed[p] : (signed char)DefaultPadButton(p, buttons);
}

void ReadPadButtons(SDL_Joystick* joystick, Uint8* down)
{
    if (joystick == NULL)
        return;
    int count = SDL_JoystickNumButtons(joystick);
    if (count > PadButtonLimit)
        count = PadButtonLimit;
    for (int p = 0; p < count; p++)
        if (ButtonOfPad[p] >= 0 && SDL_JoystickGetButton(joystick, p))
            down[(int)ButtonOfPad[p]] = 1;
}
