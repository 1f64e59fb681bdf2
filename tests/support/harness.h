// What the tests share: a card folder in a temporary directory, the console
// caught as text, the program's exit caught in-process, whole runs of the
// program binary, and the pixels of the screen.
#ifndef GAMESIFTER_TEST_HARNESS_H
#define GAMESIFTER_TEST_HARNESS_H

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

// A fresh temporary folder, made the current directory for the test, with
// an empty cfg/ inside; removed afterwards.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;
};

// The bundled card copied to <tmp>/sel with the program binary beside it.
class BundledCardTest : public CardTest {
protected:
    void SetUp() override;
    std::string card;
    std::string program;
};

// Everything written to standard output between Start and Stop.
class ConsoleCapture {
public:
    void Start();
    std::string Stop();
    ~ConsoleCapture();

private:
    int saved = -1;
    std::string file;
};

// Runs `body`; returns the status it ended the program with, or -1 when it
// returned normally.
int CatchExit(const std::function<void()>& body);

// Schedules a press of `button` `after` ms from now, held for `hold` ms.
void PressLater(Uint32 after, int button = 12, Uint32 hold = 20);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments and extra environment entries, stdin closed.
RunResult RunBinary(const std::string& path, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {});

// The same, started and left running: its console can be read while it runs.
struct RunningBinary {
    pid_t pid = -1;
    std::string outName;
    std::string errName;
};
// With `outputFd`, its standard output goes there instead (a pipe the test
// reads, or lets fill up to hold the program at a console line).
RunningBinary StartBinary(const std::string& path, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}, int outputFd = -1);
// Its standard output so far.
std::string OutputSoFar(const RunningBinary& running);
// Waits for it to end; after `killAfterSeconds` (when not negative) it is
// killed, and the status tells so (128 + SIGKILL).
RunResult FinishBinary(RunningBinary& running, int killAfterSeconds = -1);

// Copies the program binary to `path` (folders made as needed).
void InstallProgram(const std::string& path);

// The screen pixel at (x, y) and a colour mapped to the screen's format.
Uint32 ScreenPixel(int x, int y);
Uint32 ScreenColour(Uint8 r, Uint8 g, Uint8 b);

// Loads a screenshot saved by the test platform and makes it the screen
// that ScreenPixel and ScreenColour read, in the screen's 5-6-5 layout.
// For after the program closed its own screen.
void ReadScreenshotAsScreen(const std::string& path);

// Writes a drivers file with one game per short name and reads it quietly.
void ReadCatalogueOf(const std::vector<std::string>& shortNames);

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// `text` with what a pattern's worker measured ("it took 3.1 MB and 4 ms
// here, ...;" in a refusal) put as "it ...;": the figures differ from one
// machine and build to the next, the rest of the line does not.
std::string WithoutTrialFigures(const std::string& text);

#endif
