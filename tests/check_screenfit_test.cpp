// The card checker's warnings about what the console's screen cuts or
// covers, on the checker's own card with one thing made too long or too
// big at a time, each just past the limit beside one just within it.
#include "support/checkcard.h"
#include "support/picturecorpus.h"
#include "support/png.h"

namespace {

// Shared base of the fixtures below. Each test changes the card first, runs the checker on it, and
// compares the whole output, so a warning too many fails a test just as a missing one does.
class ScreenFitCheck : public CheckedCard {
protected:
    // Builds the closing line of a run that found only warnings. Boxes and fatal stops are fixed
    // at 0, so a run that reports either fails the comparison. One warning takes the singular:
    // Summary(1) ends in "1 warning.", Summary(2) in "2 warnings.".
    std::string Summary(int warnings)
    {
        return "0 message boxes, 0 fatal stops, " + std::to_string(warnings) + " warning" +
               (warnings == 1 ? "" : "s") + ".\n";
    }
};

// One replacement of text in a card file. Where `from` takes in the blanks after a closing quote,
// those blanks are replaced as well.
struct FileEdit {
    const char* from;
    const char* to;
};

// A set of edits to the main file and what the checker says of the result. A case can hold the
// edit past the limit and the one just within it, so one run shows both sides.
struct MainFileFitCase {
    const char* name;
    std::vector<FileEdit> edits;
    // The expected warnings without the closing line, each ended by a line end because the test
    // counts the lines. Empty means that the edits must cause no warning.
    const char* out;
};

// The lengths are counted to the character. "Sorted by the genre" has 19 and is warned about,
// "Sorted by who made" has 18 and is not. Of descriptions, "No sequels, no remakes either" has 29
// and loses two, "Fighting games of all kinds" has 27 and stays whole. In the Groups menu the name
// of 45 fits and the one of 46 loses its last letter. Changing a word here means counting again.
const MainFileFitCase MainFileFitCases[] = {
    // "Group: " and 18 characters end where the help line begins.
    { "GroupNameRunningIntoTheHelpLine",
      { { "Filter-Group \"By genre\"", "Filter-Group \"Sorted by the genre\"" },
        { "Filter-Group \"By maker\"", "Filter-Group \"Sorted by who made\"" },
        { "Filter-Group \"Old tests\"", "Filter-Group \"Old tests that are never shown\"" } },
      "cfg/gamesifter.cfg:27:14: warning: group name \"Sorted by the genre\" runs into the help line at the bottom "
      "of the list: the group line has room for 18 characters of a name\n" },
    // The selector keeps 27 characters of a description.
    { "FilterDescriptionCutInTheHeader",
      { { "\"No sequels\"  ", "\"No sequels, no remakes either\"" },
        { "\"Fighting\"    ", "\"Fighting games of all kinds\"" },
        { "\"Anything\"    ", "\"Anything at all, and it is never shown\"" } },
      "cfg/gamesifter.cfg:24:5: warning: filter description \"No sequels, no remakes either\" is cut in the "
      "header, which shows \"Filter: No sequels, no remakes eith\"\n" },
    { "BareWordDescriptionCutInTheHeader",
      { { "\"Mazes\"       ", "Mazes_and_labyrinths_of_every_kind" } },
      "cfg/gamesifter.cfg:31:5: warning: filter description \"Mazes_and_labyrinths_of_every_kind\" is cut in the "
      "header, which shows \"Filter: Mazes_and_labyrinths_of_eve\"\n" },
    // Blanks put no pixel on the screen: a name or description that is long
    // only by its blanks has nothing cut.
    { "BlanksAfterNamesAndDescriptions",
      { { "Filter-Group \"By genre\"", "Filter-Group \"By genre                     \"" },
        { "\"Fighting\"    ", "\"Fighting                    \"" } },
      "" },
    // The Groups drop-down is as wide as its longest name; pulled to the
    // screen's left edge, it shows 45 characters of each.
    { "GroupNameCutInTheGroupsMenu",
      { { "Filter-Group \"By genre\"", "Filter-Group \"Games sorted by their genre, action to sports\"" },
        { "Filter-Group \"By maker\"", "Filter-Group \"Games sorted by who made them, from A to Z, on\"" } },
      "cfg/gamesifter.cfg:27:14: warning: group name \"Games sorted by their genre, action to sports\" runs into "
      "the help line at the bottom of the list: the group line has room for 18 characters of a name\n"
      "cfg/gamesifter.cfg:35:14: warning: group name \"Games sorted by who made them, from A to Z, on\" is cut at "
      "the right edge of the screen in the Groups menu, which shows \"Games sorted by who made them, from A to Z, "
      "o\"\n"
      "cfg/gamesifter.cfg:35:14: warning: group name \"Games sorted by who made them, from A to Z, on\" runs into "
      "the help line at the bottom of the list: the group line has room for 18 characters of a name\n" },
    { "BlanksWidenTheGroupsMenuButCutNothing",
      { { "Filter-Group \"By genre\"", "Filter-Group \"By genre                                       \"" } },
      "" },
};

class MainFileFit : public ScreenFitCheck, public ::testing::WithParamInterface<MainFileFitCase> {};

// The exact comparison also proves the near misses: an edit just within the limit has no line in
// `out`, so a warning about it would make the texts differ.
TEST_P(MainFileFit, WarnsAtTheLineOnlyPastTheLimit)
{
    const MainFileFitCase& c = GetParam();
    // The edits go in before the only run, so all of them act on the same checked file.
    for (const FileEdit& edit : c.edits)
        Edit("cfg/gamesifter.cfg", edit.from, edit.to);
    RunResult run = Check();
    // The checker writes one line per warning, so the number of expected lines is also the number
    // the closing line must give.
    int warnings = (int)Lines(c.out).size();
    // Without warnings the output is one fixed sentence in place of the closing line with its
    // counts.
    EXPECT_EQ(run.out, warnings == 0 ? std::string("No problems found.\n") : c.out + Summary(warnings));
    // Warnings alone make the exit status 1, a run without any gives 0.
    EXPECT_EQ(run.status, warnings == 0 ? 0 : 1);
}

// The case names become part of the test names, so they must differ from each other and hold no
// blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Edits, MainFileFit, ::testing::ValuesIn(MainFileFitCases),
                         [](const ::testing::TestParamInfo<MainFileFitCase>& info) { return info.param.name; });

