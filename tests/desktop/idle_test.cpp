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

// User and system time of a process so far, in seconds (/proc/PID/stat).
double ProcessorSeconds(pid_t pid)
{
    std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which is in parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return double(user + system) / sysconf(_SC_CLK_TCK);
}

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
