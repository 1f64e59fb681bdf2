// tools/fit-previews on a folder of snapshots made here, in the sizes and
// formats users have them, into a card whose folder and short names hold
// blanks, quotes, dashes and shell and ImageMagick syntax: what it writes,
// keeps and skips, the pixels the selector then shows, and what the card
// checker says of the result.
#include "support/checkcard.h"
#include "support/picturecorpus.h"
#include "support/png.h"

#include "gfx/picture.h"
#include "gfx/screen.h"

#include <SDL_image.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>

namespace {

const std::string FitPreviews = std::string(GAMESIFTER_SOURCE_DIR) + "/tools/fit-previews";

// Blanks and a comma in quotes, a leading dash, quotes, and names that a
// shell or ImageMagick would read as commands or patterns.
const char FitCardDrivers[] = R"(# description, short name, year, manufacturer, clone of, genre, category
Astro Miner,astromin,1981,Lumen Arcade,,Shooter,Space
Eel Street Brawl,EelBrawl,1989,Kanto Amusement,,Fighter,""
Canal Racer,canalrac,1984,Tidewater,,Racing,Boats
Frog Ferry,"frog ferry",1982,Tidewater,,Action,Crossing
Dash Dash,-dash,1983,Lumen Arcade,,Racing,Cars
Say Hi,"say ""hi""",1984,Quarry Soft,,Puzzle,Words
Shell Shock,$(touch pwned),1985,Quarry Soft,,Puzzle,Shells
Percent Panic,x%d[1],1986,Quarry Soft,,Puzzle,Maths
Koko,"ko,ko",1987,Hollow Oak,,Action,Birds
Cut Short,cutshort,1988,Hollow Oak,,Action,Scissors
Hopper Harbour,hophar,1985,Tidewater,,Platform,""
Astro Miner (again),ASTROMIN,1981,Lumen Arcade,,Shooter,Space
)";

const char FitCardMainFile[] = R"(RUN-ON-EXIT "EXIT"
Repeat-Delay 400  Repeat-Rate 60  Update-Image-Freq 300
Filter-Group "Arcade" {
    "Everything"  ALL  REGEXP  ".*"
}
)";

// Short names of the card with a rom each, the first of them twice.
const std::vector<std::string> FitCardGames = { "astromin", "EelBrawl", "canalrac", "frog ferry", "-dash",
                                                "say \"hi\"", "$(touch pwned)", "x%d[1]", "ko,ko", "cutshort",
                                                "hophar", "ASTROMIN" };

// Four flat quarters, so that a picture turned, mirrored or garbled shows;
// shaded, their red grows to the right and their green downwards, which
// gives the picture more colours than a palette holds.
const Rgb TopLeft = { 200, 30, 30 }, TopRight = { 30, 200, 40 }, BottomLeft = { 40, 60, 210 },
          BottomRight = { 210, 200, 40 };
const int Shade = 40;

Rgb Shaded(Rgb colour, double across, double down)
{
    return { (uint8_t)(colour.r + across * Shade), (uint8_t)(colour.g + down * Shade), colour.b };
}

std::vector<Rgb> Quarters(int width, int height, bool shaded = false)
{
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            Rgb colour = y < height / 2 ? (x < width / 2 ? TopLeft : TopRight)
                                        : (x < width / 2 ? BottomLeft : BottomRight);
            pixels.push_back(shaded ? Shaded(colour, (x + 0.5) / width, (y + 0.5) / height) : colour);
        }
    return pixels;
}