// The line of the main file that starts with `start`, counted from 1.
int LineStarting(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        // Searching backwards from position 0 can match only at the start of the line, so the text
        // further along in a line does not count.
        if (lines[i].rfind(start, 0) == 0)
            return (int)i + 1;
    }
    // Lines count from 1, so 0 stands for no match.
    return 0;
}

TEST_F(ScreenFitCheck, ColumnsLongerThanADropDownScroll)
{
    // 3 groups and a disabled one, then 14 more: the 17th enabled group is
    // the last. The first added has 17 filters, the second 16.
    std::string groups;
    // The 14 added groups bring the enabled ones to 3 + 14 = 17, one more than the menu shows at
    // once.
    for (int g = 1; g <= 14; g++) {
        groups += "Filter-Group \"Extra " + std::to_string(g) + "\" {\n";
        // Group 1 is one past the limit of 16 filters and group 2 exactly at it; the others get a
        // single filter so that they add no warning.
        int filters = g == 1 ? 17 : (g == 2 ? 16 : 1);
        for (int f = 1; f <= filters; f++)
            groups += "    \"All " + std::to_string(f) + "\" ALL REGEXP \".*\"\n";
        groups += "}\n";
    }
    // Appending puts the new groups after the card's own, which makes "Extra 14" the 17th enabled
    // one.
    std::string main = CheckCardMainFile + groups;
    WriteFile(card + "/cfg/gamesifter.cfg", main);
    RunResult run = Check();
    // The line numbers are looked up in the written text, so they follow changes to the card's
    // main file. Column 14 is the quote that opens the name: "Filter-Group " takes up the first 13
    // columns.
    EXPECT_EQ(run.out, "cfg/gamesifter.cfg:" + std::to_string(LineStarting(main, "Filter-Group \"Extra 1\"")) +
                           ":14: warning: group \"Extra 1\" has 17 filters: the Filters menu shows 16 at once and "
                           "scrolls\n"
                           "cfg/gamesifter.cfg:" +
                           std::to_string(LineStarting(main, "Filter-Group \"Extra 14\"")) +
                           ":14: warning: 17 groups: the Groups menu shows 16 at once and scrolls to this one and "
                           "those after it\n" +
                           Summary(2));
    EXPECT_EQ(run.status, 1);
}

