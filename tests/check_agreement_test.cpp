// The checker against the selector on a few hundred broken cards, made
// from the checker's card by a fixed sequence of random breakages: files
// missing, folders and links to nowhere in the place of files, pictures
// that are none, and configuration texts cut, spliced and salted with what
// users get wrong. Each card is checked, then run through the real selector
// binary with every box closed as it comes; the boxes and the fatal stop
// must be the same.
#include "support/checkcard.h"

#include <iterator>
#include <random>
#include <regex>

namespace {

const char* const Main = "cfg/gamesifter.cfg";
const char* const Drivers = "cfg/gamesifter-drivers.cfg";
const char* const Favorites = "cfg/gamesifter-favorites.cfg";
const char* const Missing = "cfg/gamesifter-missing.cfg";
const char* const Skin = "skins/gp2xmenu.bmp";
const char* const TextFiles[] = { Main, Main, Main, Drivers, Favorites };
const char* const AnyFile[] = { Main, Drivers, Favorites, Missing, Skin };

// What users get wrong in a configuration text, and characters that must
// come out of the checker on one line.
const char* const Snippets[] = {
    "{", "}", "\"", "(", ")", "=", "#", "\n", ",", "\\", "\v", "\x01", "\t", "\r", "\x7f", "\xe9",
    "Foo ", " maybe ", " REGEXP \"[z\" ", " EXCLUDE \"(\" ", "\nFilter-Group X {\n", " STARTS ", " enabled ",
    " disabled ", "\nDEFAULT-FILTER-GROUP Nope\n", "\nDEFAULT-FILTER \"No\\such\"\n", "\nDefault-Driver-Location slow\n",
    "\nDriver-Locations {\n", "\n\"a\" bogus EQUALS x\n", " \"x\ty\" ", "\nFilter-Missing-Games YES\n",
    "\nGame-Optimized-Drivers = {\n", " %s%d ", "\nFilter-Group \"By genre\" {\n \"All\" ALL REGEXP \"(\"\n}\n",
    "\n\"Fight\" GENRE CONTAINS \"a\\\\b\",c\n", "\nRepeat-Rate = \"1\v2\"\n", " (a\\b) ",
    // Longer than any buffer a token is read into.
    " \"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\" ",
};

struct Card {
    std::string path;
    // What was done to it, for the failure message.
    std::string recipe;
};

class Breaker {
public:
    explicit Breaker(unsigned seed) : random(seed) {}

    // A number below `n`, the same on every machine.
    size_t Below(size_t n) { return n == 0 ? 0 : random() % n; }

    void Break(Card& card)
    {
        if (Below(2) == 0)
            Edit(card, "Filter-Missing-Games NO", "Filter-Missing-Games YES");
        size_t breakages = 1 + Below(3);
        for (size_t i = 0; i < breakages; i++) {
            if (Below(5) < 3)
                BreakText(card, TextFiles[Below(std::size(TextFiles))]);
            else
                ReplaceFile(card, AnyFile[Below(std::size(AnyFile))]);
        }
        // Now and then the whole folder, after which no file of it is left.
        if (Below(20) == 0) {
            std::filesystem::remove_all(card.path + "/cfg");
            if (Below(2) == 0)
                WriteFile(card.path + "/cfg", "a file in the folder's place\n");
            card.recipe += "  cfg/ gone\n";
        }
    }

private:
    void Edit(Card& card, const std::string& from, const std::string& to)
    {
        std::string path = card.path + "/" + Main;
        std::string text = ReadFile(path);
        size_t at = text.find(from);
        if (at == std::string::npos)
            return;
        WriteFile(path, text.replace(at, from.size(), to));
        card.recipe += "  " + to + "\n";
    }

    void BreakText(Card& card, const char* file)
    {
        std::string path = card.path + "/" + file;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
            return;
        std::string text = ReadFile(path);
        size_t at = Below(text.size() + 1);
        switch (Below(4)) {
        case 0:
            text.resize(at);
            card.recipe += std::string("  ") + file + " cut at " + std::to_string(at) + "\n";
            break;
        case 1: {
            size_t length = 1 + Below(20);
            text.erase(at, length);
            card.recipe += std::string("  ") + file + " less " + std::to_string(length) + " at " +
                           std::to_string(at) + "\n";
            break;
        }
        default: {
            size_t snippet = Below(std::size(Snippets));
            text.insert(at, Snippets[snippet]);
            card.recipe += std::string("  ") + file + " gets snippet " + std::to_string(snippet) + " at " +
                           std::to_string(at) + "\n";
            break;
        }
        }
        WriteFile(path, text);
    }

