// The console log line, the message box with its button waits, and the
// fatal stop.
#include "support/glyphs.h"
#include "support/harness.h"

#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "platform/test_platform.h"
#include "report/report.h"

namespace {

// Runs the message box, log line and fatal stop on a test platform whose clock and button presses
// are scripted, so the waits pass without a person. A box test queues its presses first, then
// opens the box, usually through Show, which captures the console and catches a program end. What
// is left afterwards is compared: console text, pixels, clock or joystick state. The platform is
// reset before each box test because the clock, script and screen are shared.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { TestResetPlatform(); }

    // Shows a box with `text`; the status when the program ended instead
    // (99: nothing dismissed it), or -1.
    int Show(const char* text)
    {
        console.Start();
        // The text goes in as an argument to "%s", so percent signs in it must come out unchanged.
        int status = CatchExit([&] { MessageBox("%s", text); });
        out = console.Stop();
        return status;
    }

    ConsoleCapture console;
    std::string out;
};

TEST(LogLineTest, AddsOneLineFeedAndCutsAt1023Characters)
{
    ConsoleCapture console;
    console.Start();
    LogLine("Program = %s\n", "x");
    // The cut comes before the line feed is added: 2000 letters give 1023 and then the line feed.
    // The format's own line feed above is kept, which makes two.
    LogLine("%s", std::string(2000, 'a').c_str());
    EXPECT_EQ(console.Stop(), "Program = x\n\n" + std::string(1023, 'a') + "\n");
}

TEST_F(MessageBoxTest, WhiteTextAtTenTwentyOnBlack)
{
    InitVideo();
    ClearScreen();
    PressLater(10);
    ASSERT_EQ(Show("Hi %d"), -1);
    EXPECT_EQ(out, "Pause: Hi %d\n");
    Uint32 white = ScreenColour(255, 255, 255), black = ScreenColour(0, 0, 0);
    const char* text = "Hi %d";
    for (int i = 0; text[i]; i++)
        EXPECT_EQ(GlyphMismatches(Face7x13Bold(), text[i], 10 + i * 7, 20, white, black), 0) << i;
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            // Five characters of 7 by 13 pixels fill x 10 to 44 and y 20 to 32; the rest of the
            // screen must be black.
            if (y >= 20 && y < 33 && x >= 10 && x < 10 + 5 * 7)
                continue;
            ASSERT_EQ(ScreenPixel(x, y), black) << x << "," << y;
        }
    }
}

TEST_F(MessageBoxTest, OpensTheScreenItself)
{
    ASSERT_EQ(ScreenSurface, nullptr);
    PressLater(10);
    ASSERT_EQ(Show("early"), -1);
    ASSERT_NE(ScreenSurface, nullptr);
}

TEST_F(MessageBoxTest, LeavesTheTextColourAlone)
{
    SetTextColour(1, 2, 3, 4);
    PressLater(10);
    Show("x");
    EXPECT_EQ(TextColour.red, 1);
    EXPECT_EQ(TextColour.alpha, 4);
}

// The press that led to the box came while a screen polled the buttons
// with joystick events ignored.
void HoldBeforeTheBox(int button, Uint32 releaseAt)
{
    InitVideo();
    SDL_JoystickEventState(SDL_IGNORE);
    TestScriptButton(0, button, 1);
    TestScriptButton(releaseAt, button, 0);
    // Polling now takes in the press at time 0, so the button already counts as down when the box
    // opens.
    PlatformUpdateButtons();
}

TEST_F(MessageBoxTest, ButtonHeldFromBeforeDoesNotDismiss)
{
    HoldBeforeTheBox(4, 300);
    // The release at 300 is the last scripted change, and a release alone does not dismiss the
    // box, so the script runs out.
    EXPECT_EQ(Show("held"), TestScriptEndedStatus);
}

TEST_F(MessageBoxTest, ButtonHeldFromBeforeThenANewPressDismisses)
{
    HoldBeforeTheBox(4, 300);
    TestScriptPress(1000, 13, 30);
    EXPECT_EQ(Show("held"), -1);
    EXPECT_GE(TestClock(), 1030u);
}

TEST_F(MessageBoxTest, PressDuringTheFirstWaitDismissesOnceAllAreUp)
{
    HoldBeforeTheBox(4, 400);
    TestScriptPress(100, 12, 50);
    EXPECT_EQ(Show("chord"), -1);
    // Button 12 is up again at 150, but button 4 stays down until 400. The box closes then,
    // without needing another press.
    EXPECT_GE(TestClock(), 400u);
    EXPECT_LT(TestClock(), 500u);
}

TEST_F(MessageBoxTest, WaitsForTheDismissingButtonToBeReleased)
{
    PressLater(10, 9, 700);
    EXPECT_EQ(Show("release"), -1);
    // Pressed at 10 and held for 700, the button comes up at 710.
    EXPECT_GE(TestClock(), 710u);
}

TEST_F(MessageBoxTest, RestoresTheJoystickEventState)
{
    InitVideo();
    // Both states are tried, since a box that always left the same one behind would pass with just
    // one of them.
    for (int state : {SDL_IGNORE, SDL_ENABLE}) {
        SDL_JoystickEventState(state);
        PressLater(10);
        ASSERT_EQ(Show("state"), -1);
        EXPECT_EQ(SDL_JoystickEventState(SDL_QUERY), state);
    }
}

TEST_F(MessageBoxTest, PressesQueuedBeforeTheBoxDoNotDismissIt)
{
    InitVideo();
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    SDL_Event button = {};
    button.type = SDL_JOYBUTTONDOWN;
    SDL_PushEvent(&button);
    // The queued events are already waiting when the box opens; only this scripted press at 500
    // may close it.
    PressLater(500);
    EXPECT_EQ(Show("stale"), -1);
    EXPECT_GE(TestClock(), 500u);
}

TEST_F(MessageBoxTest, TextLongerThanTheBufferIsCut)
{
    PressLater(10);
    std::string text(5000, 'z');
    Show(text.c_str());
    EXPECT_EQ(out, "Pause: " + std::string(4095, 'z') + "\n");
}

TEST_F(MessageBoxTest, FatalErrorShowsPercentOnceAndEndsWithStatusZero)
{
    PressLater(10);
    console.Start();
    // The argument ends in a lone percent sign, so formatting the finished message a second time
    // would garble it.
    int status = CatchExit([] { FatalError("Unknown field |%s|", "%d%s%"); });
    out = console.Stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Pause: Unknown field |%d%s%|\n");
}

}
