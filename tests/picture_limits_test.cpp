// The picture reader against the corpus: what loads, what is refused and
// in what words, how fast and at what cost a bomb is refused, the colours
// of the layouts SDL_image gets wrong, and a reader that runs out of
// memory saying so.
#include "support/checkcard.h"
#include "support/harness.h"
#include "support/picturecorpus.h"
#include "support/png.h"

#include "gfx/picture.h"
#include "gfx/picturefile.h"
#include "gfx/screen.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

namespace {

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(strlen(field)));
    }
    return -1;
}

double Seconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Outcome {
    bool loaded = false;
    bool absent = false;
    // Processor time, which a loaded machine does not stretch, and time
    // on the clock, which a reader held in a call does.
    double seconds = 0;
    double wallSeconds = 0;
    // Growth of the peak resident size, -1 where it cannot be told.
    long growthKilobytes = -1;
    std::string why;
};

// The load in a child of its own, so that its peak is its own.
Outcome LoadInChild(const std::string& path)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return Outcome();
    pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = StatusKilobytes("VmHWM:");
        double start = Seconds(CLOCK_PROCESS_CPUTIME_ID), wallStart = Seconds(CLOCK_MONOTONIC);
        int absent = 0;
        SDL_Surface* picture = LoadPictureFile(path.c_str(), absent);
        double took = Seconds(CLOCK_PROCESS_CPUTIME_ID) - start, wall = Seconds(CLOCK_MONOTONIC) - wallStart;
        long after = StatusKilobytes("VmHWM:");
        std::string report = std::to_string(picture != nullptr) + " " + std::to_string(absent) + " " +
                             std::to_string(took) + " " + std::to_string(wall) + " " +
                             std::to_string(before < 0 ? -1 : after - before) + " " +
                             (picture == nullptr ? SDL_GetError() : "");
        if (write(pipes[1], report.data(), report.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(pipes[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, (size_t)got);
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    std::istringstream fields(report);
    int loaded = 0, absent = 0;
    fields >> loaded >> absent >> outcome.seconds >> outcome.wallSeconds >> outcome.growthKilobytes;
    std::getline(fields >> std::ws, outcome.why);
    outcome.loaded = loaded != 0;
    outcome.absent = absent != 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << ": the child ended with " << status;
    return outcome;
}

class PictureLimits : public CardTest {};

TEST_F(PictureLimits, TheCorpusLoadsOrIsRefusedAtOnceInItsOwnWords)
{
    for (const CorpusCase& c : PictureCorpus()) {
        const std::string path = dir + "/picture";
        std::filesystem::remove(path);
        c.make(path);
        Outcome outcome = LoadInChild(path);
        if (c.refusal.empty()) {
            EXPECT_TRUE(outcome.loaded) << c.name << ": " << outcome.why;
        } else {
            EXPECT_FALSE(outcome.loaded) << c.name;
            EXPECT_NE(outcome.why.find(c.refusal), std::string::npos) << c.name << ": " << outcome.why;
            EXPECT_FALSE(outcome.absent) << c.name;
        }
        if (c.bomb) {
            EXPECT_LT(outcome.seconds, 0.1) << c.name;
            EXPECT_LT(outcome.wallSeconds, 5) << c.name;
            if (outcome.growthKilobytes >= 0) {
                EXPECT_LT(outcome.growthKilobytes, 4096) << c.name;
            }
        }
        std::filesystem::remove(path);
    }
    Outcome missing = LoadInChild(dir + "/no-such.png");
    EXPECT_TRUE(missing.absent);
    EXPECT_EQ(missing.why, "Couldn't open " + dir + "/no-such.png");
    std::filesystem::create_directories(dir + "/folder.png");
    Outcome folder = LoadInChild(dir + "/folder.png");
    EXPECT_FALSE(folder.absent);
    EXPECT_EQ(folder.why, dir + "/folder.png is not a regular file");
}

// Grey samples of `bits` spread over the range, packed into rows.
std::string GreyRows(int width, int height, int bits, const std::vector<int>& samples)
{
    std::string rows;
    for (int y = 0; y < height; y++) {
        rows += '\0';
        std::string row((size_t)(width * bits + 7) / 8, '\0');
        for (int x = 0; x < width; x++) {
            int sample = samples[(size_t)(y * width + x)];
            if (bits == 16) {
                row[(size_t)x * 2] = (char)(sample >> 8);
                row[(size_t)x * 2 + 1] = (char)(sample & 0xFF);
            } else {
                int bit = x * bits;
                row[(size_t)bit / 8] = (char)(row[(size_t)bit / 8] | sample << (8 - bits - bit % 8));
            }
        }
        rows += row;
    }
    return rows;
}

// The same rows as Adam7's seven passes store them: each pass a picture of
// every pixel it takes, the passes that take none left out.
std::string Adam7GreyRows(int width, int height, int bits, const std::vector<int>& samples)
{
    static const int first[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    std::string rows;
    for (int pass = 0; pass < 7; pass++) {
        std::vector<int> taken;
        int passWidth = 0, passHeight = 0;
        for (int y = first[pass][1]; y < height; y += step[pass][1], passHeight++) {
            passWidth = 0;
            for (int x = first[pass][0]; x < width; x += step[pass][0], passWidth++)
                taken.push_back(samples[(size_t)(y * width + x)]);
        }
        if (passWidth > 0 && passHeight > 0)
            rows += GreyRows(passWidth, passHeight, bits, taken);
    }
    return rows;
}

// A grey PNG with one grey marked see-through, in every depth, plain and
// interlaced: its greys, the see-through one with alpha 0, and on the
// screen every grey as it is. 9x5 gives each of Adam7's passes a pixel.
TEST_F(PictureLimits, AGreyPngWithATransparentGreyKeepsItsGreys)
{
    InitVideo();
    const int width = 9, height = 5;
    const int depths[] = {1, 2, 4, 8, 16};
    for (int layout = 0; layout < 10; layout++) {
        const int interlace = layout / 5, bits = depths[layout % 5];
        SCOPED_TRACE(interlace ? "interlaced" : "not interlaced");
        const int top = (1 << bits) - 1;
        std::vector<int> samples;
        for (int i = 0; i < width * height; i++)
            samples.push_back(top * ((i % width + i / width) % 3) / 2);
        const int transparent = samples[1];
        std::string trns;
        trns += (char)(transparent >> 8);
        trns += (char)(transparent & 0xFF);
        const std::string path = dir + "/grey.png";
        const std::string rows = interlace ? Adam7GreyRows(width, height, bits, samples)
                                           : GreyRows(width, height, bits, samples);
        WriteFile(path, PngBytes(width, height, bits, 0, rows, {{"tRNS", trns}}, interlace));
        SDL_Surface* picture = LoadPictureFile(path.c_str());
        ASSERT_NE(picture, nullptr) << bits << ": " << SDL_GetError();
        SDL_Surface* shown = ToScreenPicture(SDL_ConvertSurface(picture, picture->format, SDL_SWSURFACE));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(SDL_LockSurface(picture), 0);
        for (int i = 0; i < width * height; i++) {
            const int grey = bits == 16 ? samples[(size_t)i] >> 8 : samples[(size_t)i] * 255 / top;
            const Uint8* at = (const Uint8*)picture->pixels + (i / width) * picture->pitch +
                              (i % width) * picture->format->BytesPerPixel;
            Uint32 value = 0;
            memcpy(&value, at, picture->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, picture->format, &r, &g, &b, &a);
            EXPECT_EQ(r, grey) << bits << " bits, pixel " << i;
            EXPECT_EQ(g, grey) << bits << " bits, pixel " << i;
            EXPECT_EQ(b, grey) << bits << " bits, pixel " << i;
            EXPECT_EQ(a, samples[(size_t)i] == transparent ? 0 : 255) << bits << " bits, pixel " << i;
            Uint16 onScreen = ((const Uint16*)((const Uint8*)shown->pixels + (i / width) * shown->pitch))[i % width];
            EXPECT_EQ(onScreen, SDL_MapRGB(shown->format, (Uint8)grey, (Uint8)grey, (Uint8)grey))
                << bits << " bits, pixel " << i;
        }
        SDL_UnlockSurface(picture);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(shown);
    }
}

// Most writers leave a 32-bit BMP's fourth byte 0: such a picture has no
// alpha. One with alpha in some pixels keeps it.
TEST_F(PictureLimits, A32BitBmpIsTransparentOnlyWhereItsAlphaSaysSo)
{
    const std::string path = dir + "/bmp32.bmp";
    std::string pixels;
    for (int i = 0; i < 4; i++)
        pixels += std::string("\x10\x20\x30\x00", 4);
    for (int partly : {0, 1}) {
        if (partly)
            pixels[3] = '\xff';
        WriteFile(path, BmpBytes(2, 2, 32, 0, "", pixels));
        SDL_Surface* picture = LoadPictureFile(path.c_str());
        ASSERT_NE(picture, nullptr) << SDL_GetError();
        ASSERT_EQ(picture->format->BytesPerPixel, 4);
        int seeThrough = 0;
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 2; x++) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(((Uint32*)((Uint8*)picture->pixels + y * picture->pitch))[x], picture->format, &r, &g,
                            &b, &a);
                EXPECT_EQ(r, 0x30);
                EXPECT_EQ(b, 0x10);
                seeThrough += a < 255;
            }
        }
        EXPECT_EQ(seeThrough, partly ? 3 : 0);
        SDL_FreeSurface(picture);
    }
}

bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// A limit on the address space a little above what the child holds now,
// and the room freed before taken up in blocks of `bytes`: no block of
// that size can be had after this.
void LeaveLittleRoom(size_t bytes)
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    long size = StatusKilobytes("VmSize:");
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = (rlim_t)(size + 1024) * 1024;
    setrlimit(RLIMIT_AS, &limit);
    // A failed request can free room of its own (glibc merges small free
    // blocks then), so blocks are taken until three fail in a row.
    // Kept where the compiler cannot see them unused and drop the calls.
    static void* volatile taken;
    for (int i = 0, failures = 0; i < 1000 && failures < 3; i++) {
        taken = malloc(bytes);
        failures = taken == nullptr ? failures + 1 : 0;
    }
}

// A 1600x1200 8-bit BMP: 1.9 MB of file, as much decoded, 3.8 MB on screen.
void WriteLargeBmp(const std::string& path)
{
    std::string palette;
    for (int i = 0; i < 256; i++)
        palette += std::string(3, (char)i) + '\0';
    WriteFile(path, BmpBytes(1600, 1200, 8, 0, palette, std::string(1600 * 1200, '\x11')));
}

// SDL's own formatter would crash on this text's number; the child
// reports the text instead, whether the file or its conversion cannot be
// held.
TEST_F(PictureLimits, NoRoomForAPictureIsAReasonNotACrash)
{
    if (UnderAddressSanitizer() || (getenv("GAMESIFTER_EMULATOR") && *getenv("GAMESIFTER_EMULATOR")))
        GTEST_SKIP() << "the address space is the sanitizer's or the emulator's";
    const std::string path = dir + "/large.bmp";
    WriteLargeBmp(path);
    const long fileSize = (long)std::filesystem::file_size(path);
    for (int stage : {0, 1}) {
        pid_t child = fork();
        if (child == 0) {
            InitVideo();
            SDL_Surface* loaded = nullptr;
            std::string expected;
            int absent = 0;
            if (stage == 0) {
                LeaveLittleRoom((size_t)fileSize);
                loaded = LoadPictureFile(path.c_str(), absent);
                expected = "Unable to allocate " + std::to_string(fileSize) + " bytes for " + path;
            } else {
                // Loaded first, then no room left for the screen's copy.
                SDL_Surface* read = LoadPictureFile(path.c_str());
                if (read == nullptr)
                    _exit(3);
                LeaveLittleRoom(1600 * 1200 * 2);
                loaded = ToScreenPictureOf(read, path.c_str());
                expected = path + ": cannot convert (";
            }
            std::string why = SDL_GetError();
            if (loaded != nullptr || why.rfind(expected, 0) != 0)
                fprintf(stderr, "stage %d: %p \"%s\", not \"%s...\"\n", stage, (void*)loaded, why.c_str(), expected.c_str());
            _exit(loaded == nullptr && why.rfind(expected, 0) == 0 ? 0 : 4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stage " << stage << ": status " << status;
    }
}

}

namespace {

const char LeaveWithEveryBoxClosed[] = "500:10:1,600:11:1,700:10:0,700:11:0";

// Whole runs of both programs with their address space limited: the skin
// whose bytes cannot be had is the selector's box, in both programs.
class NoRoomRuns : public CheckedCard {
protected:
    void SetUp() override
    {
        CheckedCard::SetUp();
        InstallProgram(card + "/gamesifter");
        limited = dir + "/limited";
        WriteFile(limited, "#!/bin/sh\nulimit -v \"$LIMIT\" || exit 97\nexec \"$@\"\n");
        chmod(limited.c_str(), 0755);
    }
    RunResult Run(bool selector, long kilobytes)
    {
        std::vector<std::string> args = selector ? std::vector<std::string>{card + "/gamesifter"}
                                                 : std::vector<std::string>{GAMESIFTER_CHECK_BINARY, card};
        RunningBinary running = StartBinary(limited, args,
                                            {{"LIMIT", std::to_string(kilobytes)},
                                             {"GAMESIFTER_TEST_BUTTONS", LeaveWithEveryBoxClosed},
                                             {"GAMESIFTER_TEST_DISMISS", "1"}});
        return FinishBinary(running, 30);
    }
    // A whole run with no box and nothing refused for want of memory.
    bool Works(bool selector, long kilobytes)
    {
        RunResult run = Run(selector, kilobytes);
        if (selector)
            return run.status == 0 && run.out.find("Pause: ") == std::string::npos;
        return run.status <= 2 && run.out.find("Unable to allocate") == std::string::npos &&
               run.out.find("message box") == std::string::npos;
    }
    // The least address space, to 128 KB, in which the card runs whole.
    long LeastRoom(bool selector)
    {
        long low = 1024, high = 4L * 1024 * 1024;
        if (!Works(selector, high))
            return -1;
        while (high - low > 128) {
            long middle = (low + high) / 2;
            (Works(selector, middle) ? high : low) = middle;
        }
        return high;
    }
    std::string limited;
};

TEST_F(NoRoomRuns, ASkinThatCannotBeHeldIsTheBoxInBothPrograms)
{
    if (UnderAddressSanitizer() || (getenv("GAMESIFTER_EMULATOR") && *getenv("GAMESIFTER_EMULATOR")))
        GTEST_SKIP() << "the address space is the sanitizer's or the emulator's";
    const std::string skin = card + "/skins/gp2xmenu.bmp";
    for (bool selector : {true, false}) {
        WritePicture(skin, 320, 240);
        long least = LeastRoom(selector);
        ASSERT_GT(least, 0) << (selector ? "selector" : "checker");
        WriteLargeBmp(skin);
        const std::string why =
            "Unable to allocate " + std::to_string(std::filesystem::file_size(skin)) + " bytes for ./skins/gp2xmenu.bmp";
        RunResult run = Run(selector, least + 512);
        if (selector) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_NE(run.out.find("Pause: " + why + "\n"), std::string::npos) << run.out << run.err;
        } else {
            EXPECT_EQ(run.status, 2) << run.out << run.err;
            EXPECT_NE(run.out.find("skins/gp2xmenu.bmp: " + why + "\n"), std::string::npos) << run.out << run.err;
        }
    }
}

}
