// A PC pad: its buttons are the console's by number, its first hat and its
// first two axes the console's stick. The program reads a pad simulated
// through SDL's joystick interface: a FIFO that SDL opens as a Linux
// joystick device (SDL_JOYSTICK_DEVICE), with two axes and a hat on the
// next two axes (SDL_LINUX_JOYSTICK), fed the kernel's joystick events.
#include "xdesktop.h"

#include "platform/desktop_pad.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

TEST(DesktopPad, TheHatAndTheStickGiveTheConsolesDirectionsPastTheDeadZone)
{
    const struct {
        Uint8 hat;
        Sint16 x, y;
        int button;
    } cases[] = {
        { SDL_HAT_CENTERED, 0, 0, -1 },
        { SDL_HAT_UP, 0, 0, 0 },
        { SDL_HAT_LEFTUP, 0, 0, 1 },
        { SDL_HAT_LEFT, 0, 0, 2 },
        { SDL_HAT_LEFTDOWN, 0, 0, 3 },
        { SDL_HAT_DOWN, 0, 0, 4 },
        { SDL_HAT_RIGHTDOWN, 0, 0, 5 },
        { SDL_HAT_RIGHT, 0, 0, 6 },
        { SDL_HAT_RIGHTUP, 0, 0, 7 },
        // The hat wins over the stick unless it is centred.
        { SDL_HAT_UP, 32767, 0, 0 },
        // The dead zone is a circle: the stick's length, whichever way.
        { SDL_HAT_CENTERED, PadDeadZone, 0, -1 },
        { SDL_HAT_CENTERED, PadDeadZone + 1, 0, 6 },
        { SDL_HAT_CENTERED, 0, -PadDeadZone - 1, 0 },
        { SDL_HAT_CENTERED, 5792, 5792, -1 },   // 8191.1 long, at 45 degrees
        { SDL_HAT_CENTERED, 5793, 5793, 5 },    // 8192.5 long
        { SDL_HAT_CENTERED, 7000, -4000, -1 },  // 8062 long
        { SDL_HAT_CENTERED, 7500, -4000, 7 },   // 8500 long, 28 degrees off the axis
        { SDL_HAT_CENTERED, -32768, 0, 2 },
        { SDL_HAT_CENTERED, 0, -32768, 0 },
        { SDL_HAT_CENTERED, 0, 32767, 4 },
        // Within 22.5 degrees of an axis it is that axis; past it, a
        // diagonal, just past the dead zone as at the axis' end.
        { SDL_HAT_CENTERED, 13000, 32767, 4 },
        { SDL_HAT_CENTERED, 14000, 32767, 5 },
        { SDL_HAT_CENTERED, -32768, -14000, 1 },
        { SDL_HAT_CENTERED, -32768, 13000, 2 },
        { SDL_HAT_CENTERED, 20000, -20000, 7 },
        { SDL_HAT_CENTERED, -20000, 20000, 3 },
        { SDL_HAT_CENTERED, 9000, 8000, 5 },    // 41.6 degrees off the axis
        { SDL_HAT_CENTERED, 9000, 3700, 6 },    // 22.35 degrees
        { SDL_HAT_CENTERED, 9000, 3750, 5 },    // 22.62 degrees
        { SDL_HAT_CENTERED, -3700, -9000, 0 },
        { SDL_HAT_CENTERED, -3750, -9000, 1 },
        { SDL_HAT_CENTERED, 3750, 9000, 5 },
        { SDL_HAT_CENTERED, -9000, 3750, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadDirection(c.hat, c.x, c.y), c.button) << "hat " << int(c.hat) << ", x " << c.x << ", y " << c.y;
}

// A joystick device that is a FIFO of the test's own.
class SimulatedPad {
public:
    explicit SimulatedPad(const std::string& path) : path(path)
    {
        // Open both ways, so that SDL's open for reading does not wait for
        // a writer, and what is written stays until it is read.
        if (mkfifo(path.c_str(), 0600) == 0)
            fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
    }
    ~SimulatedPad()
    {
        if (fd >= 0)
            close(fd);
    }
    bool Ready() const { return fd >= 0; }
    std::map<std::string, std::string> Environment() const
    {
        return { { "SDL_JOYSTICK_DEVICE", path }, { "SDL_LINUX_JOYSTICK", "'" + path + "' 2 1 0" } };
    }
    void Send(Uint8 type, Uint8 number, Sint16 value)
    {
        js_event event = {};
        event.type = type;
        event.number = number;
        event.value = value;
        ASSERT_EQ(write(fd, &event, sizeof event), (ssize_t)sizeof event);
    }
    void Axis(int number, int value) { Send(JS_EVENT_AXIS, (Uint8)number, (Sint16)value); }
    void Button(int number, bool down) { Send(JS_EVENT_BUTTON, (Uint8)number, down ? 1 : 0); }

private:
    std::string path;
    int fd = -1;
};

// Each move of the pad is held a second and let go; the card's Repeat-Delay
// is longer, so that no move repeats. The row the list reached is read from
// the state the selector passes to the emulator when A starts the game.
TEST(DesktopPad, MovesTheListWithItsHatStickAndButtons)
{
    TempFolder temp;
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCardWithGames(card, 300);
    InstallRecordingEmulator(card);
    std::string config = ReadText(card + "/cfg/gamesifter.cfg");
    WriteText(card + "/cfg/gamesifter.cfg", std::regex_replace(config, std::regex("Repeat-Delay *= *[0-9]+"), "Repeat-Delay = 5000"));
    SimulatedPad pad(temp.path + "/pad");
    ASSERT_TRUE(pad.Ready());
    DesktopProgram program(x, card, temp.path, {}, pad.Environment());
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();

    // Axes 0 and 1 are the stick, 2 and 3 the hat's across and down.
    const struct {
        const char* move;
        int axisX, x, axisY, y; // axis -1: none
        int button;              // -1: none
        int rows;                // how far the list moves
    } moves[] = {
        { "stick down", 0, 0, 1, 32767, -1, 1 },
        { "hat down", 2, 0, 3, 32767, -1, 1 },
        { "hat right", 2, 32767, 3, 0, -1, 10 },
        { "stick right, a little down", 0, 20000, 1, 5000, -1, 10 },
        { "stick down within the dead zone", 0, 0, 1, PadDeadZone, -1, 0 },
        { "stick down-right, a diagonal", 0, 25000, 1, 25000, -1, 0 },
        { "stick just past the dead zone, 41.6 degrees off the axis", 0, 9000, 1, 8000, -1, 0 },
        { "stick left", 0, -32768, 1, 0, -1, -10 },
        { "button 0", -1, 0, -1, 0, 0, -1 },
        { "stick up, a little right", 0, 9000, 1, -30000, -1, -1 },
    };
    int row = 0;
    for (const auto& m : moves) {
        if (m.button >= 0) {
            pad.Button(m.button, true);
            Pause(1000);
            pad.Button(m.button, false);
        } else {
            pad.Axis(m.axisX, m.x);
            pad.Axis(m.axisY, m.y);
            Pause(1000);
            pad.Axis(m.axisX, 0);
            pad.Axis(m.axisY, 0);
        }
        Pause(300);
        row += m.rows;
    }
    x.Run("xdotool key a");
    std::string launched = LaunchedWith(card);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(launched, m, std::regex("-state [0-9]+,[0-9]+,([0-9]+),")))
        << "the emulator got: " << launched << "\n" << program.Output();
    EXPECT_EQ(std::stoi(m[1]), row);
}

