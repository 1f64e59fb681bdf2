// The input loop on the virtual clock: which changes become events, the
// bounce window, auto-repeat, the idle handler and nested loops.
#include "support/harness.h"

#include "config/settings.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "platform/test_platform.h"
#include "report/report.h"
#include "ui/eventloop.h"

#include <tuple>

namespace {

// A scripted state of one button at a moment of the virtual clock, in milliseconds; `down` is 1
// for a press and 0 for a release.
struct Change {
    Uint32 time;
    int button;
    int down;
};

// What was seen and when. The comparison lets whole lists go into one EXPECT_EQ, so a late, extra
// or missing event fails a test just as a wrong button does.
struct Event {
    Uint32 time;
    int type;
    int button;
    bool operator==(const Event& o) const { return std::tie(time, type, button) == std::tie(o.time, o.type, o.button); }
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << "{" << e.time << ", " << (e.type == SDL_JOYBUTTONDOWN ? "down" : "up") << ", " << e.button << "}";
}

const int Down = SDL_JOYBUTTONDOWN;
const int Up = SDL_JOYBUTTONUP;

// The handlers are static because the loop calls them without a fixture object, so what they
// record lives in static lists. SetUp has to empty these, or one test's events would show up in
// the next.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestResetPlatform();
        InitVideo();
        dispatched.clear();
        idleTimes.clear();
    }
    void Script(const std::vector<Change>& changes)
    {
        for (const Change& c : changes)
            TestScriptButton(c.time, c.button, c.down);
    }
    // Runs the loop until a press of the stop button at `stopAt`.
    int RunUntil(Uint32 stopAt, KeyHandler handler = Record)
    {
        TestScriptPress(stopAt, StopButton, 20);
        return RunEventLoop(handler, RecordIdle);
    }
    static int Record(int button, const Uint8*)
    {
        // The stop press ends the loop with 7 and is not recorded, so the expected lists hold just
        // the scripted buttons.
        if (button == StopButton)
            return 7;
        // A key handler is told of presses and repeats but not of releases, hence the fixed Down.
        dispatched.push_back(Event{TestClock(), Down, button});
        return 0;
    }
    static int RecordIdle()
    {
        idleTimes.push_back(TestClock());
        return 0;
    }
    std::vector<Uint32> DispatchTimes(int button)
    {
        std::vector<Uint32> times;
        for (const Event& e : dispatched)
            if (e.button == button)
                times.push_back(e.time);
        return times;
    }
    // A button the poller does report, and one that no script run through RunUntil uses itself.
    static const int StopButton = 17;
    static std::vector<Event> dispatched;
    static std::vector<Uint32> idleTimes;
};

std::vector<Event> LoopTest::dispatched;
std::vector<Uint32> LoopTest::idleTimes;

// Polls until the clock reaches `end`, keeping the reported events.
std::vector<Event> PollUntil(Uint32 end)
{
    std::vector<Event> events;
    SDL_Event event;
    // Nothing here moves the clock but the polling itself. An event gets the clock's reading after
    // the poll that returned it.
    while (TestClock() < end) {
        PollButtons(&event);
        if (event.type != SDL_NOEVENT)
            events.push_back(Event{TestClock(), event.type, event.jbutton.button});
    }
    return events;
}

struct PollCase {
    const char* name;
    std::vector<Change> script;
    std::vector<Event> expected;
};

