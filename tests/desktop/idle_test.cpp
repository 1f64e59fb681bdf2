// The desktop program waiting on the list takes a few percent of one core,
// measured from the processor time the kernel counts for it.
#include "xdesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

TEST(DesktopIdle, WaitingTenSecondsOnTheListTakesUnderATenthOfACore)
{
    TempFolder temp;
    XServer x(1920, 1080);
    ASSERT_TRUE(x.Running());
    CopyBundledCard(temp.path + "/card");
    DesktopProgram program(x, temp.path + "/card", temp.path);
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    double startWall = Now();
    double startProcessor = ProcessorSeconds(program.pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double share = (ProcessorSeconds(program.pid) - startProcessor) / (Now() - startWall);
    printf("idle on the list: %.1f %% of one core\n", share * 100);
    EXPECT_LT(share, 0.10);
}

}
