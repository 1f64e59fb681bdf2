// Patterns whose compiled form would not fit the console's memory or time
// are told apart from the patterns users write.
#include <gtest/gtest.h>

#include "config/patternsize.h"

#include <string>

namespace {

TEST(PatternSize, PatternsOfAGameListAreFine)
{
    for (const char* pattern : {"", ".*", "^$", " II", "^(PAC|MS\\.)?MAN", "[0-9]{4}", "^19[89][0-9]$", ".{0,200}",
                                "(AB){1,3}C+", "[]A]+", "[[:ALPHA:]]+ [^)]*", "( [0-9]+)?", "((A|B)+ )*", "(A|B|C)+D?E*", "X^",
                                "{", "A{", "A{1", "A{X}", ")(", "\\(+"})
        EXPECT_FALSE(PatternTooLarge(pattern)) << pattern;
}

TEST(PatternSize, StackedRepetitionsAreTooLarge)
{
    // Repetitions in a row, or nested three deep, take the C library
    // minutes to compile however short the pattern.
    for (const char* pattern : {"A{2}{3}", "A??+", "A**", "A+?", "(A)?{2}", "((A?|B*){0,9}){3,}", "(((A)*)*)*"})
        EXPECT_TRUE(PatternTooLarge(pattern)) << pattern;

    std::string nested;
    for (int i = 0; i < 150; i++)
        nested = "(" + nested + "A)";
    std::string pluses = std::string(40, '\xff') + std::string(30, '+');
    std::string groupedPluses = "A";
    for (int i = 0; i < 20; i++)
        groupedPluses = "(" + groupedPluses + ")+";
    for (const std::string& pattern : {pluses, groupedPluses, std::string("((A{100}){100}){100}"),
                                       std::string("A{30000}"), std::string("((A*)*){4000}"), std::string("(A?){0,1500}"), nested, std::string("[[:A:]]{99}{99}{99}")})
        EXPECT_TRUE(PatternTooLarge(pattern.c_str())) << pattern;
}

}
