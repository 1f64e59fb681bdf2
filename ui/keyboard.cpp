/*
 * Shows a panel of letter, digit and word keys over the current screen and edits the shared
 * QuickFilterText with it. Opening it saves the screen, runs a nested event loop and then applies
 * the filter. Buttons go straight to the key handler; typed keys are fetched between button events
 * and, except for the space, passed on as the matching button press, so both follow the same
 * editing path. A non-zero result, which comes only from applying the text, ends the loop.
 */
#include "ui/keyboard.h"

#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "report/report.h"
#include "ui/eventloop.h"
#include "ui/overlay.h"

#include <SDL_gfxPrimitives.h>
#include <string.h>

int KeyboardSelection = 0;
SDL_Surface* KeyboardBackground = NULL;

namespace {

const int PanelX = 30;
const int PanelY = 40;
const int KeysPerRow = 6;
const int KeyPitchX = 14;
const int KeyPitchY = 15;
// The x of bk, clr and ok from the panel's left edge; they share one row.
const int WordKeyX[] = { 14, 34, 64 };
// Indexed by key minus KeyBackspace, as WordKeyX is, so both tables must keep the order of the key
// constants.
const char* const WordKeyLabels[] = { "bk", "clr", "ok" };
const int WordKeyY = 105;

const int BoxX = PanelX + 100;
const int BoxY = PanelY + 15;
const int BoxWidth = 150;
const int BoxHeight = 40;

// DrawTextBox counts four lines; a change in their number has to be made there too.
const char* const HelpLines[] = { "A : Enter Character", "B : Delete", "Y : Clear", "X : Apply Filter" };

// The letters, then the digits.
char KeyCharacter(int key)
{
    return key < 26 ? (char)('A' + key) : (char)('0' + (key - 26));
}

// Key 27, the digit 1, is in column 3 of row 4, both counted from 0, so x is 30 + 42 + 14 = 86 and
// y is 40 + 60 + 15 = 115.
void KeyPosition(int key, int& x, int& y)
{
    if (key < KeyBackspace) {
        x = PanelX + (key % KeysPerRow) * KeyPitchX + 14;
        y = PanelY + (key / KeysPerRow) * KeyPitchY + 15;
    } else {
        x = PanelX + WordKeyX[key - KeyBackspace];
        y = PanelY + WordKeyY;
    }
}

void DrawKey(int key)
{
    int x, y;
    KeyPosition(key, x, y);
    SetTextColour(95, 159, 159, 255);
    if (key == KeyboardSelection) {
        SetTextColour(72, 118, 255, 255);
        // The frame allows 7 pixels per character: clr at x 64 gets one from 61 to 85, short of
        // ok's, which starts at 91.
        int length = key < KeyBackspace ? 1 : (int)strlen(WordKeyLabels[key - KeyBackspace]);
        rectangleRGBA(ScreenSurface, (Sint16)(x - 3), (Sint16)(y - 1), (Sint16)(x + length * 7), (Sint16)(y + 13),
                      72, 118, 255, 255);
    }
    if (key < KeyBackspace)
        DrawText(x, y, "%c", KeyCharacter(key));
    else
        DrawText(x, y, "%s", WordKeyLabels[key - KeyBackspace]);
}

void DrawTextBox()
{
    rectangleRGBA(ScreenSurface, BoxX, BoxY, BoxX + BoxWidth, BoxY + BoxHeight, 68, 102, 136, 255);
    SetTextColour(72, 118, 255, 255);
    DrawText(BoxX + 5, BoxY + 5, "%s", "Quick Filter:");
    hlineRGBA(ScreenSurface, BoxX + 5, BoxX + BoxWidth - 10, BoxY + 35, 68, 102, 136, 255);
    DrawText(BoxX + 5, BoxY + 22, "%s", QuickFilterText);
    SetTextColour(235, 199, 158, 255);
    for (int line = 0; line < 4; line++)
        DrawText(BoxX + 10, BoxY + BoxHeight + 11 * (line + 1), "%s", HelpLines[line]);
}

void DeleteLastCharacter()
{
    // An empty text must be left alone: length is unsigned, and length - 1 would wrap.
    size_t length = strlen(QuickFilterText);
    if (length > 0)
        QuickFilterText[length - 1] = '\0';
}

void AppendCharacter(char character)
{
    size_t length = strlen(QuickFilterText);
    // Keeps one byte for the closing NUL; a character that no longer fits is dropped without
    // notice.
    if (length + 1 >= sizeof QuickFilterText)
        return;
    QuickFilterText[length] = character;
    QuickFilterText[length + 1] = '\0';
}

// The quick filter takes the text, its cursor goes to the first row.
int ApplyTextAndClose()
{
    SetQuickFilter(QuickFilterText, 0);
    return 1;
}

// The key that types `character`, or -1 (a space has none).
int KeyOfCharacter(int character)
{
    if (character >= 'A' && character <= 'Z')
        return character - 'A';
    if (character >= '0' && character <= '9')
        return 26 + (character - '0');
    return -1;
}

// A key typed on a PC's keyboard: a letter or digit as its on-screen key
// pressed, the highlight moved onto it; Enter and Escape as X.
int TypeKey(int typed)
{
    if (typed == '\b')
        return KeyboardKeyHandler(12, ButtonState);
    if (typed == '\r' || typed == 27)
        return KeyboardKeyHandler(15, ButtonState);
    int key = KeyOfCharacter(typed);
    if (key >= 0) {
        KeyboardSelection = key;
        return KeyboardKeyHandler(13, ButtonState);
    }
    if (typed == ' ') {
        AppendCharacter(' ');
        // The space bypasses the key handler, which does the redraw for the other keys.
        DrawQuickFilterKeyboard();
    }
    return 0;
}

// Between button events: the keys typed since, in order (none on the console).
int TypeTakenKeys()
{
    for (int typed = PlatformTakenKey(); typed != 0; typed = PlatformTakenKey()) {
        int result = TypeKey(typed);
        if (result != 0)
            return result;
    }
    return 0;
}

}