TEST_F(ScreenFitCheck, DescriptionsPastTheRightEdgeAreCountedAndListed)
{
    // 32 characters are cut, 31 fit, and blanks after them are no ink.
    Edit("cfg/gamesifter-drivers.cfg", "Frog Ferry,", "Frog Ferry across the River Tyne,");
    // The comma is part of the replaced text and stays at the end of the new one, so the
    // description still ends there and the fields after it keep their places.
    Edit("cfg/gamesifter-drivers.cfg", "Canal Racer,", "Canal Racer on the Grand Canals,");
    // Longer than a row only by its blanks, so it must not be counted among the cut ones.
    Edit("cfg/gamesifter-drivers.cfg", "Brick Baron,", "Brick Baron                              ,");
    RunResult run = Check();
    // One of three lengthened descriptions is counted. The count is a single warning, hence
    // Summary(1).
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of 20 game descriptions are cut at the screen's right "
                       "edge: a row shows 31 characters (--verbose lists them)\n" +
                           Summary(1));
    EXPECT_EQ(run.status, 1);
    // With --verbose the count line loses its hint and a line for the description follows. Both
    // are warnings, so the closing line now says 2.
    run = Check({"--verbose"});
    EXPECT_EQ(run.out, "cfg/gamesifter-drivers.cfg: warning: 1 of 20 game descriptions are cut at the screen's right "
                       "edge: a row shows 31 characters\n"
                       "cfg/gamesifter-drivers.cfg:12: warning: the row shows \"Frog Ferry across the River Tyn\" of "
                       "the description \"Frog Ferry across the River Tyne\"\n" +
                           Summary(2));
}

// What --verbose lists of the picture; without it, the previews are counted.
struct PreviewCase {
    const char* name;
    // Writes the picture to the path it is given; the test chooses the path.
    std::function<void(const std::string&)> make;
    // Only the lines about the picture itself. The count lines are derived from this text by
    // PreviewCounts, so its wording decides which counts are expected. Empty means no warning in
    // either run.
    const char* listed;
};

// Pixels of one colour, the first `seeThrough` of them marked see-through.
std::vector<Rgb> Filled(int width, int height, Rgb colour)
{
    // The cast comes before the product, so the multiplication is done in size_t and not in int.
    return std::vector<Rgb>((size_t)width * height, colour);
}

// Starts with every pixel opaque (255) and gives the first `seeThrough` the value `alpha`.
// Alphas(20, 10, 30, 0) yields 200 values, 30 of them 0; a count of 0 leaves an opaque picture
// that still has an alpha channel.
std::vector<uint8_t> Alphas(int width, int height, int seeThrough, uint8_t alpha)
{
    std::vector<uint8_t> alphas((size_t)width * height, 255);
    // `seeThrough` must not exceed width * height, as nothing here stops the writes at the end of
    // the vector.
    for (int i = 0; i < seeThrough; i++)
        alphas[i] = alpha;
    return alphas;
}

// Black and red tell the two wordings apart: transparent black pixels "will show black", others
// "in its own colour".
const Rgb Black = { 0, 0, 0 };
const Rgb Red = { 200, 30, 30 };
// The RGB(128,128,128) of the messages. A transparent pixel of this colour is seen through anyway,
// so no warning is due.
const Rgb KeyGrey = { 128, 128, 128 };

