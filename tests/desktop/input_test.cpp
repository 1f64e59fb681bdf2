// Keys as a PC user presses them: only a key that is a console button is a
// press for a message box; on the quick-filter keyboard letters and digits
// type; Escape closes the menu bar and the keyboard.
#include "xdesktop.h"

#include "platform/desktop_keys.h"
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The window, found again and focused: a switch of the screen or a window
// manager's Alt+Tab may have taken the focus.
void Focus(const XServer& x)
{
    std::string window = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
    x.Run("xdotool windowfocus --sync " + window.substr(0, window.find('\n')));
}

// Openbox on the server, once it says it manages the screen.
bool StartWindowManager(const XServer& x)
{
    x.Run("sh -c 'openbox >/dev/null 2>&1 &'");
    for (double end = Now() + 20; Now() < end; Pause(50))
        if (x.Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            return true;
    return false;
}

void MakeEmulatorRecord(const std::string& card)
{
    InstallRecordingEmulator(card);
    chmod((card + "/romrunner.gpe").c_str(), 0755);
}

// Which key held is which button, with the keys held beside it, on a
// screen that takes no keys, Escape (the menu bar) or typing (the
// keyboard). A modifier is a button only where the user's file names it.
TEST(DesktopInput, AKeyIsItsButtonOnlyAloneOrWithShiftOrCtrlAndWhereTheScreenDoesNotTakeIt)
{
    SetDefaultKeys();
    const struct {
        SDLKey key;
        std::vector<SDLKey> alsoHeld;
        int taken;
        int button; // -1: none
        int typed;  // what the screen takes, 0: nothing
    } cases[] = {
        { SDLK_a, {}, TakeNoKeys, 13, 0 },
        { SDLK_a, { SDLK_LSHIFT }, TakeNoKeys, 13, 0 },
        { SDLK_a, { SDLK_NUMLOCK }, TakeNoKeys, 13, 0 },
        { SDLK_a, { SDLK_LCTRL }, TakeNoKeys, 13, 0 },
        { SDLK_a, { SDLK_LALT }, TakeNoKeys, -1, 0 },
        { SDLK_RETURN, { SDLK_RALT }, TakeNoKeys, -1, 0 },
        { SDLK_x, { SDLK_LSUPER }, TakeNoKeys, -1, 0 },
        { SDLK_x, { SDLK_MODE }, TakeNoKeys, -1, 0 },
        { SDLK_LALT, {}, TakeNoKeys, -1, 0 },
        { SDLK_LCTRL, {}, TakeNoKeys, -1, 0 },
        { SDLK_NUMLOCK, {}, TakeNoKeys, -1, 0 },
        { SDLK_z, {}, TakeNoKeys, -1, 0 },
        { SDLK_F11, {}, TakeNoKeys, -1, 0 },
        { SDLK_ESCAPE, {}, TakeNoKeys, -1, 0 },
        { SDLK_ESCAPE, {}, TakeEscape, -1, 27 },
        { SDLK_a, {}, TakeEscape, 13, 0 },
        { SDLK_a, {}, TakeTyping, -1, 'A' },
        { SDLK_a, { SDLK_LSHIFT }, TakeTyping, -1, 'A' },
        { SDLK_a, { SDLK_RCTRL }, TakeTyping, 13, 0 },
        { SDLK_a, { SDLK_LALT }, TakeTyping, -1, 0 },
        { SDLK_q, {}, TakeTyping, -1, 'Q' },
        { SDLK_7, {}, TakeTyping, -1, '7' },
        { SDLK_SPACE, {}, TakeTyping, -1, ' ' },
        { SDLK_SPACE, { SDLK_LCTRL }, TakeTyping, 9, 0 },
        { SDLK_BACKSPACE, {}, TakeTyping, -1, '\b' },
        { SDLK_RETURN, {}, TakeTyping, -1, '\r' },
        { SDLK_KP_ENTER, {}, TakeTyping, -1, '\r' },
        { SDLK_ESCAPE, {}, TakeTyping, -1, 27 },
        { SDLK_UP, {}, TakeTyping, 0, 0 },
        { SDLK_KP7, {}, TakeTyping, 1, 0 },
    };
    for (const auto& c : cases) {
        Uint8 keys[SDLK_LAST] = {};
        keys[c.key] = 1;
        for (SDLKey held : c.alsoHeld)
            keys[held] = 1;
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " with " + std::to_string(c.alsoHeld.size()) +
                     " more, taking " + std::to_string(c.taken));
        EXPECT_EQ(ButtonOfHeldKey(c.key, keys, c.taken), c.button);
        EXPECT_EQ(TakenKeyOf(c.key, keys, c.taken), c.typed);
    }
    // Named in the user's file, Ctrl is a button of its own, and then no
    // longer holds the letters back from typing.
    ButtonOfKey[SDLK_LCTRL] = 8;
    Uint8 keys[SDLK_LAST] = {};
    keys[SDLK_LCTRL] = 1;
    keys[SDLK_a] = 1;
    EXPECT_EQ(ButtonOfHeldKey(SDLK_LCTRL, keys, TakeTyping), 8);
    EXPECT_EQ(TakenKeyOf(SDLK_a, keys, TakeTyping), 'A');
    SetDefaultKeys();
}

