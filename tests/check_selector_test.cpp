// The checker and the selector say the same: the bad configurations of the
// configuration and group tests, each run through the real selector binary
// and through the checker on the same card, give the same message texts.
#include "support/checkcard.h"

#include <algorithm>

namespace {

struct BadConfig {
    const char* name;
    std::string text;
};

// Every run leaves the same way: a statement that the selector reads
// before any of the cases.
const std::string Exit = "RUN-ON-EXIT \"EXIT\"\n";
const std::string Group = "Filter-Group \"G\" {\n \"Everything\" ALL REGEXP \".*\"\n}\n";
const std::string TwoLocations = "Driver-Locations {\n standard \"./s.gpe\"\n fast \"./f.gpe\"\n}\n";

const BadConfig BadConfigs[] = {
    // Settings and blocks.
    { "NotABoolean", "Filter-Missing-Games maybe\nRepeat-Rate 7\n" + Group },
    { "UnknownIdents", "Foo bar Repeat-Rate 3\n" + Group },
    { "EqualsBeforeTheLocationsBrace", "Driver-Locations = {\n a \"b\"\n}\n" },
    { "OptimizedDriversWithoutBrace", "Game-Optimized-Drivers pacman \"./a\"" },
    { "EndOfFileInTheLocations", "Driver-Locations {\n a \"./a\"\n" },
    { "BraceRightAfterAPath", "Game-Optimized-Drivers {\n a \"./a\"}" },
    { "LineEndInAPath", "Driver-Locations {\n a \"./a\n}\n" },
    { "LineEndInRunOnExit", "RUN-ON-EXIT (./menu.gpe\n" },
    { "UnknownDefaultLocation", TwoLocations + "Default-Driver-Location slow\n" + Group },
    { "StandardWithoutABlock", "Default-Driver-Location standard\n" + Group },
    { "UnknownDefaultGroup", "DEFAULT-FILTER-GROUP \"Nope\"\n" + Group },
    { "UnknownDefaultFilter", "DEFAULT-FILTER-GROUP G DEFAULT-FILTER \"Nope\"\n" + Group },
    // Groups.
    { "DisabledGroupWithBadPatterns",
      "Filter-Group X disabled {\n \"a\" ALL REGEXP \"[z\" EXCLUDE \"[y\"\n}\n" + Group },
    { "PatternsTooLarge", "Filter-Group G {\n \"Huge\" DESC REGEXP \"A++++++++++++++++++++++++++++++\" EXCLUDE "
                          "\"B++++++++++++++++++++++++++++++\"\n}\n" },
    { "UnknownStateWord", "Filter-Group X maybe {\n}" },
    { "NoBraceAfterTheStateWord", "Filter-Group X enabled\n Y {}" },
    { "EndOfTextInTheBody", "Filter-Group X {\n \"a\" ALL REGEXP \".*\"\n" },
    { "UnknownField", "Filter-Group X {\n \"a\" bogus EQUALS x\n}" },
    { "UnquotedList", Group + "Filter-Group X {\n \"a\" GAME EQUALS a,b,c\n}" },
    { "UnknownOperator", "Filter-Group X {\n \"a\" GAME like x\n}" },
    { "StartsWithoutWith", "Filter-Group X {\n \"a\" GAME STARTS pac\n}" },
    { "LineEndInAQuotedValue", "Filter-Group X {\n \"a\" GAME EQUALS \"x\n}" },
    { "LineEndInAnExcludePattern", "Filter-Group X {\n \"a\" GAME REGEXP x EXCLUDE (y\n}" },
};

// Button 14 every 300 ms closes each box (on the list it does nothing),
// then L and R together leave; a fatal stop ends the run before.
std::string DismissThenLeave()
{
    std::string script;
    for (int i = 1; i <= 8; i++)
        script += std::to_string(i * 300) + ":14:1," + std::to_string(i * 300 + 50) + ":14:0,";
    return script + "2800:10:1,2900:11:1,3000:10:0,3000:11:0";
}

// The texts of the "Pause: " lines; a text with line ends goes on over the
// next lines, so only its first line is taken here.
std::vector<std::string> PauseTexts(const std::string& console)
{
    std::vector<std::string> texts;
    for (const std::string& line : Lines(console)) {
        if (line.rfind("Pause: ", 0) == 0)
            texts.push_back(line.substr(7));
    }
    return texts;
}

// The checker's messages of the boxes the selector shows, without their
// place (up to the first blank: no file of the card has one in its name)
// and the summary, with the characters it escapes given back.
std::vector<std::string> CheckerTexts(const std::string& out)
{
    std::vector<std::string> lines = Lines(out);
    if (!lines.empty())
        lines.pop_back();
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        std::string text = line.substr(line.find(' ') + 1);
        if (text.rfind("warning: ", 0) == 0 || text.rfind("fatal: ", 0) == 0 ||
            text.rfind("after the selector has stopped: ", 0) == 0)
            continue;
        texts.push_back(UnescapeReport(text));
    }
    return texts;
}

class CheckerAndSelector : public BundledCardTest, public ::testing::WithParamInterface<BadConfig> {};

TEST_P(CheckerAndSelector, ShowTheSameMessages)
{
    WriteFile(card + "/cfg/gamesifter.cfg", Exit + GetParam().text);
    RunResult selector = RunBinary(program, {}, {{"GAMESIFTER_TEST_BUTTONS", DismissThenLeave()}});
    EXPECT_EQ(selector.status, 0) << selector.err;
    RunResult checker = RunBinary(GAMESIFTER_CHECK_BINARY, {card});
    EXPECT_EQ(checker.status, 2) << checker.out;
    std::vector<std::string> said = CheckerTexts(checker.out);
    ASSERT_FALSE(said.empty()) << checker.out;
    for (const std::string& text : said)
        EXPECT_NE(selector.out.find("\nPause: " + text + "\n"), std::string::npos) << text << "\n" << selector.out;
    // The checker lists by line, the selector in the order it reads.
    std::vector<std::string> shown = PauseTexts(selector.out);
    std::vector<std::string> firstLines;
    for (const std::string& text : said)
        firstLines.push_back(text.substr(0, text.find('\n')));
    std::sort(shown.begin(), shown.end());
    std::sort(firstLines.begin(), firstLines.end());
    EXPECT_EQ(firstLines, shown) << checker.out << selector.out;
}

INSTANTIATE_TEST_SUITE_P(BadConfigs, CheckerAndSelector, ::testing::ValuesIn(BadConfigs),
                         [](const ::testing::TestParamInfo<BadConfig>& info) { return info.param.name; });

}