void OpenQuickFilterKeyboard()
{
    // Must come before the first draw, as each redraw starts from this saved picture.
    KeyboardBackground = TakeBackground();
    if (QuickFilter == NULL)
        CreateQuickFilter();
    KeyboardSelection = 0;
    DrawQuickFilterKeyboard();
    int taken = PlatformTakeKeys(TakeTyping);
    RunEventLoop(KeyboardKeyHandler, TypeTakenKeys);
    PlatformTakeKeys(taken);
    DropBackground(KeyboardBackground);
    // Opened from the list by button 15, the keyboard returns into a loop that still counts that
    // button as held. Were it down from closing with X, the loop would repeat it and the list
    // could switch the new filter off again.
    WaitForButtonRelease();
    ApplyFilter();
}

void DrawQuickFilterKeyboard()
{
    DrawBackground(KeyboardBackground);
    SDL_Rect panel;
    SDL_FillRect(ScreenSurface, MakeRect(&panel, PanelX, PanelY, 260, 130),
                 SDL_MapRGB(ScreenSurface->format, 252, 230, 201));
    gfxPrimitivesSetFont(Font7x13Bold, 7, 13);
    for (int key = 0; key < KeyboardKeyCount; key++)
        DrawKey(key);
    DrawTextBox();
    PlatformFlip(ScreenSurface);
}

int KeyboardKeyHandler(int button, const Uint8* state)
{
    (void)state;
    switch (button) {
    // Up from key 3 gives -3, which the clamp below turns into 0; left from key 6 gives 5, the end
    // of the row above.
    case 0:
        KeyboardSelection -= KeysPerRow;
        break;
    case 4:
        KeyboardSelection += KeysPerRow;
        break;
    case 2:
        KeyboardSelection--;
        break;
    case 6:
        KeyboardSelection++;
        break;
    case 12:
        DeleteLastCharacter();
        break;
    case 13:
        if (KeyboardSelection == KeyOk)
            return ApplyTextAndClose();
        if (KeyboardSelection == KeyBackspace)
            DeleteLastCharacter();
        else if (KeyboardSelection == KeyClear)
            QuickFilterText[0] = '\0';
        else if (KeyboardSelection >= 0 && KeyboardSelection < KeyBackspace)
            AppendCharacter(KeyCharacter(KeyboardSelection));
        break;
    case 14:
        QuickFilterText[0] = '\0';
        break;
    case 15:
        return ApplyTextAndClose();
    default:
        break;
    }
    // Plain index arithmetic: clamped at both ends, never wrapped.
    if (KeyboardSelection < 0)
        KeyboardSelection = 0;
    if (KeyboardSelection > KeyboardKeyCount - 1)
        KeyboardSelection = KeyboardKeyCount - 1;
    DrawQuickFilterKeyboard();
    return 0;
}
