// The desktop build's --help, the README's key table and docs/card.md's
// table of buttons name the same keys; wrong options stop the program.
#include "xdesktop.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <regex>
#include <sstream>

namespace {

struct Finished {
    int status = -1;
    std::string out;
};

Finished RunDesktop(const std::string& args)
{
    TempFolder temp;
    std::string command = std::string("'" GAMESIFTER_DESKTOP_BINARY "' ") + args + " >" + temp.path +
                          "/out.txt 2>&1 </dev/null";
    Finished result;
    int status = system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(temp.path + "/out.txt");
    return result;
}

// The lines of the help after `heading` as (keys, what they do).
std::vector<std::pair<std::string, std::string>> HelpKeys(const std::string& help, const std::string& heading = "Keys:")
{
    std::vector<std::pair<std::string, std::string>> keys;
    size_t at = help.find(heading + "\n");
    if (at == std::string::npos)
        return keys;
    std::istringstream lines(help.substr(at + heading.size() + 1));
    std::string line;
    std::regex row("  (.*[^ ])  +([^ ].*)");
    std::smatch m;
    while (std::getline(lines, line) && std::regex_match(line, m, row))
        keys.push_back({ m[1], m[2] });
    return keys;
}

// The rows of the README's table whose head is `head`, under "## Keys of
// the desktop build".
std::vector<std::pair<std::string, std::string>> ReadmeKeys(const std::string& head = "| key | button |")
{
    std::string readme = ReadText(GAMESIFTER_SOURCE_DIR "/README.md");
    std::string section = readme.substr(readme.find("## Keys of the desktop build"));
    section = section.substr(0, section.find("\n## ", 3));
    size_t at = section.find("\n" + head + "\n");
    if (at == std::string::npos)
        return {};
    std::istringstream lines(section.substr(at + head.size() + 2));
    std::vector<std::pair<std::string, std::string>> keys;
    std::string line;
    std::regex row("\\| (.*) \\| (.*) \\|");
    std::smatch m;
    bool inTable = false;
    while (std::getline(lines, line)) {
        bool tableLine = !line.empty() && line[0] == '|';
        if (inTable && !tableLine)
            break;
        inTable = tableLine;
        if (std::regex_match(line, m, row) && m[1].str().find("---") == std::string::npos)
            keys.push_back({ m[1], m[2] });
    }
    return keys;
}

TEST(DesktopKeys, HelpReadmeAndCardPageNameTheSameKeys)
{
    Finished help = RunDesktop("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : { "--scale N", "--fullscreen", "GAMESIFTER_SCALE", "-state STATE", "Q and W together",
                                "the window's close button", "gamesifter/keys.cfg" })
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    auto keys = HelpKeys(help.out);
    ASSERT_GE(keys.size(), 8u) << help.out;
    EXPECT_EQ(ReadmeKeys(), keys);
    auto pad = HelpKeys(help.out, "A joystick or pad:");
    EXPECT_GE(pad.size(), 2u) << help.out;
    EXPECT_EQ(ReadmeKeys("| joystick or pad | button |"), pad);

