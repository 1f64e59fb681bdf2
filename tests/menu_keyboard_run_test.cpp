// A whole run of the program on the bundled card: the menu changes group
// and filter, a quick filter is typed on the keyboard, a game is launched,
// and the emulator starts the selector again on the same quick filter and
// row, from which the same game is launched once more.
#include "support/glyphs.h"
#include "support/harness.h"

#include <sys/stat.h>

namespace {

class MenuKeyboardRun : public BundledCardTest {
protected:
    void SetUp() override
    {
        BundledCardTest::SetUp();
        // No skin: the list is drawn on the plain clear colour.
        std::filesystem::remove(card + "/skins/gp2xmenu.bmp");
        // In place of the card's emulator, one that notes its arguments,
        // then starts the selector again with the state it was given, the
        // first time only.
        WriteFile(card + "/romrunner.gpe",
                  "#!/bin/sh\n"
                  "echo \"$*\" >> emulator.log\n"
                  "[ -e came-back ] && exit 0\n"
                  "touch came-back\n"
                  "GAMESIFTER_TEST_BUTTONS=\"$BACK_BUTTONS\" GAMESIFTER_TEST_SCREENSHOTS=\"$BACK_SCREENSHOTS\" "
                  "exec ${GAMESIFTER_EMULATOR:+\"$GAMESIFTER_EMULATOR\"} \"$2\" -state \"$4\"\n");
        chmod((card + "/romrunner.gpe").c_str(), 0755);
    }

    static std::string Script(const std::vector<std::pair<int, int>>& presses)
    {
        std::string script;
        for (const auto& press : presses)
            script += std::to_string(press.first) + ":" + std::to_string(press.second) + ":1," +
                      std::to_string(press.first + 30) + ":" + std::to_string(press.second) + ":0,";
        script.pop_back();
        return script;
    }

    // Ink of `text` in `face` at (x, y) that is not `ink`.
    static int Missing(const Face& face, const std::string& text, int x, int y, Uint32 ink)
    {
        int missing = 0;
        for (size_t i = 0; i < text.size(); i++)
            missing += InkMissing(face, (unsigned char)text[i], x + face.width * (int)i, y, ink);
        return missing;
    }

};

TEST_F(MenuKeyboardRun, BackOnTheSameQuickFilterAndRow)
{
    // 14 closes the box about the missing skin. START, down to "By genre",
    // right, down to "Fighting", START. 15 opens the keyboard: down to G,
    // right five times to L, enter; up to F, left five times to A, enter;
    // 15 applies "LA". Down to the second match, then B runs it.
    std::vector<std::pair<int, int>> presses = {{200, 14}, {400, 8}, {600, 4}, {800, 6}, {1000, 4}, {1200, 8},
                                                {1600, 15}, {1800, 4}};
    for (int t = 2000; t <= 2800; t += 200)
        presses.push_back({t, 6});
    presses.push_back({3000, 13});
    presses.push_back({3200, 0});
    for (int t = 3400; t <= 4200; t += 200)
        presses.push_back({t, 2});
    presses.insert(presses.end(), {{4400, 13}, {4600, 15}, {4800, 4}, {5200, 13}});

    std::string menuShot = dir + "/menu.bmp", listShot = dir + "/list.bmp", backShot = dir + "/back.bmp";
    RunResult run = RunBinary(program, {},
                              {{"GAMESIFTER_TEST_BUTTONS", Script(presses)},
                               {"GAMESIFTER_TEST_SCREENSHOTS", "1400:" + menuShot + ",5000:" + listShot},
                               {"BACK_BUTTONS", Script({{200, 14}, {800, 13}})},
                               {"BACK_SCREENSHOTS", "600:" + backShot}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;

    std::string state = "1,1,1,\"LA\",1";
    EXPECT_EQ(ReadFile(card + "/emulator.log"), "-menu " + program + " -state " + state + " lavalane\n" +
                                                    "-menu " + program + " -state " + state + " lavalane\n")
        << run.out;
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Using State " + state), lines.end()) << run.out;

    ReadScreenshotAsScreen(menuShot);
    Uint32 header = ScreenColour(183, 219, 255), row = ScreenColour(151, 203, 255);
    EXPECT_EQ(Missing(Face7x13(), "Filter: Fighting", 5, 1, header), 0);
    EXPECT_EQ(Missing(Face7x13(), "Group: By genre", 5, 225, header), 0);
    for (const std::string& shot : {listShot, backShot}) {
        SCOPED_TRACE(shot);
        ReadScreenshotAsScreen(shot);
        EXPECT_EQ(Missing(Face7x13(), "Quick Filter Enabled : *LA*", 5, 1, header), 0);
        EXPECT_EQ(Missing(Face9x18Bold(), "Galaxy Grocer", 40, 38, row), 0);
        EXPECT_EQ(Missing(Face9x18Bold(), "Lava Lanes", 40, 53, row), 0);
        EXPECT_EQ(Missing(Face9x18Bold(), "Nine Lives, Nine Lanes", 40, 68, row), 0);
        EXPECT_EQ(InkMissing(Face9x18Bold(), '-', 27, 53, row) + InkMissing(Face9x18Bold(), '>', 30, 53, row), 0);
    }
}

}