Rgb PixelOf(SDL_Surface* picture, int x, int y)
{
    Uint32 value = 0;
    const Uint8* at = (const Uint8*)picture->pixels + y * picture->pitch + x * picture->format->BytesPerPixel;
    memcpy(&value, at, picture->format->BytesPerPixel);
    Rgb colour;
    SDL_GetRGB(value, picture->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Shown(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// How a PNG stores its pixels, by its header: 8-bit RGB, a palette of 8
// bits or fewer, or 8-bit grey, each perhaps interlaced.
std::string PngLayout(const std::string& path)
{
    std::string bytes = ReadFile(path);
    if (bytes.size() < 29 || bytes.compare(12, 4, "IHDR") != 0)
        return "not a PNG";
    int depth = (unsigned char)bytes[24], type = (unsigned char)bytes[25];
    std::string layout = type == 2 && depth == 8   ? "RGB"
                         : type == 3 && depth <= 8 ? "palette"
                         : type == 0 && depth == 8 ? "grey"
                                                   : "colour type " + std::to_string(type) + ", " +
                                                         std::to_string(depth) + " bits";
    return bytes[28] != 0 ? layout + ", interlaced" : layout;
}

class FitPreviewsTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        card = dir + "/card [1] %d";
        snapshots = dir + "/snap shots";
        WriteFile(card + "/cfg/gamesifter.cfg", FitCardMainFile);
        WriteFile(card + "/cfg/gamesifter-drivers.cfg", FitCardDrivers);
        for (const std::string& name : FitCardGames)
            WriteFile(card + "/roms/" + name + ".zip", "rom");
        WritePicture(card + "/skins/gp2xmenu.bmp", 320, 240);
        WriteExecutable(card + "/romrunner.gpe");
        std::filesystem::create_directories(snapshots);
    }

    // A snapshot in `format` (png, png-interlaced, jpeg, gif or bmp),
    // written as PNG and turned into the format by ImageMagick.
    void Snapshot(const std::string& name, const std::string& format, int width, int height,
                  const std::vector<Rgb>& pixels)
    {
        std::string plain = dir + "/plain.png";
        WritePng(plain, width, height, pixels);
        std::string path = snapshots + "/" + name;
        if (format == "png") {
            std::filesystem::copy_file(plain, path, std::filesystem::copy_options::overwrite_existing);
            return;
        }
        std::string coder = format == "bmp" ? "BMP3" : format == "png-interlaced" ? "png" : format;
        std::string options = format == "png-interlaced" ? "-interlace PNG" : "";
        // A script, which a cross build's tests run as it is, not through
        // the emulator as they run a program.
        std::string script = dir + "/to-format";
        if (!FileExists(script))
            WriteFile(script, "#!/bin/sh\nexec convert png:- $2 \"$1:-\" <\"$3\" >\"$4\"\n");
        chmod(script.c_str(), 0755);
        RunResult made = RunBinary(script, { coder, options, plain, path });
        ASSERT_EQ(made.status, 0) << made.err;
    }

    RunResult Fit(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = options;
        args.push_back(snapshots);
        args.push_back(card);
        args.push_back(GAMESIFTER_FIT_PREVIEWS_CARD_DIR);
        return RunBinary(FitPreviews, args);
    }

    // The preview as the selector keeps it, loaded from the card.
    SDL_Surface* Preview(const std::string& shortName)
    {
        return IMG_Load((card + "/images/" + shortName + ".png").c_str());
    }

    void ExpectSize(const std::string& shortName, int width, int height)
    {
        SDL_Surface* preview = Preview(shortName);
        ASSERT_NE(preview, nullptr) << shortName << ": " << IMG_GetError();
        EXPECT_EQ(preview->w, width) << shortName;
        EXPECT_EQ(preview->h, height) << shortName;
        SDL_FreeSurface(preview);
    }

    // Previews that need fitting are counted; --verbose names each of them.
    RunResult CheckCard(bool verbose = false)
    {
        return verbose ? RunBinary(GAMESIFTER_CHECK_BINARY, { "--verbose", card })
                       : RunBinary(GAMESIFTER_CHECK_BINARY, { card });
    }

    std::string card;
    std::string snapshots;
};

struct SnapshotCase {
    const char* file;
    const char* format;
    int width, height;
    const char* game;
    int fittedWidth, fittedHeight;
    int tolerance;  // of the quarters' colours: JPEG is lossy
    bool shaded;
    // A few colours make a palette, many RGB.
    const char* layout;
};

// Arcade screens, a vertical game, captures of the screen and of a PC.
const SnapshotCase Snapshots[] = {
    { "ASTROMIN.png", "png", 256, 224, "astromin", 103, 90, 0, false, "palette" },
    { "eelbrawl.JPG", "jpeg", 224, 256, "EelBrawl", 79, 90, 12, false, "palette" },
    { "Canalrac.gif", "gif", 320, 240, "canalrac", 120, 90, 0, false, "palette" },
    { "frog ferry.bmp", "bmp", 640, 480, "frog ferry", 120, 90, 2, true, "RGB" },
    { "-DASH.png", "png-interlaced", 256, 224, "-dash", 103, 90, 0, false, "palette" },
    { "say \"hi\".bmp", "bmp", 224, 256, "say \"hi\"", 79, 90, 0, false, "palette" },
    { "$(touch pwned).gif", "gif", 256, 224, "$(touch pwned)", 103, 90, 0, false, "palette" },
    { "x%d[1].jpeg", "jpeg", 320, 240, "x%d[1]", 120, 90, 12, true, "RGB" },
    { "KO,KO", "png", 640, 480, "ko,ko", 120, 90, 2, true, "RGB" },
};

TEST_F(FitPreviewsTest, FitsEverySnapshotOfAGameAndTheCheckerFindsThemRight)
{
    for (const SnapshotCase& s : Snapshots)
        Snapshot(s.file, s.format, s.width, s.height, Quarters(s.width, s.height, s.shaded));
    Snapshot("pacman.png", "png", 256, 224, Quarters(256, 224));
    WriteFile(snapshots + "/notes.txt", "snapshots from the arcade\n");
    WriteFile(snapshots + "/read\tme", "a tab in the name\n");
    // A snapshot cut short, as a copy stopped half-way leaves it.
    Snapshot("whole.png", "png", 320, 240, Quarters(320, 240));
    std::string whole = ReadFile(snapshots + "/whole.png");
    WriteFile(snapshots + "/cutshort.png", whole.substr(0, whole.size() / 2));
    std::filesystem::remove(snapshots + "/whole.png");
    std::filesystem::create_directories(snapshots + "/hophar.png");

    // As they are, the snapshots cover the list.
    std::filesystem::create_directories(card + "/images");
    std::filesystem::copy_file(snapshots + "/KO,KO", card + "/images/ko,ko.png");
    RunResult before = CheckCard(true);
    EXPECT_NE(before.out.find("images/ko,ko.png: warning: 640x480"), std::string::npos) << before.out;
    std::filesystem::remove(card + "/images/ko,ko.png");

    RunResult run = Fit({});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> out = Lines(run.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Previews: 9 written, 0 kept, 4 skipped, 1 for no game of the catalogue");
    EXPECT_EQ(run.err, "fit-previews: \"cutshort.png\" cannot be read whole as a PNG picture (no images defined): "
                       "skipped\n"
                       "fit-previews: \"hophar.png\" is not a regular file: skipped\n"
                       "fit-previews: \"notes.txt\" is not a PNG, JPEG, GIF or BMP picture: skipped\n"
                       "fit-previews: $'read\\tme' is not a PNG, JPEG, GIF or BMP picture: skipped\n");

    for (const SnapshotCase& s : Snapshots) {
        EXPECT_NE(std::find(out.begin(), out.end(), "Wrote " + card + "/images/" + s.game + ".png"), out.end())
            << s.file;
        std::string path = card + "/images/" + s.game + ".png";
        EXPECT_EQ(PngLayout(path), s.layout) << s.file;
        SDL_Surface* preview = Preview(s.game);
        ASSERT_NE(preview, nullptr) << s.file << ": " << IMG_GetError();
        EXPECT_EQ(preview->w, s.fittedWidth) << s.file;
        EXPECT_EQ(preview->h, s.fittedHeight) << s.file;
        const int w = preview->w, h = preview->h;
        const struct {
            int x, y;
            Rgb colour;
        } quarters[] = { { w / 4, h / 4, TopLeft },
                         { w * 3 / 4, h / 4, TopRight },
                         { w / 4, h * 3 / 4, BottomLeft },
                         { w * 3 / 4, h * 3 / 4, BottomRight } };
        for (const auto& q : quarters) {
            Rgb expected = s.shaded ? Shaded(q.colour, (q.x + 0.5) / w, (q.y + 0.5) / h) : q.colour;
            Rgb seen = PixelOf(preview, q.x, q.y);
            EXPECT_TRUE(Near(seen, expected, s.tolerance))
                << s.file << " at " << q.x << "," << q.y << ": " << Shown(seen) << " for " << Shown(expected);
        }
        SDL_FreeSurface(preview);
    }
    EXPECT_FALSE(FileExists(card + "/images/pacman.png"));
    EXPECT_FALSE(FileExists(card + "/images/cutshort.png"));
    EXPECT_FALSE(FileExists(dir + "/pwned") || FileExists(snapshots + "/pwned") || FileExists(card + "/pwned"));
    // Nothing left half-written beside the previews.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(card + "/images"))
        files += entry.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(files, 9);

    // Only the two games without a preview are left to report: hophar, and
    // cutshort whose snapshot was cut. ASTROMIN is astromin on the console's
    // card, and the checker looks for it on this disk by its own case.
    RunResult after = CheckCard();
    std::vector<std::string> report = Lines(after.out);
    ASSERT_EQ(report.size(), 3u) << after.out;
    EXPECT_EQ(report[0].rfind("cfg/gamesifter-drivers.cfg: warning: 3 of 12 games have no preview picture", 0), 0u)
        << after.out;
    EXPECT_EQ(report[1], "cfg/gamesifter-drivers.cfg:13: warning: short name \"ASTROMIN\" is also the game of line 2; "
                         "favorites and optimized drivers only find that one");
    EXPECT_EQ(report[2], "0 message boxes, 0 fatal stops, 2 warnings.");
    EXPECT_EQ(after.status, 1);
}

// Transparency shows as the selector would draw it with the transparency
// dropped, over black; the screen's key grey and the colours the 5-6-5
// screen takes for it stay visible.
TEST_F(FitPreviewsTest, FlattensTransparencyOntoBlackAndKeepsTheGreyVisible)
{
    const Rgb Grey = { 128, 128, 128 }, KeyedToo = { 131, 130, 135 }, NextGrey = { 136, 132, 136 };
    std::vector<Rgb> greys;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            greys.push_back(x < 107 ? Grey : x < 214 ? KeyedToo : NextGrey);
    Snapshot("astromin.png", "png", 320, 240, greys);
    // The left half see-through over white, the lower left only half.
    const Rgb White = { 255, 255, 255 }, Red = { 200, 0, 0 }, Green = { 0, 200, 0 };
    std::vector<Rgb> colours;
    std::vector<uint8_t> alphas;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 256; x++) {
            colours.push_back(x >= 128 ? Green : y < 112 ? White : Red);
            alphas.push_back(x >= 128 ? 255 : y < 112 ? 0 : 128);
        }
    WritePngWithAlpha(snapshots + "/canalrac.png", 256, 224, colours, alphas);

    RunResult run = Fit({});
    ASSERT_EQ(run.status, 0) << run.err;

    SDL_Surface* flat = Preview("canalrac");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->format->Amask, 0u);
    EXPECT_TRUE(Near(PixelOf(flat, 20, 20), Rgb{ 0, 0, 0 }, 0)) << Shown(PixelOf(flat, 20, 20));
    EXPECT_TRUE(Near(PixelOf(flat, 20, 70), Rgb{ 100, 0, 0 }, 1)) << Shown(PixelOf(flat, 20, 70));
    EXPECT_TRUE(Near(PixelOf(flat, 80, 45), Green, 0)) << Shown(PixelOf(flat, 80, 45));
    SDL_FreeSurface(flat);

    // Drawn as the list draws a preview, over a colour the picture lacks:
    // a pixel the key makes see-through shows that colour.
    InitVideo();
    const Uint32 Behind = ScreenColour(255, 0, 255);
    SDL_FillRect(ScreenSurface, nullptr, Behind);
    SDL_Surface* preview = ToScreenPicture(Preview("astromin"));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->w, 120);
    ASSERT_EQ(preview->h, 90);
    SDL_BlitSurface(preview, nullptr, ScreenSurface, nullptr);
    int seeThrough = 0;
    for (int y = 0; y < 90; y++)
        for (int x = 0; x < 120; x++)
            seeThrough += ScreenPixel(x, y) == Behind;
    EXPECT_EQ(seeThrough, 0);
    // One step of the screen's green up, nothing else moved.
    EXPECT_EQ(ScreenPixel(20, 45), ScreenColour(128, 132, 128));
    EXPECT_EQ(ScreenPixel(60, 45), ScreenColour(131, 132, 135));
    EXPECT_EQ(ScreenPixel(100, 45), ScreenColour(NextGrey.r, NextGrey.g, NextGrey.b));
    SDL_FreeSurface(preview);
}

