// Samples for measuring what patterns cost: catalogue titles as arcade
// sets are named (short and long, subtitles, regions, sets and versions in
// parentheses), random patterns, and the long patterns users and the
// fuzzer have written.
#ifndef GAMESIFTER_BENCH_PATTERN_SAMPLES_H
#define GAMESIFTER_BENCH_PATTERN_SAMPLES_H

#include <random>
#include <string>
#include <vector>

struct SampleGame {
    std::string description;
    std::string shortName;
};

// `count` games, the same for the same seed; short names are unique.
std::vector<SampleGame> SampleGames(int count, unsigned seed = 1);

// `count` games whose drivers-file lines are 511 characters long, the
// longest the catalogue reads: descriptions of titles said again and again.
std::vector<SampleGame> LongLineGames(int count, unsigned seed = 1);

// The games as the lines of a drivers file.
std::string SampleDriversFile(const std::vector<SampleGame>& games);

// A random pattern of a shape users write, or of a shape that costs: a
// group of many one-letter branches followed by broad runs and word or end
// assertions.
std::string RandomPatternShape(std::mt19937& random);

// "^(TITLE( \(.*\))?|...)$" over the games' titles, up to `characters`.
std::string TitleList(const std::vector<SampleGame>& games, size_t characters);

// Branches like "[^ -]{0,8}H[^ ]{3}" and "[^ -]{0,13}X[^ ]{1}$", joined by
// "|", up to `characters`.
std::string BoundedBranches(size_t characters, unsigned seed = 1);

#endif