// On the console the stick's directions are buttons, and a message box
// closes at the next button pressed: so does the pad's stick here. The box
// of a launch that failed comes after SDL was closed and started again, a
// joystick opened anew.
TEST(DesktopPad, TheStickClosesAMessageBox)
{
    TempFolder temp;
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    std::filesystem::remove(card + "/romrunner.gpe");
    SimulatedPad pad(temp.path + "/pad");
    ASSERT_TRUE(pad.Ready());
    DesktopProgram program(x, card, temp.path, {}, pad.Environment());
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    const std::string box = "Pause: Unable to launch ./romrunner.gpe";
    x.Run("xdotool key a");
    ASSERT_TRUE(program.WaitForOutput(box)) << program.Output();
    std::string window = x.Run("timeout 30 xdotool search --sync --name '^gamesifter - '");
    x.Run("xdotool windowfocus --sync " + window.substr(0, window.find('\n')));
    Pause(500);
    pad.Axis(1, 32767);
    Pause(300);
    pad.Axis(1, 0);
    Pause(500);
    // Back on the list, A launches again; had the box stayed, A would only
    // have closed it.
    x.Run("xdotool key a");
    Pause(1000);
    std::string out = program.Output();
    size_t first = out.find(box);
    EXPECT_NE(out.find(box, first + box.size()), std::string::npos) << out;
}

}

