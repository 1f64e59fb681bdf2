// Controls of the test build's platform: scripted buttons on a virtual clock,
// and an exit and exec that a test can catch.
#ifndef GAMESIFTER_TEST_PLATFORM_H
#define GAMESIFTER_TEST_PLATFORM_H

#include <SDL.h>
#include <setjmp.h>

// The clock stands still except that every button update moves it on by
// 1 ms and every delay by its length.
Uint32 TestClock();

// How far each button update moves the clock (1 ms unless set; 0 stops it).
void TestSetUpdateStep(Uint32 milliseconds);

// Forgets the script, releases every button and sets the clock to 0.
void TestResetPlatform();

// Button `button` goes down (down != 0) or up when the clock reaches `time`.
void TestScriptButton(Uint32 time, int button, int down);
// Shorthand: down at `time`, up `holdMs` later.
void TestScriptPress(Uint32 time, int button, Uint32 holdMs);

// Saves the screen as a BMP file at the first button update at or after
// `time`. A whole run takes these from GAMESIFTER_TEST_SCREENSHOTS, a list
// of time:path pairs such as "900:/tmp/list.bmp".
void TestSaveScreenAt(Uint32 time, const char* path);

// When set, every message box is dismissed by a press that arrives by itself.
void TestSetAutoDismiss(int on);

// How many times slower than this machine the console is taken to be, and
// so how much CPU time a filter's pattern worker may take here: a larger
// factor ends costly patterns sooner. GAMESIFTER_TEST_CONSOLE_SLOWDOWN
// sets it for a whole run (a run under a profiler needs a smaller one).
void TestSetConsoleSlowdown(double factor);

// An idle script ends the run: once the clock is this far past the last
// scripted change, the process ends with TestScriptEndedStatus.
const Uint32 TestScriptIdleLimit = 60000;
const int TestScriptEndedStatus = 99;

// When TestExitJump is set, PlatformExit stores the status in TestExitStatus
// and jumps there instead of ending the process.
extern jmp_buf* TestExitJump;
extern int TestExitStatus;

// When set, PlatformExec calls this instead of replacing the process.
typedef int (*TestExecHook)(const char* path, char* const argv[]);
extern TestExecHook TestExec;

#endif
