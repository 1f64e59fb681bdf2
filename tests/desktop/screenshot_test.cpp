// F12 when the screen cannot be saved: no file overwritten, no cut or
// temporary file left, and the reason shown in the window for a moment
// (a band over the footer), not only on a console nobody may be reading.
#include "xdesktop.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The card's files whose names begin with gamesifter-screen.
std::vector<std::string> ScreenFiles(const std::string& card)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(card)) {
        std::string name = entry.path().filename();
        if (name.rfind("gamesifter-screen", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Rows [first, last) of two pictures of the same width that differ.
int DifferingPixels(const Picture& a, const Picture& b, int first, int last)
{
    int differ = 0;
    for (int py = first; py < last; py++)
        for (int px = 0; px < a.width; px++)
            differ += a.At(px, py) != b.At(px, py);
    return differ;
}

TEST(DesktopScreenshot, PastTheLastNumberRefusesAndSaysWhyInTheWindowForTwoSeconds)
{
    TempFolder temp;
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    for (int n = 1; n <= 9999; n++)
        WriteText(card + "/gamesifter-screen-" + std::to_string(n) + ".bmp", n == 9999 ? "keep" : "");
    DesktopProgram program(x, card, temp.path, { "--scale", "2" });
    std::string window = program.WaitForList();
    ASSERT_FALSE(window.empty()) << program.Output();
    Pause(300);
    Picture before = Screenshot(x, window, temp.path + "/before.png");
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);

    // The band over the footer: console rows 224 to 239, rows 448 to 479
    // of the window at scale 2. A screenshot that comes late (a busy
    // machine) may miss it: the press is tried again.
    bool seen = false;
    double shown = 0;
    for (int press = 1; press <= 5 && !seen; press++) {
        std::string said = "gamesifter: cannot save the screen";
        size_t had = program.Output().size();
        x.Run("xdotool key F12");
        for (double end = Now() + 10; Now() < end && program.Output().find(said, had) == std::string::npos;)
            Pause(10);
        ASSERT_NE(program.Output().find(said, had), std::string::npos) << program.Output();
        shown = Now();
        Picture notice = Screenshot(x, window, temp.path + "/notice.png");
        if (Now() - shown > 1.5)
            continue;
        seen = true;
        EXPECT_EQ(DifferingPixels(before, notice, 0, 448), 0) << "the notice reaches above the footer";
        int ink = 0, other = 0;
        for (int py = 448; py < 480; py++)
            for (int px = 0; px < 640; px++) {
                // White in the console's 5-6-5, as the server widened it.
                Uint32 c = notice.At(px, py);
                ink += (c & 0xF8FCF8) == 0xF8FCF8;
                other += (c & 0xF8FCF8) != 0xF8FCF8 && c != 0;
            }
        EXPECT_GT(ink, 200) << "no text in the band";
        EXPECT_EQ(other, 0) << "the band is not white on black";
    }
    ASSERT_TRUE(seen) << "no screenshot within 1.5 s of the refusal";
    std::string out = program.Output();
    EXPECT_NE(out.find("1 to 9999"), std::string::npos) << out;

    // Gone at the first frame after two seconds, the list as it was.
    Picture after;
    double gone = 0;
    for (double end = shown + 15; Now() < end; Pause(100)) {
        after = Screenshot(x, window, temp.path + "/after.png");
        if (DifferingPixels(before, after, 0, 480) == 0) {
            gone = Now();
            break;
        }
    }
    EXPECT_GT(gone, 0) << "the notice stayed";
    EXPECT_GE(gone - shown, 1.5);
    EXPECT_EQ(ReadText(card + "/gamesifter-screen-9999.bmp"), "keep");
    EXPECT_EQ(ScreenFiles(card).size(), 9999u);
}

// Makes the card's program a script that starts the real one, now
// gamesifter.bin, under a file-size limit of 100 blocks (50 or 100 KB,
// well under the 150 KB picture and over the console's lines), after the
// shell line `before`.
void LimitFileSize(const std::string& card, const std::string& before)
{
    std::filesystem::rename(card + "/gamesifter", card + "/gamesifter.bin");
    WriteText(card + "/gamesifter",
              "#!/bin/sh\n" + before + "\nulimit -f 100\nexec \"$(dirname \"$0\")/gamesifter.bin\" \"$@\"\n");
    std::filesystem::permissions(card + "/gamesifter", std::filesystem::perms::owner_all);
}

// A write that fails part of the way (a file-size limit stands in for a
// full card) leaves neither a cut picture nor its temporary.
TEST(DesktopScreenshot, AWriteThatFailsLeavesNoFileBehind)
{
    TempFolder temp;
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    // The signal would end the program otherwise.
    LimitFileSize(card, "trap '' XFSZ");
    DesktopProgram program(x, card, temp.path, { "--scale", "1" });
    std::string window = program.WaitForList();
    ASSERT_FALSE(window.empty()) << program.Output();
    x.Run("xdotool key F12");
    ASSERT_TRUE(program.WaitForOutput("gamesifter: cannot save the screen", 10)) << program.Output();
    Pause(200);
    EXPECT_EQ(ScreenFiles(card), std::vector<std::string>()) << program.Output();
    EXPECT_EQ(program.Output().find("Saved the screen"), std::string::npos) << program.Output();
}

}

namespace {

// Sets a file's times `seconds` into the past.
void AgeFile(const std::string& path, int seconds)
{
    auto when = std::filesystem::last_write_time(path) - std::chrono::seconds(seconds);
    std::filesystem::last_write_time(path, when);
}

}

// A program killed while it writes the picture (the signal of a file-size
// limit, left at its default) leaves its temporary under the card files'
// name for one; the next start removes it once it is a minute old, and
// nothing else of the names beside it.
TEST(DesktopScreenshot, TheTemporaryOfAKilledSaveIsRemovedAtTheNextStart)
{
    TempFolder temp;
    XServer x(1280, 1024);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    const std::string prefix = "gamesifter-screen.bmp.gamesifter-tmp-";
    // A user's own file, one of an older build's names and a live save's
    // temporary: none of them is a leftover to remove.
    const std::vector<std::string> kept = { "gamesifter-screen.bmp.backup", "gamesifter-screen.Ab12Cd",
                                            prefix + "Fresh1" };
    for (const std::string& name : kept)
        WriteText(card + "/" + name, "mine");
    AgeFile(card + "/" + kept[0], 3600);
    AgeFile(card + "/" + kept[1], 3600);

    LimitFileSize(card, "ulimit -c 0");
    std::string left;
    {
        DesktopProgram program(x, card, temp.path, { "--scale", "1" });
        ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
        x.Run("xdotool key F12");
        int status = 0;
        for (double end = Now() + 10; Now() < end && waitpid(program.pid, &status, WNOHANG) == 0;)
            Pause(20);
        ASSERT_TRUE(WIFSIGNALED(status)) << program.Output();
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        program.pid = -1;
        for (const std::string& name : ScreenFiles(card))
            if (name.rfind(prefix, 0) == 0 && name != kept[2])
                left = name;
        ASSERT_EQ(left.size(), prefix.size() + 6) << "no temporary of the cut save";
        EXPECT_EQ(ScreenFiles(card).size(), kept.size() + 1);
    }

    AgeFile(card + "/" + left, 120);
    std::filesystem::rename(card + "/gamesifter.bin", card + "/gamesifter");
    DesktopProgram program(x, card, temp.path, { "--scale", "1" });
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    std::vector<std::string> names = ScreenFiles(card);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : kept)
        EXPECT_EQ(ReadText(card + "/" + name), "mine") << name;
}
