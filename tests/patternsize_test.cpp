// The guard against patterns that would take the console minutes or more
// memory than it has to compile or match: the patterns users write pass,
// whatever their length, and match as the C library says; the costly ones
// the fuzzer found stay refused.
#include <gtest/gtest.h>

#include "config/patternsize.h"

#include <regex.h>

#include <string>
#include <vector>

namespace {

std::string Names(size_t characters)
{
    const char* stems[] = {"PACMAN", "MSPACMAN", "GALAGA", "DKONG", "SF2", "KOF98", "MSLUG", "COMMANDO", "1942", "XMEN"};
    std::string names = "^(";
    for (int i = 0; names.size() < characters - 12; i++)
        names += std::string(i ? "|" : "") + stems[i % 10] + std::to_string(i);
    return names + ")$";
}

// Names as whole words: "\bNAME0\b|\bNAME1\b|..." up to `characters`.
std::string Words(size_t characters)
{
    std::string words;
    for (int i = 0; words.size() + 14 < characters; i++)
        words += std::string(i ? "|" : "") + "\\bNAME" + std::to_string(i) + "\\b";
    return words;
}

struct MatchCase {
    std::string pattern;
    std::vector<std::string> matching, other;
};

TEST(PatternSize, PatternsUsersWriteAreAcceptedAndMatch)
{
    std::string favourites =
        "^(PACMAN|MSPACMAN|GALAGA|GALAXIAN|DKONG|DKONGJR|FROGGER|CENTIPED|MILLIPED|DIGDUG|QIX|JOUST|ROBOTRON|"
        "DEFENDER|STARGATE|TEMPEST|ASTEROID|BZONE|MPATROL|1942|1943|GHOSTS|GNG|COMMANDO|XEVIOUS|BOMBJACK|GYRUSS|"
        "TIMEPLT|SCRAMBLE|AMIDAR|PENGO|MRDO|BURGERT|ELEVATOR|TAPPER|PAPERBOY|RAMPAGE|GAUNTLET|MARBLE|RTYPE|"
        "SF2|KOF98|MSLUG|BUBLBOBL|ARKANOID|QBERT|COMMANDO)$";
    ASSERT_EQ(favourites.size(), 351u);
    MatchCase cases[] = {
        {favourites, {"PACMAN", "COMMANDO", "KOF98"}, {"PACMAN2", "MS PACMAN", ""}},
        {std::string(301, 'A'), {std::string(301, 'A'), "B" + std::string(301, 'A')}, {std::string(300, 'A')}},
        {"^(([A-Z]+ )?[0-9]+)*$", {"", "1942", "NO 1AB 3"}, {"STREET FIGHTER", "1942 "}},
        {Names(4000), {"PACMAN0", "XMEN9", "GALAGA12"}, {"PACMAN", "SF25", "XMEN9 "}},
        {".{0,200}", {"", "PAC-MAN", std::string(500, 'X')}, {}},
        {"^(THE )?(SUPER )?MARIO( BROS)?", {"SUPER MARIO BROS", "THE MARIO", "MARIO"}, {"THE SUPER LUIGI", "A MARIO"}},
        {"((A|B)+ )*", {"", "AB BA ", "C"}, {}},
        {"^((A|B)+ )*$", {"", "AB BA "}, {"AB BA", "C "}},
        {".*[A-Z]+.*[0-9]+$", {"KOF 98", "X1"}, {"1942", "STREET FIGHTER II"}},
        {"^(PAC|MS\\.)?MAN", {"PACMAN", "MS.MAN", "MAN"}, {"MSXMAN"}},
        {"^19[89][0-9]$", {"1984", "1999"}, {"1979", "19845"}},
        {"\\<II\\>", {"STREET FIGHTER II"}, {"IIX"}},
        {"^$", {""}, {" "}},
        {"^(\\<THE\\> )?(SUPER )?MARIO\\>", {"SUPER MARIO BROS.", "THE MARIO"}, {"SUPER MARIOS", "THEMARIO"}},
        {Words(3900), {"NAME12 (SET 2)", "THE NAME7"}, {"NAME12X", "XNAME1", "NAME"}},
        {".*[A-Z].{6}$", {"GALAGA 1981", "A 1980)"}, {"1942", "12345678"}},
        {".{0,200}MARIO.*", {"SUPER MARIO", "MARIO"}, {"MARI O"}},
        {"^(THE )?.{0,100}MARIO", {"THE SUPER MARIO", "DR. MARIO"}, {"MARI0"}},
        {"^(\\<THE\\> )?.{0,100}\\<MARIO\\>", {"THE SUPER MARIO", "DR. MARIO BROS."}, {"SUPERMARIO", "MARIOS"}},
        {".{0,200}MARIO$", {"SUPER MARIO", "MARIO"}, {"MARIO BROS."}},
        {"(1942|1943|1944)[A-Z ]*", {"1943 KAI", "1942"}, {"1945"}},
        {"FIGHTER II$|^19[0-9][0-9]", {"STREET FIGHTER II", "1942"}, {"KOF 1998", "FIGHTER III"}},
        // Tried at the start of each text only.
        {"^.{0,60}[0-9]$", {"STREET FIGHTER 2", "1942"}, {"1942 KAI"}},
        // Nothing needed: every text matches where the search begins.
        {".{0,1000}", {"", "PAC-MAN"}, {}},
        {".{0,12}{2,101}", {"", "PAC-MAN"}, {}},
    };
    for (const MatchCase& c : cases) {
        std::string shown = c.pattern.substr(0, 60);
        ASSERT_FALSE(PatternTooCostly(c.pattern.c_str())) << shown;
        regex_t compiled;
        ASSERT_EQ(regcomp(&compiled, c.pattern.c_str(), REG_EXTENDED | REG_NOSUB), 0) << shown;
        for (const std::string& text : c.matching)
            EXPECT_EQ(regexec(&compiled, text.c_str(), 0, nullptr, 0), 0) << shown << " on " << text;
        for (const std::string& text : c.other)
            EXPECT_EQ(regexec(&compiled, text.c_str(), 0, nullptr, 0), REG_NOMATCH) << shown << " on " << text;
        regfree(&compiled);
    }
}

// Literals, classes, anchors, ".", alternation and groups with repetitions
// that are not nested pass at any length the token allows.
TEST(PatternSize, UnnestedPatternsPassAtTheTokensLength)
{
    auto repeated = [](const std::string& unit) {
        std::string text;
        while (text.size() + unit.size() <= 4023)
            text += unit;
        return text;
    };
    for (const char* unit : {"A", "[A-Z]+", ".*X", "(THE )?MARIO ", "A*B", " II|", "(PAC|MS)MAN|", "\\bII\\b|",
                             "^(A|B)$|", "(\\<THE\\> )?", "\\<[A-Z]+\\>.*"})
        EXPECT_FALSE(PatternTooCostly(repeated(unit).c_str())) << unit;
    std::string nested;
    for (int i = 0; i < 900; i++)
        nested = "(" + nested + "A)";
    EXPECT_FALSE(PatternTooCostly(nested.c_str()));
}

TEST(PatternSize, CostlyPatternsAreRefused)
{
    std::string pluses = std::string(40, '\xff') + std::string(30, '+');
    std::string groupedPluses = "A";
    for (int i = 0; i < 20; i++)
        groupedPluses = "(" + groupedPluses + ")+";
    std::string deep;
    for (int i = 0; i < 1500; i++)
        deep = "(" + deep + "A)";
    // Minutes of epsilon closures, gigabytes of copies, or back-references
    // that make every match a search.
    for (const std::string& pattern :
         {std::string("((A?|B*){0,9}){3,}"), std::string("((A?|B*){0,5}){3,}"), std::string("(A?){0,1500}"),
          std::string(".{0,4000}"), std::string("((A{100}){100}){100}"), std::string("(A{30000}){3}"),
          std::string("((A*)*){4000}"), std::string("(((.?){0,9}){0,9}){0,9}"), pluses, groupedPluses, deep,
          std::string("(A|B)*\\1"), std::string("^(A+)+\\1$"), std::string(4000, '^'),
          std::string("(([A-Z]{3,}|A*)^1?|[A-Z]*\\b\\b)+*"), std::string("(\\b){0,15}[A-Z]"),
          // An anchor before a long nullable stretch copies what follows it
          // for every way through the stretch; nullable loops walked again
          // from every node before them, merging their closures each time.
          std::string("[^ ]{0,}|([^ ]*[^ ])* .^.?{0,248}2*[A-Z]"),
          std::string("\\b([A-Z]*(A*{2,93}3?2?)\\b)[A-Z]{3}A.*|\\b[A-Z]+"),
          std::string("3? **[^ ]*(A(D?){1,225}| 1|.)*E{0,200}+.?|.{0}.?D[A-Z]"),
          std::string("(([A-Z]?3*|D{3}|EA+D+*(.+)){3,11}){2,}"), std::string("[A-Z](E?|0){4,266}(E{0})+^[^ ]*C* +[^ ]"),
          std::string("[A-Z]E+2?C?{1,256}B?+00[^ ]{3,}|[^ ]|[^ ]{3,15}"),
          std::string("(\\b((2?{2,15}){1,10}2+)?.*[A-Z]|[^ ]+A.)[A-Z]**|^[^ ]*[A-Z][A-Z].*"),
          // The same with the stretch after the anchor in a group.
          std::string("$( *{1,118}X)"), std::string(".[A-Z]$( *{1,118}[^ ]{2,5}|D{2,7})[^ ]E[^ ]?[A-Z]*."),
          // An anchor copies loops of nothing, and each copy is walked again.
          std::string("3{1}\\bC{2,99}?([^ ]*+|1*B){1,16}  *B*"),
          // Cheap to compile, but matching the catalogue builds a state for
          // nearly every character of it: which of the last 31 were letters.
          std::string(".*[A-Z].{30}$"), ".*[A-Z]" + std::string(30, '.') + "$",
          // Dots optional over more than a game's text act as a loop: the
          // stretch after it keeps which of its places each E came to.
          std::string(".{0,215}E.{4,133}A?3[^ ]"),
          std::string(".[A-Z].{3,277}[A-Z]{1,14}A.{4,15}D+\\bAC?(.+[^ ]){3,8}[^ ]?"),
          // Cheap to compile, but each state matching builds holds a
          // thousand dots and merges their followers' closures; single
          // letters to choose from are walked as a class is.
          std::string(".{0,12}{2,101}Q"), std::string("[^ ]3?.{0,12}{2,101}.+D[^ ]{3}C{4,}"),
          std::string(".{0,11}{3,122}E{2}1?.CB*[^ ]*|.{4,26} C"), std::string("(E|A|R|S|T|O|N| |I){0,12}{2,101}Q"),
          // The ends of the text checked after a wide stretch of dots.
          std::string(".{3,201}^"), std::string(".{2,301}$C?\\b"), std::string("[^ ]{0,199}$"),
          // Dots of varying length before a wide class: a state for each
          // place of the last space.
          std::string("2|..{0,38}[^ ]{0,231}B+C?[^ ]+[^ ]A*"),
          // An end of the text after a long optional run: every search holds
          // the run's whole closure and checks the end against it.
          std::string("A{0,286}$"), std::string(".A{0,286}$"), std::string("B{0}0{0,264}[A-Z]?D?2|$3?"),
          // A start of the text asked for after characters: every search
          // runs to the end of every text.
          std::string(".+B?[A-Z]*E{0,14}^\\b"), std::string("(B{3,265}|.{1,9}[A-Z]){4,6}C* B*^"),
          // The fuzzer's, kept in its corpus too; an empty group keeps its
          // two nodes, a loop of nothing when repeated.
          std::string(18, '\xff') + std::string(112, '?') + "++++", std::string(61, '\xff') + std::string(35, '+'),
          std::string("\xff()+++++++++++")})
        EXPECT_TRUE(PatternTooCostly(pattern.c_str())) << pattern.substr(0, 60);
}

// What regcomp refuses is not called costly: it does not build the rest.
// The checker's words for a refusal name what is over the budget.
TEST(PatternSize, RefusalsSayWhatIsOverTheBudget)
{
    struct Row {
        std::string pattern;
        const char* reason;
    } rows[] = {
        {"^(A{255}){255}", "compiling or matching with it would take the console about 20 MB of memory, where a "
                           "filter may take 14 MB"},
        {"(A|B)*\\1", "a back-reference after a repetition makes matching each game a search"},
        // Cheap to compile; matching the catalogue builds wide states.
        {".{0,12}{2,101}Q", "compiling or matching with it would take the console about 72 s, where a filter may take 3 s"},
        {".{3,201}^", "compiling or matching with it would take the console about 3 minutes, where a filter may take 3 s"},
        {std::string(4000, '^'), "compiling or matching with it would take the console over 1 GB of memory and over "
                                 "a day, where a filter may take 14 MB and 3 s"},
        {"^(PACMAN|GALAGA)$", ""},
    };
    for (const Row& row : rows) {
        char reason[200];
        DescribePatternCost(row.pattern.c_str(), reason, sizeof reason);
        EXPECT_STREQ(reason, row.reason) << row.pattern.substr(0, 20);
        EXPECT_EQ(PatternTooCostly(row.pattern.c_str()), row.reason[0] != '\0') << row.pattern.substr(0, 20);
    }
}

TEST(PatternSize, SyntaxErrorsAreLeftToTheLibrary)
{
    for (const char* pattern : {"{", "A{", "A{1", "A{X}", "A{3,2}", "A{32768}", "A{99999}{99999}", ")(", "\\(+",
                                "[", "(A)\\1"})
        EXPECT_FALSE(PatternTooCostly(pattern)) << pattern;
}

}