namespace {

// Presses pad button `button` for a fifth of a second and lets it go.
void Tap(SimulatedPad& pad, int button)
{
    pad.Button(button, true);
    Pause(200);
    pad.Button(button, false);
    Pause(400);
}

// The stick pushed down a fifth of a second, once.
void StickDown(SimulatedPad& pad)
{
    pad.Axis(1, 32767);
    Pause(200);
    pad.Axis(1, 0);
    Pause(400);
}

// A pad of today, an XInput pad of 11 buttons, through its default table:
// Start (7) opens the menu, the stick takes it to the next group, Back's
// neighbour Start (9) closes it; X (2) opens the keyboard, A (0) types
// its highlighted A, X applies, and A starts the game.
TEST(DesktopPad, APadOfElevenButtonsReachesTheMenuTheKeyboardAndALaunch)
{
    TempFolder temp;
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    InstallRecordingEmulator(card);
    SimulatedPad pad(temp.path + "/pad");
    ASSERT_TRUE(pad.Ready());
    auto env = pad.Environment();
    env["LD_PRELOAD"] = GAMESIFTER_PAD_SHIM;
    env["GAMESIFTER_TEST_PAD_BUTTONS"] = "11";
    DesktopProgram program(x, card, temp.path, {}, env);
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    Tap(pad, 7);
    StickDown(pad);
    Tap(pad, 9);
    Tap(pad, 2);
    Tap(pad, 0);
    Tap(pad, 2);
    Tap(pad, 0);
    std::string launched = LaunchedWith(card);
    EXPECT_TRUE(std::regex_search(launched, std::regex("-state 1,0,0,\"A\",[0-9]+ astromin")))
        << "the emulator got: " << launched << "\n" << program.Output();
}

// The user's key file (XDG_CONFIG_HOME/gamesifter/keys.cfg, or without an
// absolute XDG_CONFIG_HOME ~/.config/gamesifter/keys.cfg) gives Tab the A
// button and pad button 1 the X button; the lines it cannot read are
// named with their numbers and left out, and the rest holds.
TEST(DesktopPad, TheKeyFileRemapsAKeyAndAPadButtonAndNamesItsWrongLines)
{
    for (bool xdg : { true, false }) {
        SCOPED_TRACE(xdg ? "XDG_CONFIG_HOME" : "HOME");
        TempFolder temp;
        XServer x(800, 600);
        ASSERT_TRUE(x.Running());
        std::string card = temp.path + "/card";
        CopyBundledCard(card);
        InstallRecordingEmulator(card);
        std::string folder = temp.path + (xdg ? "/config/gamesifter" : "/home/.config/gamesifter");
        std::filesystem::create_directories(folder);
        std::string keys = folder + "/keys.cfg";
        WriteText(keys, "# a pad of two buttons and the Tab key\n"
                        "key tab = A\n"
                        "   pad 1 = x\n"
                        "key no such key = a\n"
                        "pad 3 = jump\n"
                        "pad 32 = a\n"
                        "fire = a\n"
                        "\n"
                        "key F12 = start\n");
        SimulatedPad pad(temp.path + "/pad");
        ASSERT_TRUE(pad.Ready());
        auto env = pad.Environment();
        env["XDG_CONFIG_HOME"] = xdg ? temp.path + "/config" : "config";
        env["HOME"] = temp.path + "/home";
        DesktopProgram program(x, card, temp.path, {}, env);
        ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
        Tap(pad, 1);
        x.Run("xdotool key --delay 300 Tab");
        Tap(pad, 1);
        x.Run("xdotool key --delay 300 Tab");
        std::string launched = LaunchedWith(card);
        EXPECT_NE(launched.find("-state 0,0,0,\"A\",0 astromin"), std::string::npos)
            << "the emulator got: " << launched << "\n" << program.Output();
        std::string out = program.Output();
        const std::string at = "gamesifter: " + keys + ":";
        for (const std::string& line : {
                 "Reading keys from " + keys + "\n",
                 at + "4: no key is called \"no such key\"; the line is left out\n",
                 at + "5: no console button is called \"jump\" (0 to 18, a name such as A or START, or none); the line is left out\n",
                 at + "6: no pad button is called \"32\" (0 to 31); the line is left out\n",
                 at + "7: \"fire = a\" is not \"key NAME = BUTTON\" nor \"pad N = BUTTON\"; the line is left out\n",
                 at + "9: f12 is the window's own (F11 full screen, F12 the screenshot); the line is left out\n" })
            EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
        EXPECT_EQ(out.find(at + "1:"), std::string::npos) << out;
        EXPECT_EQ(out.find(at + "8:"), std::string::npos) << out;
    }
}

}
