// The checker's warnings about texts and previews that the selector reads
// otherwise than they look, each beside what the real selector binary
// shows on the same card: its screen, the games a filter lists, the game
// it starts. Texts here are in ISO 8859-1 unless they say UTF-8.
#include "support/checkcard.h"
#include "support/glyphs.h"
#include "support/png.h"
#include "support/selectorshows.h"

#include <regex>

namespace {

const char* const Drivers = "cfg/gamesifter-drivers.cfg";
const char* const Main = "cfg/gamesifter.cfg";
const std::string Summary1 = "0 message boxes, 0 fatal stops, 1 warning.\n";

// The line of a text that holds `part`, counted from 1.
int LineOf(const std::string& text, const std::string& part)
{
    size_t at = text.find(part);
    return at == std::string::npos ? 0 : 1 + (int)std::count(text.begin(), text.begin() + at, '\n');
}

class TextCheck : public CheckedCard {
protected:
    // The screen of a run of the selector once its first preview is shown.
    void ShowScreen()
    {
        std::string shot = dir + "/shot.bmp";
        std::filesystem::remove(shot);
        RunResult run = RunBinary(card + "/gamesifter", {},
                                  { { "GAMESIFTER_TEST_SCREENSHOTS", "800:" + shot },
                                    { "GAMESIFTER_TEST_BUTTONS", "1200:10:1,1200:11:1" } });
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        ReadScreenshotAsScreen(shot);
    }