struct SizeCase {
    const char* size;
    int status;
    // The preview a snapshot of the box's own size gets, and whether the
    // checker finds it covering the list.
    int width, height;
    bool covers;
    const char* refusal;
};

// The largest sizes the list leaves room for, and one pixel more.
const SizeCase Sizes[] = {
    { "200x150", 0, 200, 150, false, "" },
    { "249x204", 0, 249, 204, false, "" },
    { "320x12", 0, 320, 12, false, "" },
    { "249x205", 2, 249, 205, true,
      "fit-previews: --size 249x205 refused: a preview 205 pixels high covers the header; one up to 204 pixels "
      "high stays below it\n" },
    { "250x13", 2, 250, 13, true,
      "fit-previews: --size 250x13 refused: a preview 250 pixels wide and 13 high covers the rows' text from its "
      "first character; one up to 249 pixels wide, or 12 high, leaves it\n" },
    { "120x", 2, 0, 0, false,
      "fit-previews: --size takes a width and height in pixels, such as 120x90, not \"120x\"\n" },
    { "0x90", 2, 0, 0, false,
      "fit-previews: --size takes a width and height in pixels, such as 120x90, not \"0x90\"\n" },
};

// A CMYK JPEG is made sRGB before its greys are looked at; an animated
// GIF gives its first frame on its canvas; a picture past ImageMagick's
// limits is skipped with ImageMagick's reason; every odd entry of the
// folder is named, counted and never opened (a FIFO would hold the run).
TEST_F(FitPreviewsTest, CmykJpegsAnimatedGifsAndOddEntriesAreAllSeenTo)
{
    std::string script = dir + "/magick";
    WriteFile(script, "#!/bin/sh\nexec convert \"$@\"\n");
    chmod(script.c_str(), 0755);
    RunResult made = RunBinary(script, {"-size", "64x48", "xc:rgb(128,128,128)", "-colorspace", "CMYK", "-quality",
                                        "100", "jpeg:" + snapshots + "/astromin.jpg"});
    ASSERT_EQ(made.status, 0) << made.err;
    made = RunBinary(script, {"-background", "black", "-page", "256x224+20+30", "-size", "100x50", "xc:red", "-page",
                              "256x224+100+100", "-size", "60x40", "xc:blue", "-loop", "0",
                              "gif:" + snapshots + "/canalrac.gif"});
    ASSERT_EQ(made.status, 0) << made.err;
    // 1,080 bytes of RLE that ImageMagick would make 1 GB of.
    const std::string noLines("\0\1", 2);
    std::string palette;
    for (int i = 0; i < 256; i++)
        palette += std::string(4, (char)i);
    WriteFile(snapshots + "/frog ferry.bmp", BmpBytes(16383, 65535, 8, 1, palette, noLines));
    std::filesystem::create_symlink("/dev/zero", snapshots + "/EelBrawl.png");
    std::filesystem::create_symlink(snapshots + "/nowhere", snapshots + "/hophar.png");
    ASSERT_EQ(mkfifo((snapshots + "/cutshort.png").c_str(), 0600), 0);
    std::filesystem::create_directories(snapshots + "/-dash.png");

    std::vector<std::string> args = {"--size", "128x112", snapshots, card, GAMESIFTER_FIT_PREVIEWS_CARD_DIR};
    RunningBinary running = StartBinary(FitPreviews, args);
    RunResult run = FinishBinary(running, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).back(), "Previews: 2 written, 0 kept, 5 skipped, 0 for no game of the catalogue");
    std::vector<std::string> skipped = Lines(run.err);
    std::sort(skipped.begin(), skipped.end());
    ASSERT_EQ(skipped.size(), 5u) << run.err;
    EXPECT_EQ(skipped[0], "fit-previews: \"-dash.png\" is not a regular file: skipped");
    EXPECT_EQ(skipped[1], "fit-previews: \"EelBrawl.png\" is not a regular file: skipped");
    EXPECT_EQ(skipped[2], "fit-previews: \"cutshort.png\" is not a regular file: skipped");
    EXPECT_TRUE(std::regex_match(skipped[3], std::regex("fit-previews: \"frog ferry\\.bmp\" cannot be read whole as "
                                                         "a BMP picture \\(width or height exceeds limit\\): skipped")))
        << skipped[3];
    EXPECT_EQ(skipped[4], "fit-previews: \"hophar.png\" is a link that leads nowhere: skipped");

    // Grey, and shown: the key grey's green is raised in sRGB.
    SDL_Surface* grey = Preview("astromin");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->w, 128);
    EXPECT_EQ(grey->h, 96);
    for (int y = 0; y < grey->h; y++)
        for (int x = 0; x < grey->w; x++)
            ASSERT_TRUE(Near(PixelOf(grey, x, y), Rgb{128, 132, 128}, 1)) << x << "," << y << ": "
                                                                            << Shown(PixelOf(grey, x, y));
    SDL_FreeSurface(grey);
    // The first frame's patch at its place on the canvas, halved.
    SDL_Surface* frame = Preview("canalrac");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 128);
    EXPECT_EQ(frame->h, 112);
    for (int y = 0; y < frame->h; y++)
        for (int x = 0; x < frame->w; x++) {
            bool patch = x >= 10 && x < 60 && y >= 15 && y < 40;
            ASSERT_TRUE(Near(PixelOf(frame, x, y), patch ? Rgb{255, 0, 0} : Rgb{0, 0, 0}, 0))
                << x << "," << y << ": " << Shown(PixelOf(frame, x, y));
        }
    SDL_FreeSurface(frame);
}