    // docs/card.md: a row per group of buttons, the numbers first and the
    // desktop's keys last, as the help has them.
    std::string page = ReadText(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    std::regex numbered("([0-9]+) [^,]+");
    for (const auto& key : keys) {
        // Only a list of buttons begins with a button number.
        if (!isdigit((unsigned char)key.second[0]))
            continue;
        std::string numbers;
        for (std::sregex_iterator n(key.second.begin(), key.second.end(), numbered), end; n != end; ++n)
            numbers += (numbers.empty() ? "" : ", ") + (*n)[1].str();
        std::string row = "| " + numbers + " | ";
        size_t at = page.find("\n" + row);
        ASSERT_NE(at, std::string::npos) << "docs/card.md has no row for buttons " << numbers;
        std::string line = page.substr(at + 1, page.find('\n', at + 1) - at - 1);
        EXPECT_EQ(line.substr(line.rfind(" | ") + 3), key.first + " |") << line;
    }
}

// On the quick-filter keyboard each face button does its own thing, so a
// line of face keys types a text that tells which key is which button.
// There the letters type; with Ctrl held they are their buttons.
TEST(DesktopKeys, FaceKeysAreTheButtonsTheScreensName)
{
    TempFolder temp;
    XServer x(800, 600);
    ASSERT_TRUE(x.Running());
    std::string card = temp.path + "/card";
    CopyBundledCard(card);
    InstallRecordingEmulator(card);
    DesktopProgram program(x, card, temp.path);
    ASSERT_FALSE(program.WaitForList().empty()) << program.Output();
    // X (15) opens the keyboard on its "A" key; A (13) types it, Y (14)
    // clears, B (12) deletes the last letter, X applies: "A", which
    // "Astro Miner" matches; then A starts it.
    x.Run("xdotool key --delay 200 x ctrl+a ctrl+y ctrl+a ctrl+a ctrl+b ctrl+x");
    x.Run("xdotool key --delay 200 a");
    std::string launched = LaunchedWith(card);
    EXPECT_NE(launched.find("-state 0,0,0,\"A\",0 astromin"), std::string::npos) << launched << program.Output();
}

// Each named on standard error with the usage line, before the program
// opens a window or says a word on its console.
TEST(DesktopKeys, AnUnknownOptionOrAWrongValueStopsTheProgramWithStatus2)
{
    const std::string usage = "Usage: " GAMESIFTER_DESKTOP_BINARY " [--scale N] [--fullscreen] [--help] [-state STATE ...]\n";
    const struct {
        const char* args;
        const char* problem;
    } cases[] = {
        { "--fulscreen", "unknown option \"--fulscreen\"" },
        { "--scale=3", "unknown option \"--scale=3\"" },
        { "-scale 3", "unknown option \"-scale\"" },
        { "-h", "unknown option \"-h\"" },
        { "--bogus -state 0,0,0,\"\",0", "unknown option \"--bogus\"" },
        { "--scale 2 --fullscreen --help2", "unknown option \"--help2\"" },
        { "--scale", "--scale takes a whole number from 1 to 8" },
        { "--scale 0", "--scale takes a whole number from 1 to 8, not \"0\"" },
        { "--scale 9", "--scale takes a whole number from 1 to 8, not \"9\"" },
        { "--scale 2x", "--scale takes a whole number from 1 to 8, not \"2x\"" },
        { "--scale ''", "--scale takes a whole number from 1 to 8, not \"\"" },
    };
    for (const auto& c : cases) {
        Finished run = RunDesktop(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "gamesifter: " + std::string(c.problem) + "\n" + usage) << c.args;
    }
}

// The arguments from -state on are the selector's, as the emulator passes
// them back, and every argument is echoed as on the console: with its
// number, all but the state itself.
TEST(DesktopKeys, ArgumentsFromStateOnAreTheSelectorsAndAllAreEchoed)
{
    const struct {
        std::vector<std::string> args;
        std::string echo;
        int windowWidth, windowHeight;
    } cases[] = {
        { { "--scale", "2", "-state", "0,0,3,\"\",0", "foo" },
          "argv[1] = --scale\nargv[2] = 2\nargv[3] = -state\nargv[5] = foo\nUsing State 0,0,3,\"\",0\n", 640, 480 },
        { { "-state", "--help" }, "argv[1] = -state\nUsing State --help\n", 1280, 960 },
        { { "--fullscreen", "-STATE", "0,0,1,\"\",0", "--scale", "9", "--bogus" },
          "argv[1] = --fullscreen\nargv[2] = -STATE\nargv[4] = --scale\nargv[5] = 9\nargv[6] = --bogus\n"
          "Using State 0,0,1,\"\",0\n", 1920, 1080 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        TempFolder temp;
        XServer x(1920, 1080);
        ASSERT_TRUE(x.Running());
        CopyBundledCard(temp.path + "/card");
        DesktopProgram program(x, temp.path + "/card", temp.path, c.args);
        std::string window = program.WaitForWindow();
        ASSERT_FALSE(window.empty()) << program.Output();
        std::string out = program.Output();
        size_t from = out.find("argv[1] = ");
        size_t to = out.find("\n", out.find("Using State "));
        ASSERT_NE(from, std::string::npos) << out;
        ASSERT_NE(to, std::string::npos) << out;
        EXPECT_EQ(out.substr(from, to + 1 - from), c.echo);
        WindowSize size = WaitForSize(x, window, c.windowWidth, c.windowHeight);
        EXPECT_EQ(size.width, c.windowWidth);
        EXPECT_EQ(size.height, c.windowHeight);
    }
}

}
