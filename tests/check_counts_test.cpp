// gamesifter-check --counts against the selector's own lists: each filter
// of a card run through the real selector binary, with Filter-Missing-Games
// off and on, must list as many games as the checker says it shows.
#include "bench/card_writer.h"
#include "support/checkcard.h"
#include "support/selectorshows.h"

#include <regex>

namespace {

struct CountedFilter {
    std::string group, filter;
    int without = -1, with = -1;
};

struct CountsSaid {
    std::string heading;
    std::vector<CountedFilter> filters;
    // What follows the counts: the report as it is without --counts.
    std::string report;
};

CountsSaid ReadCounts(const std::string& out)
{
    static const std::regex Row("^ *([0-9]+) +([0-9]+)  \"(.*)\" / \"(.*)\"$");
    CountsSaid said;
    std::vector<std::string> lines = Lines(out);
    size_t i = 0;
    if (i < lines.size())
        said.heading = lines[i++];
    if (i < lines.size() && lines[i] == "without  with  group / filter")
        i++;
    for (; i < lines.size() && !lines[i].empty(); i++) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, Row))
            break;
        CountedFilter counted;
        counted.without = std::stoi(m[1]);
        counted.with = std::stoi(m[2]);
        counted.group = m[3];
        counted.filter = m[4];
        said.filters.push_back(counted);
    }
    for (i++; i < lines.size(); i++)
        said.report += lines[i] + "\n";
    return said;
}

// The filters of every enabled group, in file order, as (group, filter)
// indexes: the menus' order, which the state's numbers follow.
std::vector<FilterRun> RunsOf(const CountsSaid& said, int filterMissing)
{
    std::vector<FilterRun> runs;
    int group = -1, filter = 0;
    std::string last;
    for (size_t i = 0; i < said.filters.size(); i++) {
        if (i == 0 || said.filters[i].group != last) {
            group++;
            filter = 0;
            last = said.filters[i].group;
        }
        runs.push_back(FilterRun{ group, filter++, filterMissing });
    }
    return runs;
}

// Every filter both ways, each run once through the selector.
void ExpectSelectorAgrees(const std::string& card, const CountsSaid& said)
{
    std::vector<FilterRun> runs = RunsOf(said, 0), hidden = RunsOf(said, 1);
    runs.insert(runs.end(), hidden.begin(), hidden.end());
    std::vector<int> shown = SelectorCounts(card, runs);
    size_t n = said.filters.size();
    for (size_t i = 0; i < n; i++) {
        const CountedFilter& counted = said.filters[i];
        EXPECT_EQ(shown[i], counted.without) << counted.group << " / " << counted.filter << " without";
        EXPECT_EQ(shown[n + i], counted.with) << counted.group << " / " << counted.filter << " with";
    }
}

class BundledCardCounts : public CheckedBundledCard {};

TEST_F(BundledCardCounts, AreWhatTheSelectorLists)
{
    RunResult plain = Check();
    RunResult run = Check({ "--counts" });
    EXPECT_EQ(run.status, plain.status);
    CountsSaid said = ReadCounts(run.out);
    EXPECT_EQ(said.heading, "Games each filter shows, of the 20 in the catalogue, without and with "
                            "Filter-Missing-Games (the card has it off; it hides the games "
                            "cfg/gamesifter-missing.cfg names):");
    EXPECT_EQ(said.report, plain.out);
    // Every filter of the enabled groups; none of the disabled one.
    ASSERT_EQ(said.filters.size(), 16u) << run.out;
    EXPECT_EQ(said.filters[0].group + "/" + said.filters[0].filter, "Arcade/Everything");
    EXPECT_EQ(said.filters[0].without, 20);
    EXPECT_EQ(said.filters[0].with, 16);
    EXPECT_EQ(said.filters[15].group + "/" + said.filters[15].filter, "Titles/Not a favorite");
    InstallSelectorWithStandIn(card);
    ExpectSelectorAgrees(card, said);
}