    // Mismatched pixels of the list's first row, a favorite, over the skin.
    int FirstRowMismatches(const std::string& text)
    {
        return TextMismatches(Face9x18Bold(), text, 40, 38, ScreenColour(224, 238, 224), ScreenColour(40, 90, 160));
    }
};

TEST_F(TextCheck, Utf8FilesAreNamedOnceEachWithTheirConversion)
{
    // "é" and "â" in UTF-8, the catalogue's on its first game.
    Edit(Drivers, "Astro Miner,astromin,", "Caf\xc3\xa9 Racer,astromin,");
    Edit(Main, "# Settings", "# Caf\xc3\xa9 and Ch\xc3\xa2teau: settings");
    InstallSelectorWithStandIn(card);
    RunResult run = Check();
    const std::string command = "iconv -f UTF-8 -t ISO-8859-1 ";
    EXPECT_EQ(run.out, std::string(Drivers) +
                           ":4: warning: the file is written in UTF-8 (1 character beyond ASCII, the first on this "
                           "line): the selector reads one byte a letter, in ISO 8859-1, so \"Caf\xc3\xa9\" shows as "
                           "\"Caf\xc3\x83\xc2\xa9\"; convert it with " + command + Drivers + " > converted && mv "
                           "converted " + Drivers + "\n" +
                           Main + ":1: warning: the file is written in UTF-8 (2 characters beyond ASCII, the first "
                           "on this line): the selector reads one byte a letter, in ISO 8859-1, so \"Caf\xc3\xa9\" "
                           "shows as \"Caf\xc3\x83\xc2\xa9\"; convert it with " + command + Main +
                           " > converted && mv converted " + Main + "\n"
                           "0 message boxes, 0 fatal stops, 2 warnings.\n");
    // The screen shows each byte as its own letter: "CafÃ©".
    ShowScreen();
    EXPECT_EQ(FirstRowMismatches("Caf\xc3\xa9 Racer"), 0);
    // The conversions the warnings give, run as they stand.
    std::regex conversion("convert it with ([^\n]*)\n");
    for (std::sregex_iterator m(run.out.begin(), run.out.end(), conversion), end; m != end; ++m) {
        // The PC's own shell, also where the tests run under an emulator.
        std::string conversion = "cd '" + card + "' && " + std::string((*m)[1]);
        ASSERT_EQ(std::system(conversion.c_str()), 0) << conversion;
    }
    EXPECT_EQ(Check().out, "No problems found.\n");
    ShowScreen();
    EXPECT_EQ(FirstRowMismatches("Caf\xe9 Racer"), 0);
}

TEST_F(TextCheck, Utf8BeyondLatin1SaysWhatIconvDoesWithIt)
{
    Edit(Drivers, "Astro Miner,astromin,", "T\xc5\x8dky\xc5\x8d Miner,astromin,");
    EXPECT_EQ(Check().out, std::string(Drivers) +
                               ":4: warning: the file is written in UTF-8 (2 characters beyond ASCII, the first on "
                               "this line): the selector reads one byte a letter, in ISO 8859-1, so "
                               "\"T\xc5\x8dky\xc5\x8d\" shows as \"T\xc3\x85<0x8D>ky\xc3\x85<0x8D>\"; convert it with "
                               "iconv -f UTF-8 -t ISO-8859-1 cfg/gamesifter-drivers.cfg > converted && mv converted "
                               "cfg/gamesifter-drivers.cfg\n" +
                               Drivers + ":4: warning: 2 characters of the file have no ISO 8859-1 form, the first on "
                               "this line: iconv stops at the first unless told -t ISO-8859-1//TRANSLIT, which writes "
                               "a likeness or \"?\"\n"
                               "0 message boxes, 0 fatal stops, 2 warnings.\n");
}

// A file in ISO 8859-1 is not UTF-8 however many letters beyond ASCII it
// has, nor is one whose bytes would be UTF-8 but for one.
TEST_F(TextCheck, Latin1AndBrokenUtf8AreNotTakenForUtf8)
{
    Edit(Drivers, "Astro Miner,astromin,", "Caf\xe9 Ch\xe2teau,astromin,");
    Edit(Main, "# Settings", "# Caf\xc3\xa9 \xc3 settings");
    EXPECT_EQ(Check().out, "No problems found.\n");
}

struct ValueCase {
    const char* name;
    // The filter line, the only one of its group, and what the checker
    // says at its value (empty: nothing).
    const char* line;
    const char* warning;
    // The games the selector lists for it.
    int shown;
};

const ValueCase ValueCases[] = {
    { "PatternLettersInTheOtherCase", "\"F\" DESC REGEXP \"CAF\xc9|CH\xc2TEAU\"",
      "the pattern \"CAF\xc3\x89|CH\xc3\x82TEAU\" has letters beyond ASCII, whose case the comparison does not fold "
      "(it folds a to z only): \"\xc3\x82\" (0xC2) matches no \"\xc3\xa2\" (0xE2), \"\xc3\x89\" (0xC9) matches no "
      "\"\xc3\xa9\" (0xE9) of the catalogue's descriptions; write them as the catalogue does, or both cases in "
      "brackets",
      0 },
    { "PatternLettersAsTheCatalogueHasThem", "\"F\" DESC REGEXP \"CAF\xe9|CH\xe2TEAU\"", "", 2 },
    { "PatternWithBothCases", "\"F\" DESC REGEXP \"CAF[\xc9\xe9]\"", "", 1 },
    { "LetterTheFieldDoesNotHave", "\"F\" GENRE REGEXP \"CAF\xc9|.\"", "", 23 },
    { "ExcludePattern", "\"F\" DESC REGEXP \".*\" EXCLUDE \"CAF\xc9\"",
      "the EXCLUDE pattern \"CAF\xc3\x89\" has letters beyond ASCII, whose case the comparison does not fold (it folds "
      "a to z only): \"\xc3\x89\" (0xC9) matches no \"\xc3\xa9\" (0xE9) of the catalogue's descriptions; write it as "
      "the catalogue does, or both cases in brackets",
      23 },
    { "QuotedListValueInTheOtherCase", "\"F\" DESC CONTAINS (\"CH\xc2TEAU\")",
      "the value \"CH\xc3\x82TEAU\" has letters beyond ASCII, whose case the comparison does not fold (it folds a to "
      "z only): \"\xc3\x82\" (0xC2) matches no \"\xc3\xa2\" (0xE2) of the catalogue's descriptions; write it as the "
      "catalogue does",
      0 },
    { "ListCutAtALetter", "\"F\" DESC CONTAINS \"Ch\xe2teau\"",
      "the value list is cut at \"\xc3\xa2\" (0xE2), its 3rd character: an unquoted value holds only ASCII letters, "
      "digits, \"-\" and \"_\", so the selector keeps CH and drops \"\xc3\xa2teau\"; write a value with other "
      "characters as a quoted text inside parentheses: (\"Ch\xc3\xa2teau\")",
      2 },
    { "QuotedInsideParentheses", "\"F\" DESC CONTAINS (\"Ch\xe2teau\")", "", 1 },
    { "ListCutAtAFullStop", "\"F\" DESC CONTAINS \"Knight,Mr. Do,Frog\"",
      "the value list is cut at \".\", its 10th character: an unquoted value holds only ASCII letters, digits, \"-\" "
      "and \"_\", so the selector keeps KNIGHT, MR and drops \". Do,Frog\"; write a value with other characters as a "
      "quoted text inside parentheses: (\"Mr. Do\")",
      1 },
    { "ListCutByAComment", "\"F\" DESC STARTS WITH \"Frog #1\"",
      "the value list is cut at its 6th character: \"#\" starts a comment there, so the selector keeps FROG and drops "
      "\"#1\"; write a value with \"#\" as a quoted text inside parentheses: (\"Frog #1\")",
      1 },
    { "NothingKept", "\"F\" DESC EQUALS \"\xc9t\xe9\"",
      "the value list is cut at \"\xc3\x89\" (0xC9), its 1st character: an unquoted value holds only ASCII letters, "
      "digits, \"-\" and \"_\", so the selector keeps no value, so the filter matches no game and drops "
      "\"\xc3\x89t\xc3\xa9\"; write a value with other characters as a quoted text inside parentheses: "
      "(\"\xc3\x89t\xc3\xa9\")",
      0 },
    { "BlanksSeparateValues", "\"F\" DESC CONTAINS \"frog  knight \"", "", 2 },
};

class ValueCheck : public TextCheck, public ::testing::WithParamInterface<ValueCase> {};

// Three games more, one with each letter; a group of one filter after the
// card's three.
TEST_P(ValueCheck, SaysWhatTheSelectorReads)
{
    const ValueCase& c = GetParam();
    std::string drivers = ReadFile(card + "/" + Drivers);
    drivers += "Caf\xe9 Racer,cafe,1985,Tidewater,,Racing,Cars\n"
               "Ch\xe2teau Fort,chateau,1986,Lumen Arcade,,Maze,Castle\n"
               "Chess Master,chessmst,1987,Lumen Arcade,,Puzzle,Chess\n";
    WriteFile(card + "/" + Drivers, drivers);
    MakeCardWhole(card);
    std::string main = ReadFile(card + "/" + Main) + "Filter-Group \"Texts\" {\n    " + c.line + "\n}\n";
    WriteFile(card + "/" + Main, main);
    RunResult run = Check();
    std::string expected = "No problems found.\n";
    if (*c.warning != '\0') {
        int line = LineOf(main, c.line);
        // At the value, or the EXCLUDE pattern it is about; the line is
        // indented by four.
        std::string text = c.line;
        std::smatch at;
        std::regex_search(text, at, std::regex(std::string(c.warning).rfind("the EXCLUDE", 0) == 0
                                                   ? "EXCLUDE "
                                                   : "(EQUALS|CONTAINS|REGEXP|STARTS WITH) "));
        int column = 4 + (int)(at.position(0) + at.length(0)) + 1;
        expected = std::string(Main) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                   ": warning: " + c.warning + "\n";
        if (c.shown == 0)
            expected = std::string(Main) + ":" + std::to_string(line) + ":5: warning: filter \"F\" of group \"Texts\" "
                       "matches no game of the catalogue\n" + expected;
        expected += Summary1;
        if (c.shown == 0)
            expected.replace(expected.find(Summary1), Summary1.size(), "0 message boxes, 0 fatal stops, 2 warnings.\n");
    }
    EXPECT_EQ(run.out, expected);
    InstallSelectorWithStandIn(card);
    EXPECT_EQ(SelectorCounts(card, { FilterRun{ 3, 0, 0 } })[0], c.shown);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueCheck, ::testing::ValuesIn(ValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// A disabled group is never shown: nothing is said about its values.
TEST_F(TextCheck, DisabledGroupsValuesAreNotJudged)
{
    Edit(Main, "\"Anything\"     ALL       CONTAINS    \"\"", "\"Anything\" ALL CONTAINS \"Mr. Do\"");
    EXPECT_EQ(Check().out, "No problems found.\n");
}

TEST_F(TextCheck, LineOfEightFieldsNamesTheLikelyComma)
{
    Edit(Drivers, "Astro Miner,astromin,", "Ahoy, Sailor!,astromin,");
    InstallSelectorWithStandIn(card);
    std::string out = Check().out;
    EXPECT_NE(out.find(std::string(Drivers) + ":4: warning: the line has 8 fields, a game has 7, and the selector "
                       "ignores those after the seventh; likely a comma without its double quotes: the description "
                       "reads \"Ahoy\" and the short name \" Sailor!\"; write the field in double quotes, "
                       "\"Ahoy, Sailor!\"\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(GameStartedFromRow(card, 0), " Sailor!");
    Edit(Drivers, "Ahoy, Sailor!,astromin,", "\"Ahoy, Sailor!\",astromin,");
    EXPECT_EQ(Check().out, "No problems found.\n");
    EXPECT_EQ(GameStartedFromRow(card, 0), "astromin");
}

// More fields with no blank after a comma: no likely place to name.
TEST_F(TextCheck, LineOfMoreFieldsWithoutABlankSaysToQuote)
{
    Edit(Drivers, "Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing",
         "Frog Ferry,frogfery,1982,Tidewater,,Action,Crossing,Boats,Rivers");
    EXPECT_EQ(Check().out, std::string(Drivers) +
                               ":12: warning: the line has 9 fields, a game has 7, and the selector ignores those "
                               "after the seventh: a field that holds a comma is written in double quotes\n" +
                               Summary1);
}

// The 5-6-5 screen keeps 5 bits of red and blue and 6 of green: every
// colour whose top bits are those of the grey is the grey there.
TEST_F(TextCheck, PreviewPixelsThatTheScreenSeesThrough)
{
    const Rgb Inside = { 135, 131, 135 }, Outside = { 136, 132, 136 }, Edge = { 128, 128, 128 };
    std::vector<Rgb> pixels;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            pixels.push_back(x < 20 ? (y == 0 ? Edge : Inside) : Outside);
    WritePng(card + "/images/astromin.png", 40, 30, pixels);
    // The top row of the left half meant to be seen through, in the key's
    // own grey: nothing to say about those pixels.
    std::vector<uint8_t> alphas(40 * 30, 255);
    for (int x = 0; x < 20; x++)
        alphas[x] = 0;
    WritePngWithAlpha(card + "/images/astromn2.png", 40, 30, pixels, alphas);
    InstallSelectorWithStandIn(card);
    RunResult run = Check();
    EXPECT_EQ(run.out, "images/: warning: 2 of 20 previews have pixels that the console's screen shows as its "
                       "see-through grey, RGB(128,128,128) (red and blue 128 to 135, green 128 to 131): the frame "
                       "behind the preview shows through them; tools/fit-previews gives such pixels the next green "
                       "up (--verbose lists them)\n" +
                           Summary1);
    std::string verbose = Check({ "--verbose" }).out;
    EXPECT_NE(verbose.find("\nimages/astromin.png: warning: 600 pixels in the see-through range: the frame shows "
                           "through them\n"),
              std::string::npos)
        << verbose;
    EXPECT_NE(verbose.find("\nimages/astromn2.png: warning: 580 pixels in the see-through range: the frame shows "
                           "through them\n"),
              std::string::npos)
        << verbose;
    // On the screen the frame's raw 255 shows through the left half.
    ShowScreen();
    EXPECT_EQ(ScreenPixel(300 - 40 + 5, 220 - 30 + 10), 255u);
    EXPECT_EQ(ScreenPixel(300 - 40, 220 - 30), 255u);
    EXPECT_EQ(ScreenPixel(300 - 40 + 25, 220 - 30 + 10), ScreenColour(136, 132, 136));
}

TEST_F(TextCheck, PreviewsThatNameNoGameAreCounted)
{
    WritePicture(card + "/images/pacman.png", 120, 90);
    WritePicture(card + "/images/galaga.png", 120, 90);
    // The console's card ignores case: this one is astromin's.
    WritePicture(card + "/images/ASTROMIN.PNG", 120, 90);
    WriteFile(card + "/images/notes.txt", "not a preview\n");
    EXPECT_EQ(Check().out, "images/: warning: 2 of 23 previews name no game of the catalogue: the selector never "
                           "shows them (--verbose lists them)\n" + Summary1);
    EXPECT_EQ(Check({ "--verbose" }).out, "images/: warning: 2 of 23 previews name no game of the catalogue: the "
                                          "selector never shows them\n"
                                          "images/galaga.png: warning: names no game of the catalogue\n"
                                          "images/pacman.png: warning: names no game of the catalogue\n"
                                          "0 message boxes, 0 fatal stops, 3 warnings.\n");
}

}