// The frame is 2 pixels beyond the picture, whose bottom-right corner is
// at (300, 220): the header ends above row 14, the rows' first character
// at column 49 and their text above row 206.
const PreviewCase PreviewCases[] = {
    { "TallestBelowTheHeader", [](const std::string& path) { WritePicture(path, 120, 204); }, "" },
    { "OneRowTaller", [](const std::string& path) { WritePicture(path, 120, 205); },
      "images/astromin.png: warning: 120x205: the preview covers the header; one up to 204 pixels high stays "
      "below it\n" },
    { "WidestBesideTheRows", [](const std::string& path) { WritePicture(path, 249, 90); }, "" },
    { "OneColumnWider", [](const std::string& path) { WritePicture(path, 250, 90); },
      "images/astromin.png: warning: 250x90: the preview covers the rows' text from its first character; one up "
      "to 249 pixels wide leaves it\n" },
    { "WideStripBelowTheRows", [](const std::string& path) { WritePicture(path, 300, 12); }, "" },
    { "TheWholeScreen", [](const std::string& path) { WritePicture(path, 320, 240); },
      "images/astromin.png: warning: 320x240: the preview covers the header; one up to 204 pixels high stays "
      "below it\n"
      "images/astromin.png: warning: 320x240: the preview covers the rows' text from its first character; one up "
      "to 249 pixels wide leaves it\n" },
    { "TransparentBlack",
      [](const std::string& path) { WritePngWithAlpha(path, 20, 10, Filled(20, 10, Black), Alphas(20, 10, 30, 0)); },
      "images/astromin.png: warning: 30 transparent pixels will show black: the selector draws a picture without "
      "its transparency, and only RGB(128,128,128) is seen through\n" },
    { "HalfTransparentRed",
      [](const std::string& path) { WritePngWithAlpha(path, 20, 10, Filled(20, 10, Red), Alphas(20, 10, 1, 128)); },
      "images/astromin.png: warning: 1 transparent pixel will show in its own colour: the selector draws a "
      "picture without its transparency, and only RGB(128,128,128) is seen through\n" },
    { "TransparentButKeyGrey",
      [](const std::string& path) {
          WritePngWithAlpha(path, 20, 10, Filled(20, 10, KeyGrey), Alphas(20, 10, 200, 0));
      },
      "" },
    // The 5-6-5 screen takes this colour for the key grey too: it is seen
    // through, so nothing of it shows.
    { "TransparentButKeyGreyOnTheScreen",
      [](const std::string& path) {
          WritePngWithAlpha(path, 20, 10, Filled(20, 10, Rgb{ 131, 130, 135 }), Alphas(20, 10, 200, 0));
      },
      "" },
    { "GreyWithATransparentGrey",
      [](const std::string& path) {
          // Grey 200, the last 7 of the top row grey 60, which is see-through.
          std::string rows;
          for (int y = 0; y < 10; y++)
              rows += '\0' + std::string(y == 0 ? 13 : 20, '\xc8') + std::string(y == 0 ? 7 : 0, '\x3c');
          WriteFile(path, PngBytes(20, 10, 8, 0, rows, { { "tRNS", std::string("\0\x3c", 2) } }));
      },
      "images/astromin.png: warning: 7 transparent pixels will show in their own colours: the selector draws a "
      "picture without its transparency, and only RGB(128,128,128) is seen through\n" },
    // Most writers leave a 32-bit BMP's fourth byte 0: no transparency.
    { "Bmp32WithoutAlpha",
      [](const std::string& path) { WriteFile(path, BmpBytes(20, 10, 32, 0, "", std::string(20 * 10 * 4, '\0'))); },
      "" },
    { "OpaqueWithAnAlphaChannel",
      [](const std::string& path) { WritePngWithAlpha(path, 20, 10, Filled(20, 10, Red), Alphas(20, 10, 0, 0)); },
      "" },
    { "TransparentColour",
      [](const std::string& path) {
          std::vector<Rgb> pixels = Filled(20, 10, Red);
          for (int i = 0; i < 5; i++)
              pixels[i] = Black;
          WritePngWithTransparentColour(path, 20, 10, pixels, Black);
      },
      "images/astromin.png: warning: 5 transparent pixels will show black: the selector draws a picture without "
      "its transparency, and only RGB(128,128,128) is seen through\n" },
};

// The sizes follow from the corner at (300, 220) and the frame of 2. A height of 204 starts the
// picture at row 16 and the frame at row 14, just below the header; 205 moves the frame to row 13.
// The strip 12 high has its frame at row 206, below the rows' text, so its width of 300 does no
// harm.
class PreviewFit : public ScreenFitCheck, public ::testing::WithParamInterface<PreviewCase> {};