TEST_F(FitPreviewsTest, HelpIsUsageOnStandardOutput)
{
    RunResult help = RunBinary(FitPreviews, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tools/fit-previews ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"--bogus", "a", "b"}, {"a"}}) {
        RunResult bad = RunBinary(FitPreviews, wrong);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err.rfind("usage: tools/fit-previews ", 0), 0u) << bad.err;
    }
}

TEST_F(FitPreviewsTest, SizeIsTheLargestThatFitsAndOneThatCoversTheListIsRefused)
{
    for (const SizeCase& c : Sizes) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove_all(snapshots);
        std::filesystem::remove_all(card + "/images");
        std::filesystem::create_directories(snapshots);
        Snapshot("ASTROMIN.png", "png", 256, 224, Quarters(256, 224));
        Snapshot("eelbrawl.png", "png", 224, 256, Quarters(224, 256));
        if (c.width > 0)
            Snapshot("canalrac.png", "png", c.width, c.height, Quarters(c.width, c.height));
        RunResult run = Fit({ "--size", c.size });
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.refusal);
        if (c.status != 0) {
            EXPECT_FALSE(FileExists(card + "/images/astromin.png"));
            if (c.width == 0)
                continue;
            // The checker agrees: a preview of that size covers the list.
            std::filesystem::create_directories(card + "/images");
            std::filesystem::copy_file(snapshots + "/canalrac.png", card + "/images/canalrac.png");
        } else {
            ExpectSize("canalrac", c.width, c.height);
        }
        RunResult check = CheckCard(true);
        EXPECT_EQ(check.out.find("images/canalrac.png: warning:") != std::string::npos, c.covers) << check.out;
    }
    // The aspect kept in a box of another shape than the default's.
    RunResult run = Fit({ "--size", "200x150" });
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSize("astromin", 171, 150);
    ExpectSize("EelBrawl", 131, 150);
}