    void ReplaceFile(Card& card, const char* file)
    {
        std::string path = card.path + "/" + file;
        std::filesystem::remove_all(path);
        const char* how = "";
        switch (Below(6)) {
        case 0: how = "missing"; break;
        case 1:
            how = "a folder";
            std::filesystem::create_directories(path);
            break;
        case 2:
            how = "a link into a folder that is not there";
            std::filesystem::create_symlink("no-such-folder/file", path);
            break;
        case 3:
            how = "a link to nowhere beside it";
            std::filesystem::create_symlink("nowhere", path);
            break;
        case 4:
            how = "a link to a folder";
            std::filesystem::create_symlink("..", path);
            break;
        case 5:
            how = "not what it should be";
            WriteFile(path, "BM not a picture\n");
            break;
        }
        card.recipe += std::string("  ") + file + " " + how + "\n";
    }

    std::mt19937 random;
};

// How many cards each part of the run breaks; under an emulator, fewer.
const int Parts = 8;
int CardsPerPart()
{
    const char* emulator = getenv("GAMESIFTER_EMULATOR");
    return emulator != nullptr && *emulator ? 6 : 40;
}

// L and R together leave the list; they come again and again, since a card
// with many boxes takes a few milliseconds of the script's clock for each.
std::string LeaveAgainAndAgain()
{
    std::string script;
    for (int at = 300; at < 40000; at *= 2) {
        std::string down = std::to_string(at), up = std::to_string(at + 100);
        script += down + ":10:1," + down + ":11:1," + up + ":10:0," + up + ":11:0,";
    }
    script.pop_back();
    return script;
}

struct CheckerSays {
    std::vector<std::string> boxes;
    // The text of the box the selector stops after, if it stops.
    bool stops = false;
    std::string stopText;
    std::string summary;
    std::string problems;
};

CheckerSays ReadCheckerOutput(const std::string& out)
{
    static const std::regex Report("^(cfg/gamesifter(-drivers|-favorites|-missing)?\\.cfg|skins/gp2xmenu\\.bmp)"
                                   "(:[0-9]+){0,2}: (.*)$");
    CheckerSays says;
    std::vector<std::string> lines = Lines(out);
    if (lines.empty()) {
        says.problems += "no output\n";
        return says;
    }
    says.summary = lines.back();
    lines.pop_back();
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, Report)) {
            if (line.find(": warning: ") == std::string::npos)
                says.problems += "not a report line: " + line + "\n";
            continue;
        }
        std::string text = m[4];
        if (text.rfind("warning: ", 0) == 0 || text.rfind("after the selector has stopped: ", 0) == 0)
            continue;
        if (text == "fatal: the selector stops after this message") {
            if (says.stops || says.boxes.empty())
                says.problems += "a second stop, or a stop without its box\n";
            says.stops = true;
            says.stopText = says.boxes.empty() ? "" : says.boxes.back();
            continue;
        }
        says.boxes.push_back(UnescapeReport(text));
    }
    return says;
}

// Where the selector's "Pause: " lines begin: every message box writes one.
std::vector<size_t> PauseStarts(const std::string& console)
{
    std::vector<size_t> starts;
    for (size_t at = console.find("Pause: "); at != std::string::npos; at = console.find("Pause: ", at + 1)) {
        if (at == 0 || console[at - 1] == '\n')
            starts.push_back(at);
    }
    return starts;
}