// The page's counts of the bundled card are what the checker prints.
TEST_F(BundledCardCounts, AreThoseOfThePage)
{
    std::string page = ReadFile(GAMESIFTER_SOURCE_DIR "/docs/card.md");
    const std::string command = "    $ gamesifter-check --counts card\n";
    size_t at = page.find(command);
    ASSERT_NE(at, std::string::npos);
    std::string shown;
    for (const std::string& line : Lines(page.substr(at + command.size()))) {
        if (!line.empty() && line.rfind("    ", 0) != 0)
            break;
        shown += (line.empty() ? line : line.substr(4)) + "\n";
    }
    // The block ends with the blank line before the next paragraph.
    ASSERT_GE(shown.size(), 2u);
    shown.pop_back();
    EXPECT_EQ(Check({ "--counts" }).out, shown);
}

// The benchmark's card of 2,000 games: every operator, half the roms in
// the missing-games list, favorites.
TEST_F(CheckedCard, CountsOfTwoThousandGamesAreWhatTheSelectorLists)
{
    std::filesystem::remove_all(card);
    std::filesystem::create_directories(card);
    WriteCard(card, 2000, 100);
    WriteExecutable(card + "/romrunner.gpe");
    WriteExecutable(card + "/romrunner-fast.gpe");
    CountsSaid said = ReadCounts(Check({ "--counts" }).out);
    EXPECT_EQ(said.heading.rfind("Games each filter shows, of the 2000 in the catalogue, without and with "
                                 "Filter-Missing-Games (the card has it on; it hides the games "
                                 "cfg/gamesifter-missing.cfg names",
                                 0),
              0u)
        << said.heading;
    ASSERT_EQ(said.filters.size(), 48u);
    // Half the games are in the missing-games list.
    EXPECT_EQ(said.filters[0].without, 2000);
    EXPECT_EQ(said.filters[0].with, 1000);
    InstallSelectorWithStandIn(card);
    ExpectSelectorAgrees(card, said);
}

// Without a missing-games list yet, the selector with Filter-Missing-Games
// on rescans at start-up: the counts with it hide what that rescan lists,
// which leaves out the name too long for a record; its log says so.
TEST_F(CheckedCard, CountsBeforeTheFirstRescanAreWhatTheSelectorLists)
{
    Edit("cfg/gamesifter.cfg", "Filter-Missing-Games NO", "Filter-Missing-Games YES");
    Edit("cfg/gamesifter-drivers.cfg", "Brick Baron,brickbar,", "Brick Baron,brickbaron86a,");
    std::filesystem::rename(card + "/images/brickbar.png", card + "/images/brickbaron86a.png");
    std::filesystem::remove(card + "/roms/brickbar.zip");
    std::filesystem::remove(card + "/roms/canalrac.zip");
    std::filesystem::remove(card + "/roms/frogfery.zip");
    RunResult run = Check({ "--counts" });
    CountsSaid said = ReadCounts(run.out);
    EXPECT_EQ(said.heading, "Games each filter shows, of the 20 in the catalogue, without and with "
                            "Filter-Missing-Games (the card has it on; it hides the games without a rom, as the "
                            "start-up's first rescan lists them):");
    ASSERT_EQ(said.filters.size(), 12u) << run.out;
    EXPECT_EQ(said.filters[0].without, 20);
    EXPECT_EQ(said.filters[0].with, 18);
    EXPECT_EQ(said.report, "cfg/gamesifter-drivers.cfg: warning: 3 of 20 games have no rom in roms/ (--verbose "
                           "lists them)\n"
                           "cfg/gamesifter-missing.cfg: warning: not there yet: with Filter-Missing-Games on, the "
                           "selector's start-up rescans the roms and writes it, but 1 game without a rom has a "
                           "short name longer than 11 characters, which the list cannot hold: the selector shows it "
                           "all the same (--verbose lists them)\n"
                           "0 message boxes, 0 fatal stops, 2 warnings.\n");
    std::string verbose = Check({ "--verbose" }).out;
    EXPECT_NE(verbose.find("\ncfg/gamesifter-drivers.cfg:7: warning: no rom for brickbaron86a, whose short name is "
                           "longer than 11 characters: the first rescan cannot record it\n"),
              std::string::npos)
        << verbose;
    InstallSelectorWithStandIn(card);
    // The first run rescans and writes the list; its log names the game.
    RunResult first = RunBinary(card + "/gamesifter", {}, { { "GAMESIFTER_TEST_BUTTONS", "500:10:1,500:11:1" } });
    EXPECT_NE(first.out.find("\nbrickbaron86a: short name longer than 11 characters, not recorded\n"),
              std::string::npos)
        << first.out;
    ExpectSelectorAgrees(card, said);
}

}