// The counts of the previews that cover text and of those whose
// transparency shows, as the listing of one picture calls for.
std::string PreviewCounts(const std::string& listed, bool verbose)
{
    // The hint to use --verbose appears only in runs without it.
    std::string more = verbose ? "" : " (--verbose lists them)";
    std::string counts;
    // A picture is counted once however many texts it covers: the 320x240 one has two listed lines
    // with "covers the" but is still 1 of 20.
    if (listed.find("covers the") != std::string::npos)
        counts += "images/: warning: 1 of 20 previews cover the header or the rows' text: one up to 249x204 pixels "
                  "leaves both; tools/fit-previews makes previews that fit" + more + "\n";
    // The singular is searched for because it is also found within "transparent pixels", so both
    // forms of the message match.
    if (listed.find("transparent pixel") != std::string::npos)
        counts += "images/: warning: 1 of 20 previews have transparent pixels that will show: the selector draws a "
                  "picture without its transparency; tools/fit-previews makes previews without it" + more + "\n";
    return counts;
}

// Runs the checker twice on the same picture: the first run must give only the counts, the second
// the counts followed by the listed lines.
TEST_P(PreviewFit, CountsThePictureAndListsIt)
{
    const PreviewCase& c = GetParam();
    // Takes the place of one preview of the card, so the total in the counts stays 20.
    c.make(card + "/images/astromin.png");
    RunResult run = Check();
    std::string counts = PreviewCounts(c.listed, false);
    int warnings = (int)Lines(counts).size();
    EXPECT_EQ(run.out, warnings == 0 ? std::string("No problems found.\n") : counts + Summary(warnings));
    EXPECT_EQ(run.status, warnings == 0 ? 0 : 1);
    run = Check({"--verbose"});
    std::string listing = PreviewCounts(c.listed, true) + c.listed;
    // Counts and listed lines are all warnings: the 320x240 picture gives 1 + 2 = 3.
    warnings = (int)Lines(listing).size();
    EXPECT_EQ(run.out, warnings == 0 ? std::string("No problems found.\n") : listing + Summary(warnings));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PreviewFit, ::testing::ValuesIn(PreviewCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

// 300 previews too tall for the screen, each with a pixel meant to be seen
// through: two counts, not a line per picture; --verbose lists every one.
TEST_F(ScreenFitCheck, ManyPreviewsAreCountedNotListed)
{
    // Only these games' previews: the card's own would name no game.
    std::filesystem::remove_all(card + "/images");
    std::string drivers;
    for (int i = 0; i < 300; i++) {
        std::string name = "game" + std::to_string(i);
        drivers += "Game " + std::to_string(i) + "," + name + ",1990,Maker,,Action,Any\n";
        WriteFile(card + "/roms/" + name + ".zip", "rom");
        WritePngWithAlpha(card + "/images/" + name + ".png", 1, 205, Filled(1, 205, Red), Alphas(1, 205, 1, 0));
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    WriteFile(card + "/cfg/gamesifter-favorites.cfg", "game7\n");
    WriteFile(card + "/cfg/gamesifter.cfg", "RUN-ON-EXIT \"EXIT\"\n"
                                            "Repeat-Delay 400 Repeat-Rate 60 Update-Image-Freq 300\n"
                                            "Filter-Group \"All\" {\n"
                                            "    \"Everything\" ALL REGEXP \".*\"\n"
                                            "}\n");
    RunResult run = Check();
    EXPECT_EQ(run.out,
              "images/: warning: 300 of 300 previews cover the header or the rows' text: one up to 249x204 pixels "
              "leaves both; tools/fit-previews makes previews that fit (--verbose lists them)\n"
              "images/: warning: 300 of 300 previews have transparent pixels that will show: the selector draws a "
              "picture without its transparency; tools/fit-previews makes previews without it (--verbose lists "
              "them)\n" +
                  Summary(2));
    run = Check({"--verbose"});
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 603u);
    EXPECT_EQ(lines[2], "images/game0.png: warning: 1x205: the preview covers the header; one up to 204 pixels high "
                        "stays below it");
    EXPECT_EQ(lines[601], "images/game299.png: warning: 1 transparent pixel will show in its own colour: the selector "
                          "draws a picture without its transparency, and only RGB(128,128,128) is seen through");
}

}