// The two boxes a user meets first: a card without its skin (at start-up)
// and a launch that fails (after SDL was closed and started again). While
// a box shows, none of these is a press: had one closed it, Down would
// move the list, and A would then start the second game instead of the
// first. Under a window manager and without one.
TEST(DesktopInput, OnlyAButtonClosesAMessageBox)
{
    const std::vector<std::string> noPresses = {
        "Alt_L", "Alt_R", "Control_L", "Control_R", "Shift_L", "Shift_R", "Super_L", "Num_Lock", "Num_Lock",
        "Caps_Lock", "Caps_Lock", "alt+Tab", "F11", "F11", "alt+Return", "alt+Return", "F12", "z", "F5", "Escape",
        "Tab", "alt+a", "super+x",
    };
    for (bool windowManager : { false, true })
        for (bool missingSkin : { true, false }) {
            SCOPED_TRACE(std::string(missingSkin ? "no skin" : "a failed launch") +
                         (windowManager ? ", openbox" : ", no window manager"));
            TempFolder temp;
            XServer x(800, 600);
            ASSERT_TRUE(x.Running());
            if (windowManager) {
                ASSERT_TRUE(StartWindowManager(x));
            }
            std::string card = temp.path + "/card";
            CopyBundledCard(card);
            std::string box;
            if (missingSkin) {
                std::filesystem::remove(card + "/skins/gp2xmenu.bmp");
                MakeEmulatorRecord(card);
                box = "Pause: ";
            } else {
                std::filesystem::remove(card + "/romrunner.gpe");
                box = "Pause: Unable to launch ./romrunner.gpe";
            }
            DesktopProgram program(x, card, temp.path);
            if (!missingSkin) {
                ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
                x.Run("xdotool key a");
            }
            ASSERT_TRUE(program.WaitForOutput(box)) << program.Output();
            if (!missingSkin)
                MakeEmulatorRecord(card);
            Focus(x);
            Pause(300);
            for (const std::string& key : noPresses) {
                x.Run("xdotool key " + key);
                Pause(150);
                if (key == "F11" || key == "alt+Return" || key == "alt+Tab") {
                    Pause(300);
                    Focus(x);
                }
            }
            Pause(300);
            ASSERT_FALSE(std::filesystem::exists(card + "/launched.txt")) << program.Output();
            x.Run("xdotool key --delay 300 Down a");
            std::string launched = LaunchedWith(card);
            EXPECT_NE(launched.find("-state 0,0,0,"), std::string::npos)
                << "the emulator got: " << launched << "\n" << program.Output();
        }
}

// The program on a card of four games, two of which have PAC in their
// name, its list shown.
class DesktopTyping : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Running());
        CopyBundledCard(card);
        WriteText(card + "/cfg/gamesifter-drivers.cfg", "Astro Miner,astromin,1981,Lumen Arcade,,Shooter,Space\n"
                                                       "Galaxy Grocer,galgroc,1983,Lumen Arcade,,Shooter,Space\n"
                                                       "Pac Planet,pacplan,1982,Lumen Arcade,,Maze,Arcade\n"
                                                       "Space Pacer,spacepac,1984,Lumen Arcade,,Racing,Arcade\n");
        MakeEmulatorRecord(card);
        program = std::make_unique<DesktopProgram>(x, card, temp.path);
        ASSERT_FALSE(program->WaitForList().empty()) << program->Output();
    }

    void ExpectLaunchedWith(const std::string& part)
    {
        std::string launched = LaunchedWith(card);
        EXPECT_NE(launched.find(part), std::string::npos) << "the emulator got: " << launched << "\n" << program->Output();
    }

    TempFolder temp;
    XServer x{ 800, 600 };
    std::string card = temp.path + "/card";
    std::unique_ptr<DesktopProgram> program;
};

// Typed on the PC's keyboard, each letter is its on-screen key pressed: the
// highlight moves onto it, as the console would show. The letters that are
// buttons elsewhere (A, B, X, Y, Q, W) type too; BackSpace deletes, Ctrl
// with a letter is its button (Ctrl+B deletes as B does), and Enter
// applies: the list of *PAC*, whose first game A then starts.
TEST_F(DesktopTyping, PacOnTheKeyboardScreenAndEnterGiveTheListOfPac)
{
    x.Run("xdotool key x");
    Pause(500);
    x.Run("xdotool type --delay 120 abxyqw");
    x.Run("xdotool key --delay 120 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    x.Run("xdotool type --delay 120 pacq");
    x.Run("xdotool key --delay 120 ctrl+b");
    Pause(500);
    Picture keyboard = SavedScreen(x, *program, card, 1);
    ASSERT_EQ(keyboard.width, 320) << program->Output();
    // The highlighted key's outline runs three pixels left of its label:
    // around Q (at 100, 85), the last typed, which B took off the text
    // again; not around A (44, 55), where the keyboard opened, nor C.
    const Uint32 highlight = 0x4876FF & 0xF8FCF8;
    EXPECT_EQ(keyboard.At(97, 90) & 0xF8FCF8, highlight);
    EXPECT_NE(keyboard.At(41, 60) & 0xF8FCF8, highlight);
    EXPECT_NE(keyboard.At(69, 60) & 0xF8FCF8, highlight);
    x.Run("xdotool key Return");
    Pause(800);
    x.Run("xdotool key a");
    ExpectLaunchedWith("-state 0,0,0,\"PAC\",0 pacplan");
}

// Escape closes the menu as START does: Down then moves the list, and A
// starts its second game. On the keyboard it applies the text as X does.
TEST_F(DesktopTyping, EscapeClosesTheMenuBarAndTheKeyboard)
{
    x.Run("xdotool key --delay 400 Return Escape Down");
    x.Run("xdotool key --delay 400 x");
    x.Run("xdotool type --delay 120 pac");
    x.Run("xdotool key --delay 400 Escape Down a");
    ExpectLaunchedWith("-state 0,0,1,\"PAC\",1 spacepac");
}

}
