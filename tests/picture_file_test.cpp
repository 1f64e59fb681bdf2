// Pictures that are not whole BMP or PNG files: cut ones, salted ones,
// other programs' formats and zeros, as the skin and as previews, against
// the selector and the checker. Each gives the skin's box or no preview,
// the same in both, and neither program hangs on it.
#include "support/checkcard.h"
#include "support/picturecorpus.h"
#include "support/png.h"

#include "gfx/picturefile.h"

#include <random>
#include <regex>

namespace {

struct PictureCase {
    std::string name;
    std::string bytes;
    // Cut, another format or zeros: never a picture. Salted ones may be.
    bool broken;
    // Makes the file instead of `bytes`, when set.
    std::function<void(const std::string&)> make = nullptr;
};

void MakePicture(const PictureCase& c, const std::string& path)
{
    std::filesystem::remove(path);
    if (c.make)
        c.make(path);
    else
        WriteFile(path, c.bytes);
}

std::string SmallBmp()
{
    std::string path = std::filesystem::temp_directory_path() / "gamesifter-small.bmp";
    WritePicture(path, 4, 4);
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

std::string SmallPng()
{
    std::string path = std::filesystem::temp_directory_path() / "gamesifter-small.png";
    WriteKeyedPng(path, 4, 4, Rgb{200, 40, 40});
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// `step` 1: every cut length; more: fewer cases, for the skin's one run each.
std::vector<PictureCase> Cases(int step)
{
    std::vector<PictureCase> cases;
    const std::string bmp = SmallBmp(), png = SmallPng();
    for (int length = 0; length <= 70; length += step) {
        cases.push_back({"bmp cut at " + std::to_string(length), bmp.substr(0, length), true});
        cases.push_back({"png cut at " + std::to_string(length), png.substr(0, length), true});
    }
    const std::string zeros(24, '\0');
    const std::pair<const char*, std::string> signatures[] = {
        {"gimp xcf", std::string("gimp xcf file\0", 14)},
        {"gimp xcf v001", std::string("gimp xcf v001\0", 14) + zeros},
        {"tiff, little-endian", std::string("II*\0", 4) + std::string(20, '\0')},
        {"tiff, big-endian", std::string("MM\0*", 4) + zeros},
        {"gif", "GIF89a" + zeros},
        {"jpeg", "\xff\xd8\xff\xe0" + zeros},
        {"ico", std::string("\0\0\1\0\1\0", 6) + zeros},
        {"cur", std::string("\0\0\2\0\1\0", 6) + zeros},
        {"pcx", "\x0a\x05\x01\x08" + zeros},
        {"pnm", "P6\n4 4\n255\n"},
        {"xpm", "/* XPM */\nstatic char* x[] = {\n\"4 4 1 1\",\n"},
        {"xv thumbnail", "P7 332\n#XVVERSION:\n"},
        {"lbm", std::string("FORM\0\0\0\x40ILBMBMHD", 16)},
        {"webp", std::string("RIFF\0\0\0\x40WEBPVP8 ", 16)},
        {"text", "not a picture\n"},
    };
    for (const auto& signature : signatures)
        cases.push_back({signature.first, signature.second, true});
    for (size_t length : {1, 16, 70})
        cases.push_back({std::to_string(length) + " zeros", std::string(length, '\0'), true});
    for (const CorpusCase& corpus : PictureCorpus())
        cases.push_back({corpus.name, "", !corpus.refusal.empty(), corpus.make});
    std::mt19937 random(22);
    for (int i = 0; i < 40; i += step) {
        for (const std::string* base : {&bmp, &png}) {
            std::string salted = *base;
            int changes = 1 + (int)(random() % 4);
            for (int k = 0; k < changes; k++)
                salted[random() % salted.size()] = (char)(random() % 256);
            cases.push_back({std::string(base == &bmp ? "bmp" : "png") + " salted " + std::to_string(i), salted,
                             false});
        }
    }
    return cases;
}

// Entries are milliseconds, button and 1 for down or 0 for up. Buttons 10 and 11 are both down
// from 600 to 700 ms; the preview test ends its own script with the same pair.
const char LeaveWithEveryBoxClosed[] = "500:10:1,600:11:1,700:10:0,700:11:0";

class PictureFiles : public CheckedCard {
protected:
    void SetUp() override
    {
        CheckedCard::SetUp();
        InstallProgram(card + "/gamesifter");
    }
    // Runs the installed selector with `buttons` as its scripted input. The result carries the
    // exit status and the console text that the tests search for boxes and preview loads.
    RunResult Selector(const std::string& buttons)
    {
        RunningBinary running =
            StartBinary(card + "/gamesifter", {}, {{"GAMESIFTER_TEST_BUTTONS", buttons}, {"GAMESIFTER_TEST_DISMISS", "1"}});
        return FinishBinary(running, 30);
    }
    // Gets the card's directory as its argument, so it judges the same files as `Selector` and its
    // lines can be matched with the selector's.
    RunResult Checker()
    {
        RunningBinary running = StartBinary(GAMESIFTER_CHECK_BINARY, {card});
        return FinishBinary(running, 30);
    }
};

// Under an emulator every program takes a second or more to start.
int SkinStep()
{
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    // An unset variable and an empty one both mean no emulator. With two program starts per case,
    // step 2 costs 260 starts and step 7 costs 104.
    return emulator != nullptr && *emulator ? 7 : 2;
}

TEST_F(PictureFiles, SkinsGiveTheSameBoxInBothPrograms)
{
    const std::regex checkerBox("^skins/gp2xmenu\\.bmp: (?!warning: )(.*)$");
    for (const PictureCase& c : Cases(SkinStep())) {
        MakePicture(c, card + "/skins/gp2xmenu.bmp");
        RunResult selector = Selector(LeaveWithEveryBoxClosed);
        RunResult checker = Checker();
        EXPECT_EQ(selector.status, 0) << c.name << "\n" << selector.out << selector.err;
        EXPECT_LE(checker.status, 2) << c.name << "\n" << checker.out << checker.err;
        std::vector<std::string> shown, reported;
        for (const std::string& line : Lines(selector.out))
            if (line.rfind("Pause: ", 0) == 0)
                shown.push_back(line.substr(7));
        for (const std::string& line : Lines(checker.out)) {
            std::smatch m;
            if (std::regex_match(line, m, checkerBox))
                reported.push_back(m[1]);
        }
        EXPECT_EQ(shown, reported) << c.name << "\n" << selector.out << checker.out;
        if (c.broken) {
            ASSERT_EQ(shown.size(), 1u) << c.name << "\n" << selector.out;
            EXPECT_NE(shown[0], "") << c.name;
            EXPECT_EQ(shown[0].find("joystick"), std::string::npos) << c.name;
        }
    }
}

TEST_F(PictureFiles, PreviewsLoadInTheSelectorWhereTheCheckerSaysTheyDo)
{
    const std::vector<PictureCase> cases = Cases(1);
    std::string drivers;
    for (size_t i = 0; i < cases.size(); i++) {
        std::string name = "c" + std::to_string(i);
        drivers += "Case " + name + "," + name + ",1990,Maker,,Genre,\"\"\n";
        WriteFile(card + "/roms/" + name + ".zip", "rom");
        MakePicture(cases[i], card + "/images/" + name + ".png");
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    // Down once a second; the preview is tried 300 ms after each press.
    std::string buttons;
    Uint32 at = 1000;
    for (size_t i = 1; i < cases.size(); i++, at += 1000)
        buttons += std::to_string(at) + ":4:1," + std::to_string(at + 50) + ":4:0,";
    buttons += std::to_string(at) + ":10:1," + std::to_string(at + 100) + ":11:1," + std::to_string(at + 200) +
               ":10:0," + std::to_string(at + 200) + ":11:0";
    RunResult selector = Selector(buttons);
    RunResult checker = Checker();
    ASSERT_EQ(selector.status, 0) << selector.out << selector.err;
    ASSERT_LE(checker.status, 2) << checker.out << checker.err;

    // A preview shown: its load is followed by the index it now holds.
    std::map<std::string, bool> shown;
    std::vector<std::string> lines = Lines(selector.out);
    const std::regex loading("^Loading image \\./images/(c[0-9]+)\\.png$");
    for (size_t i = 0; i < lines.size(); i++) {
        std::smatch m;
        if (std::regex_match(lines[i], m, loading))
            shown[m[1]] = shown[m[1]] || (i + 1 < lines.size() && lines[i + 1] == "SelectedGameIDImage = -1");
    }
    std::map<std::string, std::string> refused;
    const std::regex warning("^images/(c[0-9]+)\\.png: warning: not a picture the selector can load: (.*)$");
    for (const std::string& line : Lines(checker.out)) {
        std::smatch m;
        if (std::regex_match(line, m, warning))
            refused[m[1]] = m[2];
    }
    for (size_t i = 0; i < cases.size(); i++) {
        const PictureCase& c = cases[i];
        std::string name = "c" + std::to_string(i);
        ASSERT_TRUE(shown.count(name)) << c.name << ": never tried\n" << selector.out;
        EXPECT_NE(shown[name], refused.count(name) == 1) << c.name << ": " << refused[name];
        if (c.broken) {
            EXPECT_FALSE(shown[name]) << c.name;
            EXPECT_NE(refused[name], "") << c.name;
        }
    }
}

// A preview that fails is tried once while its game stays highlighted (a
// try can cost long enough to swallow a press); a missing one at every
// idle update. Down still moves the list from a failing preview, and
// coming back to its game tries it again.
TEST_F(PictureFiles, AFailedPreviewIsTriedAgainOnlyOnceItsGameIsHighlightedAgain)
{
    WriteFile(card + "/cfg/gamesifter-drivers.cfg",
              "Cut,c0,1990,Maker,,Genre,\"\"\nWhole,c1,1990,Maker,,Genre,\"\"\nMissing,c2,1990,Maker,,Genre,\"\"\n");
    const std::string png = ReadFile(GAMESIFTER_SOURCE_DIR "/card/images/astromin.png");
    WriteFile(card + "/images/c0.png", png.substr(0, png.size() - 20));
    WriteFile(card + "/images/c1.png", png);
    for (const char* name : {"c0", "c1", "c2"})
        WriteFile(card + "/roms/" + name + ".zip", "rom");
    // Rest on c0, Down to c1, Down to c2 and rest, then Up twice to c0.
    RunResult selector = Selector("3000:4:1,3030:4:0,4000:4:1,4030:4:0,7000:0:1,7030:0:0,7500:0:1,7530:0:0,"
                                  "9000:10:1,9100:11:1,9200:10:0,9200:11:0");
    ASSERT_EQ(selector.status, 0) << selector.out << selector.err;
    std::vector<std::string> tries;
    for (const std::string& line : Lines(selector.out))
        if (line.rfind("Loading image ", 0) == 0 || line.rfind("Preview not shown: ", 0) == 0 ||
            line == "SelectedGameIDImage = 1")
            tries.push_back(line);
    const std::vector<std::string> expectedStart = {
        "Loading image ./images/c0.png", "Preview not shown: Cut or damaged PNG file",
        "Loading image ./images/c1.png", "SelectedGameIDImage = 1", "Loading image ./images/c2.png"};
    ASSERT_GE(tries.size(), expectedStart.size()) << selector.out;
    EXPECT_EQ(std::vector<std::string>(tries.begin(), tries.begin() + expectedStart.size()), expectedStart)
        << selector.out;
    // c2 at every update for three seconds; then c1 and c0 once each.
    size_t missingTries = 0;
    while (expectedStart.size() - 1 + missingTries < tries.size() &&
           tries[expectedStart.size() - 1 + missingTries] == "Loading image ./images/c2.png")
        missingTries++;
    EXPECT_GE(missingTries, 8u) << selector.out;
    const std::vector<std::string> expectedEnd = {"Loading image ./images/c1.png", "SelectedGameIDImage = 1",
                                                  "Loading image ./images/c0.png",
                                                  "Preview not shown: Cut or damaged PNG file"};
    EXPECT_EQ(std::vector<std::string>(tries.begin() + expectedStart.size() - 1 + missingTries, tries.end()),
              expectedEnd)
        << selector.out;
}

// Every cut length of a real 320x240 skin and of a real preview, read in
// this process: nothing but a whole file gives a picture.
TEST(PictureFile, OnlyAWholeFileIsAPicture)
{
    const std::string files[] = {GAMESIFTER_SOURCE_DIR "/card/skins/gp2xmenu.bmp",
                                 GAMESIFTER_SOURCE_DIR "/card/images/astromin.png"};
    // The process id keeps test processes running side by side from writing over each other's cut
    // file.
    std::string cut = std::filesystem::temp_directory_path() / ("gamesifter-cut-" + std::to_string(getpid()));
    for (const std::string& file : files) {
        const std::string whole = ReadFile(file);
        SDL_Surface* picture = LoadPictureFile(file.c_str());
        // Proves that the whole file loads; otherwise the failures below would say nothing about
        // the cutting.
        ASSERT_NE(picture, nullptr) << file << ": " << SDL_GetError();
        SDL_FreeSurface(picture);
        // Past the headers the pixels are cut: every 997th length there.
        for (size_t length = 0; length < whole.size(); length += length < 200 ? 1 : 997) {
            WriteFile(cut, whole.substr(0, length));
            // Plants a stale error, so a load that fails without setting its own is caught by the
            // joystick check.
            SDL_SetError("There are 0 joysticks available");
            picture = LoadPictureFile(cut.c_str());
            EXPECT_EQ(picture, nullptr) << file << " cut at " << length;
            if (picture != nullptr) {
                SDL_FreeSurface(picture);
                continue;
            }
            std::string why = SDL_GetError();
            EXPECT_NE(why, "") << file << " cut at " << length;
            EXPECT_EQ(why.find("joystick"), std::string::npos) << file << " cut at " << length;
        }
    }
    std::filesystem::remove(cut);
    // The same stale text must also give way when the file can't be opened at all.
    SDL_SetError("There are 0 joysticks available");
    EXPECT_EQ(LoadPictureFile("/no/such/picture.png"), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Couldn't open /no/such/picture.png");
}

}
