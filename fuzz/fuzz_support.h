// Shared by the fuzz targets: message boxes dismiss themselves and a fatal
// stop comes back to the fuzzer instead of ending the process.
#ifndef GAMESIFTER_FUZZ_SUPPORT_H
#define GAMESIFTER_FUZZ_SUPPORT_H

#include "platform/test_platform.h"
#include "report/report.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// A broken invariant is a crash for the fuzzer to report.
inline void Check(bool condition)
{
    if (!condition)
        abort();
}

// Once per process; the console would only slow the fuzzer down.
inline void FuzzSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Check(freopen("/dev/null", "w", stdout) != nullptr);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    TestResetPlatform();
    TestSetAutoDismiss(1);
}

// The text a box would show: formatted, and within the box's buffer.
inline void CheckBoxText(const char* text) { Check(strlen(text) < 4096); }

// For the parser targets, where drawing a box for every error would cost
// far more than the parse: boxes are formatted and checked, not drawn.
// messagebox_fuzz draws boxes of any text.
inline void FuzzLeaveBoxesUndrawn() { ReportSink.messageBox = CheckBoxText; }

// Runs body(); a fatal stop inside it returns here. True when it returned normally.
template <class Body>
bool RunCatchingExit(Body body)
{
    jmp_buf target;
    if (setjmp(target) != 0) {
        TestExitJump = NULL;
        return false;
    }
    TestExitJump = &target;
    body();
    TestExitJump = NULL;
    return true;
}

// The fuzzer's bytes as a NUL-terminated text (cut at the first NUL).
inline std::string FuzzText(const unsigned char* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

#endif