TEST_F(LoopTest, PollerReportsOneChangeAPollInItsOrderWithABounceWindowPerButton)
{
    // A change that is not reported still updates the remembered state, so it does not turn up on
    // a later poll. With START and 12 both down at 100, the one report goes to 12, and 101 brings
    // nothing for START. Likewise a release lost at 130 leaves button 4 known as up, so the press
    // at 200 gives a second Down with no Up between them.
    const PollCase cases[] = {
        {"START and 12 together: 12 comes first, START is lost",
         {{100, 8, 1}, {100, 12, 1}, {300, 8, 0}, {300, 12, 0}},
         {{100, Down, 12}, {300, Up, 12}}},
        {"a release inside the window is lost for good",
         {{100, 4, 1}, {130, 4, 0}},
         {{100, Down, 4}}},
        {"after a lost release the next press is a change again",
         {{100, 4, 1}, {130, 4, 0}, {200, 4, 1}},
         {{100, Down, 4}, {200, Down, 4}}},
        {"exactly 50 ms is still inside the window",
         {{100, 6, 1}, {150, 6, 0}},
         {{100, Down, 6}}},
        {"51 ms is past it",
         {{100, 6, 1}, {151, 6, 0}},
         {{100, Down, 6}, {151, Up, 6}}},
        {"the window is per button",
         {{100, 4, 1}, {110, 0, 1}, {120, 4, 0}, {200, 0, 0}},
         {{100, Down, 4}, {110, Down, 0}, {200, Up, 0}}},
        {"changes in the first 50 ms after start are dropped",
         {{30, 13, 1}, {200, 13, 0}},
         {{200, Up, 13}}},
        {"diagonals and the stick press are never reported",
         {{100, 1, 1}, {100, 3, 1}, {100, 5, 1}, {100, 7, 1}, {100, 18, 1}, {300, 18, 0}},
         {}},
        {"every reported button, in priority order",
         {{100, 9, 1}, {100, 8, 1}, {100, 17, 1}, {100, 16, 1}, {100, 11, 1}, {100, 10, 1}, {100, 15, 1},
          {100, 14, 1}, {100, 13, 1}, {100, 12, 1}, {100, 6, 1}, {100, 2, 1}, {100, 4, 1}, {100, 0, 1}},
         {{100, Down, 0}}},
    };
    for (const PollCase& c : cases) {
        TestResetPlatform();
        // The clock starts again for each case, so event times kept from the case before would lie
        // ahead of it and upset the bounce window. Zero also explains the dropped press at 30: it
        // is only 30 ms after "the last event".
        for (int b = 0; b < ButtonCount; b++)
            LastEventTime[b] = 0;
        Script(c.script);
        EXPECT_EQ(PollUntil(600), c.expected) << c.name;
    }
}

TEST_F(LoopTest, HeldStateOfALostChangeStaysReadable)
{
    // Both presses fall on the same poll, which can report only one of them, yet ButtonState must
    // show both as held.
    Script({{100, 12, 1}, {100, 9, 1}});
    PollUntil(120);
    EXPECT_TRUE(ButtonState[9]);
    EXPECT_TRUE(ButtonState[12]);
}

TEST_F(LoopTest, RepeatsAfterTheDelayThenAtTheRate)
{
    ConfigSettings.RepeatDelay = 500;
    ConfigSettings.RepeatRate = 50;
    Script({{100, 4, 1}, {1100, 4, 0}});
    EXPECT_EQ(RunUntil(1300), 7);
    // A repeat needs more than the limit to have passed: 100 + 501 = 601, then 51 ms each time.
    // After 1060 the next would be due at 1111, but the button is up at 1100.
    EXPECT_EQ(DispatchTimes(4), (std::vector<Uint32>{100, 601, 652, 703, 754, 805, 856, 907, 958, 1009, 1060}));
}

TEST_F(LoopTest, UnsetDelayAndRateRepeatWheneverTheClockMoved)
{
    Script({{100, 4, 1}, {110, 4, 0}});
    RunUntil(300);
    // With limits of 0, one millisecond is enough for a repeat. The release at 110 is inside the
    // bounce window and gives no event, but the repeats stop there all the same because the
    // button's state is up.
    std::vector<Uint32> expected;
    for (Uint32 t = 100; t < 110; t++)
        expected.push_back(t);
    EXPECT_EQ(DispatchTimes(4), expected);
}

TEST_F(LoopTest, RepeatIntervalsCountTheHandlersOwnTime)
{
    ConfigSettings.RepeatDelay = 500;
    ConfigSettings.RepeatRate = 50;
    Script({{100, 4, 1}, {900, 4, 0}});
    RunUntil(1300, [](int button, const Uint8* state) {
        if (button == 4)
            PlatformDelay(80);
        return Record(button, state);
    });
    // Times are taken after each slow call, which starts at its dispatch.
    std::vector<Uint32> times = DispatchTimes(4);
    // The second call starts at 601, counted from the first call's start at 100 and not from its
    // end at 180, and is recorded 80 ms later. By then 80 ms of the 50 ms rate are used up, so the
    // third starts on the next pass, at 682, and is recorded at 762.
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(times[0], 180u);
    EXPECT_EQ(times[1], 681u);
    EXPECT_EQ(times[2], 762u);
}

TEST_F(LoopTest, NegativeLimitRepeatsOnEveryPassEvenWhenTheClockStandsStill)
{
    ConfigSettings.RepeatDelay = -1;
    ConfigSettings.RepeatRate = -1;
    Script({{100, 4, 1}});
    static int calls;
    calls = 0;
    int result = RunEventLoop(
        [](int, const Uint8*) {
            // From the first call on the clock stays at 100, so the time passed is 0, which still
            // exceeds -1. Only the fifth call's result ends the loop.
            TestSetUpdateStep(0);
            return ++calls == 5 ? 1 : 0;
        },
        [] { return 0; });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(TestClock(), 100u);
}