TEST_F(FitPreviewsTest, KeepsPreviewsTheCardHasUnlessOverwriteComesFirst)
{
    Snapshot("astromin.png", "png", 256, 224, Quarters(256, 224));
    Snapshot("canalrac.bmp", "bmp", 320, 240, Quarters(320, 240));
    // Two snapshots of one game: the first in name order makes its preview.
    Snapshot("canalrac.png", "png", 640, 480, Quarters(640, 480));
    WritePicture(card + "/images/astromin.png", 60, 40);

    RunResult first = Fit({});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "Kept " + card + "/images/astromin.png\nWrote " + card +
                             "/images/canalrac.png\nPreviews: 1 written, 1 kept, 1 skipped, 0 for no game of the "
                             "catalogue\n");
    EXPECT_EQ(first.err, "fit-previews: \"canalrac.png\" is for \"canalrac\" too, as \"canalrac.bmp\" is: skipped\n");
    ExpectSize("astromin", 60, 40);

    RunResult again = Fit({ "--overwrite" });
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Lines(again.out).back(), "Previews: 2 written, 0 kept, 1 skipped, 0 for no game of the catalogue");
    ExpectSize("astromin", 103, 90);

    RunResult missing = RunBinary(FitPreviews, { snapshots + "/none", card, GAMESIFTER_FIT_PREVIEWS_CARD_DIR });
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "fit-previews: no snapshot folder " + snapshots + "/none\n");

    std::filesystem::remove(card + "/cfg/gamesifter-drivers.cfg");
    RunResult noCatalogue = Fit({});
    EXPECT_EQ(noCatalogue.status, 1);
    EXPECT_EQ(noCatalogue.err, "fit-previews: cannot read the catalogue " + card + "/cfg/gamesifter-drivers.cfg\n");
}