// The differences between what the checker says and what the selector
// showed; empty when they agree.
std::string Disagreements(const CheckerSays& says, const RunResult& checker, const RunResult& selector)
{
    std::string problems = says.problems;
    const std::string& console = selector.out;
    std::vector<size_t> starts = PauseStarts(console);
    std::vector<bool> used(starts.size(), false);
    size_t stopAt = std::string::npos;
    for (const std::string& text : says.boxes) {
        bool found = false;
        for (size_t i = 0; i < starts.size() && !found; i++) {
            size_t begin = starts[i] + 7;
            if (used[i] || console.compare(begin, text.size(), text) != 0 || begin + text.size() >= console.size() ||
                console[begin + text.size()] != '\n')
                continue;
            used[i] = found = true;
            if (says.stops && text == says.stopText)
                stopAt = starts[i];
        }
        if (!found)
            problems += "the selector showed no box \"" + text + "\"\n";
    }
    if (starts.size() != says.boxes.size())
        problems += "the selector showed " + std::to_string(starts.size()) + " boxes, the checker says " +
                    std::to_string(says.boxes.size()) + "\n";
    bool selectorStopped = console.find("\nStarting Game Selector\n") == std::string::npos;
    if (selectorStopped != says.stops)
        problems += selectorStopped ? "the selector stopped, the checker says it does not\n"
                                    : "the checker says the selector stops, it did not\n";
    else if (says.stops && (starts.empty() || stopAt != starts.back()))
        problems += "the selector stopped after another box than the checker says\n";
    size_t shown = says.boxes.size() - (says.stops ? 1 : 0);
    std::string counts = std::to_string(shown) + " message box" + (shown == 1 ? "" : "es") + ", " +
                         (says.stops ? "1 fatal stop" : "0 fatal stops") + ", ";
    if (says.boxes.empty() ? checker.status == 2 : says.summary.rfind(counts, 0) != 0 || checker.status != 2)
        problems += "the summary or the status does not count the boxes: " + says.summary + " (" +
                    std::to_string(checker.status) + ")\n";
    if (selector.status != 0)
        problems += "the selector ended with status " + std::to_string(selector.status) + "\n";
    return problems;
}

class CheckerAgreesWithSelector : public CardTest, public ::testing::WithParamInterface<int> {
protected:
    // The checker's card, whole but for the previews (the list reports
    // nothing about them) and the emulators (nothing is launched).
    void SetUp() override
    {
        CardTest::SetUp();
        pristine = dir + "/pristine";
        WriteFile(pristine + "/" + Main, CheckCardMainFile);
        WriteFile(pristine + "/" + Drivers, CheckCardDrivers);
        WriteFile(pristine + "/" + Favorites, CheckCardFavorites);
        WritePicture(pristine + "/" + Skin, 320, 240);
        for (const std::string& name : ShortNamesOf(CheckCardDrivers))
            WriteFile(pristine + "/roms/" + name + ".zip", "rom");
    }

    std::string pristine;
};

TEST_P(CheckerAgreesWithSelector, OnBrokenCards)
{
    std::map<std::string, std::string> env = { { "GAMESIFTER_TEST_DISMISS", "1" },
                                               { "GAMESIFTER_TEST_BUTTONS", LeaveAgainAndAgain() } };
    int cards = CardsPerPart();
    int disagreements = 0;
    for (int i = 0; i < cards; i++) {
        int number = GetParam() * 1000 + i;
        Card card;
        card.path = dir + "/card" + std::to_string(number);
        std::filesystem::copy(pristine, card.path, std::filesystem::copy_options::recursive);
        Breaker(number).Break(card);
        // The checker first: the selector may write a missing-games file.
        RunResult checker = RunBinary(GAMESIFTER_CHECK_BINARY, { card.path });
        std::filesystem::create_symlink(GAMESIFTER_BINARY, card.path + "/gamesifter");
        RunResult selector = RunBinary(card.path + "/gamesifter", {}, env);
        std::string problems = Disagreements(ReadCheckerOutput(checker.out), checker, selector);
        if (!problems.empty()) {
            disagreements++;
            ADD_FAILURE() << "card " << number << ":\n"
                          << card.recipe << problems << "checker:\n"
                          << checker.out << "selector:\n"
                          << selector.out << selector.err;
        }
        std::filesystem::remove_all(card.path);
    }
    EXPECT_EQ(disagreements, 0) << "of " << cards << " cards";
}

INSTANTIATE_TEST_SUITE_P(Parts, CheckerAgreesWithSelector, ::testing::Range(0, Parts));

}