TEST_F(LoopTest, ReleaseOfAnotherButtonEndsTheRepeat)
{
    ConfigSettings.RepeatDelay = 300;
    ConfigSettings.RepeatRate = 50;
    // Button 4 would first repeat at 401, but the release of 13 at 320, 70 ms after its press and
    // so past the bounce window, ends the hold before that. Button 4 stays down until 2000 without
    // another dispatch.
    Script({{100, 4, 1}, {250, 13, 1}, {320, 13, 0}, {2000, 4, 0}});
    RunUntil(2100);
    EXPECT_EQ(DispatchTimes(4), std::vector<Uint32>{100});
    EXPECT_EQ(DispatchTimes(13), std::vector<Uint32>{250});
}

TEST_F(LoopTest, BounceAfterAPressEndsTheHoldWithoutRepeats)
{
    // The hold ends at 110, when the state reads up. The press at 120 is only 20 ms after the
    // reported one, so it is dropped and starts no new hold, although the button then stays down
    // until 600.
    Script({{100, 4, 1}, {110, 4, 0}, {120, 4, 1}, {600, 4, 0}});
    RunUntil(800);
    EXPECT_EQ(DispatchTimes(4), (std::vector<Uint32>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
}

TEST_F(LoopTest, IdleHandlerRunsOnlyWhileNothingIsHeldAndJoystickEventsAreOff)
{
    // A delay longer than the whole run keeps repeats out of the way.
    ConfigSettings.RepeatDelay = 10000;
    Script({{100, 4, 1}, {400, 4, 0}});
    static int eventState;
    RunUntil(600, [](int button, const Uint8* state) {
        // SDL_QUERY reads the setting without changing it, here from inside the running loop.
        eventState = SDL_JoystickEventState(SDL_QUERY);
        return Record(button, state);
    });
    EXPECT_EQ(eventState, SDL_IGNORE);
    ASSERT_FALSE(idleTimes.empty());
    for (Uint32 t : idleTimes)
        EXPECT_TRUE(t < 100 || t > 400) << t;
    EXPECT_EQ(idleTimes.front(), 1u);
    EXPECT_TRUE(std::find(idleTimes.begin(), idleTimes.end(), 401u) != idleTimes.end());
}

// A screen closed by a key a PC types, between two button events: the
// idle handler's result ends the loop as the key handler's does. Idle
// passes while a button is held never come, so the held down waits.
TEST_F(LoopTest, AnIdleHandlersNonZeroResultEndsTheLoop)
{
    ConfigSettings.RepeatDelay = 10000;
    Script({{100, 4, 1}, {400, 4, 0}});
    static Uint32 closeAt;
    // The time falls in the middle of the hold from 100 to 400, so the idle handler first gets to
    // see it at 401.
    closeAt = 300;
    int result = RunEventLoop(Record, [] { return TestClock() >= closeAt ? 5 : 0; });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(TestClock(), 401u);
    EXPECT_EQ(dispatched, (std::vector<Event>{{100, Down, 4}}));
}

TEST_F(LoopTest, NestedLoopReturnsAndTheOuterLoopGoesOnSanely)
{
    ConfigSettings.RepeatDelay = 100;
    ConfigSettings.RepeatRate = 100;
    // START opens an inner screen that 12 closes; then down in the outer one.
    Script({{100, 8, 1}, {150, 8, 0}, {300, 12, 1}, {340, 12, 0}, {600, 4, 1}, {630, 4, 0}});
    static std::vector<Event> inner;
    inner.clear();
    RunUntil(900, [](int button, const Uint8* state) {
        int result = Record(button, state);
        // The inner loop runs inside the outer one's handler call. It returns at 300 with 12 still
        // down until 340, so the release is awaited before the outer loop goes on. By then more
        // than the 100 ms delay has passed since START's press, so elapsed time alone would call
        // for a repeat.
        if (button == 8) {
            int closed = RunEventLoop(
                [](int b, const Uint8*) {
                    inner.push_back(Event{TestClock(), Down, b});
                    return b == 12 ? 1 : 0;
                },
                [] { return 0; });
            EXPECT_EQ(closed, 1);
            WaitForButtonRelease();
        }
        return result;
    });
    EXPECT_EQ(inner, (std::vector<Event>{{300, Down, 12}}));
    // The outer loop still took START as held: it is up, so no repeat.
    EXPECT_EQ(dispatched, (std::vector<Event>{{100, Down, 8}, {600, Down, 4}}));
}

}