// Stopped by a signal in the middle of a picture, a run leaves whole
// previews only, and the next run goes on from there.
TEST_F(FitPreviewsTest, AStoppedRunLeavesOnlyWholePreviews)
{
    const int Games = 30;
    std::string drivers;
    for (int i = 0; i < Games; i++) {
        std::string name = "game" + std::to_string(i);
        drivers += "Game " + std::to_string(i) + "," + name + ",1990,Maker,,Action,\"\"\n";
        Snapshot(name + ".png", "png", 320, 240, Quarters(320, 240, true));
    }
    WriteFile(card + "/cfg/gamesifter-drivers.cfg", drivers);
    for (int stop : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(stop);
        std::filesystem::remove_all(card + "/images");
        RunningBinary running = StartBinary(
            FitPreviews, { snapshots, card, GAMESIFTER_FIT_PREVIEWS_CARD_DIR });
        // The signal comes while a preview is being written, once the
        // first is done.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            usleep(1000);
            std::string soFar = OutputSoFar(running);
            if (soFar.find("Previews: ") != std::string::npos)
                break;
            if (soFar.find("Wrote ") == std::string::npos)
                continue;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(card + "/images", error))
                writing = writing || entry.path().filename().string()[0] == '.';
        }
        kill(running.pid, stop);
        RunResult stopped = FinishBinary(running, 120);
        // On a fast machine the run may be over before the signal.
        int whole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(card + "/images")) {
            std::string file = entry.path().filename().string();
            ASSERT_NE(file[0], '.') << file << " left behind";
            ExpectSize(file.substr(0, file.size() - 4), 120, 90);
            whole++;
        }
        if (stopped.status == 0)
            EXPECT_EQ(whole, Games);
        else
            EXPECT_EQ(stopped.status, 128 + stop) << stopped.err;
        RunResult rest = Fit({});
        EXPECT_EQ(Lines(rest.out).back(), "Previews: " + std::to_string(Games - whole) + " written, " +
                                              std::to_string(whole) + " kept, 0 skipped, 0 for no game of the "
                                              "catalogue");
    }
}

}
