// Filter-Group statements: headers and state words, filter lines with their
// fields, operators, value lists, patterns and EXCLUDE clauses, the errors
// that stop the program, and the growth and release of the arrays.
#include "support/harness.h"

#include "config/groups.h"
#include "config/patternguard.h"
#include "config/settings.h"
#include "platform/test_platform.h"

#include <cstring>
#include <regex.h>

namespace {

// Parses one statement after its keyword, every message box dismissed by
// itself; the console it wrote is in `out`.
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestResetPlatform();
        // A fatal stop waits at its box, so without this a case that ends in one would hang; the
        // one test about the waiting itself turns it off again.
        TestSetAutoDismiss(1);
    }

    // Gives -1 when the parser returns by itself, and the exit status when it stops the program,
    // which is 0 for its fatal errors. Groups from earlier calls stay in ConfigSettings, so a
    // second Parse in one test adds to them.
    int Parse(const std::string& text)
    {
        int position = 0;
        console.Start();
        int status = CatchExit([&] { ParseFilterGroup(text.c_str(), position); });
        out = console.Stop();
        // Copied after a fatal stop as well; it then tells how far the parser had moved the
        // position before it gave up.
        end = position;
        return status;
    }

    // The only filter of a group made of `line`.
    const Filter& OneFilter(const std::string& line)
    {
        // The closing brace gets a line of its own because one written directly after a value does
        // not close the group. These are EXPECTs since an ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(Parse("G {\n" + line + "\n}\n"), -1) << line;
        EXPECT_EQ(ConfigSettings.GroupCount, 1);
        EXPECT_EQ(ConfigSettings.Groups[0].count, 1) << line;
        // The reference points into the array owned by ConfigSettings, so it is good only until
        // FreeFilterGroups runs or the filter array grows.
        return ConfigSettings.Groups[0].filters[0];
    }

    ConsoleCapture console;
    std::string out;
    // Index just past the last character the parser consumed, counted from the start of the text
    // given to Parse.
    int end = 0;
};

// Collects the values up to the entry whose text is null, which ends the list. Use it for EQUALS,
// CONTAINS and STARTS WITH only: with REGEXP the slots have fixed meanings, 0 the include pattern,
// 1 the EXCLUDE pattern and 2 the set.
std::vector<std::string> Texts(const Filter& filter)
{
    std::vector<std::string> texts;
    for (FilterValue* value = filter.values; value->text != nullptr; value++)
        texts.push_back(value->text);
    return texts;
}

// What the pattern kept for the worker matches, compiled here as the
// worker compiles it.
bool Matches(const char* pattern, const char* text)
{
    regex_t compiled;
    // An empty slot and a pattern that does not compile both give false, so an EXPECT_FALSE on
    // this proves something only after the slot is known to hold a good pattern. That is why
    // callers first check for null or for a text that does match.
    if (pattern == nullptr || regcomp(&compiled, pattern, REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    // The search is not anchored: " II" is found at the end of "STREET FIGHTER II". REG_NOSUB
    // above allows the call without a match array.
    bool matched = regexec(&compiled, text, 0, nullptr, 0) == 0;
    regfree(&compiled);
    return matched;
}

TEST_F(GroupTest, GroupAsTheUserWritesIt)
{
    ASSERT_EQ(Parse("\"Arcade\" enabled {\n"
                    "    \"Everything\"  ALL          REGEXP       \".*\"\n"
                    "    \"Fighting\"    GENRE        CONTAINS     \"FIGHT,BRAWL\"\n"
                    "    \"Two words\"   DESC         STARTS WITH  (\"space race\", \"galaxy\")\n"
                    "    \"Originals\"   CLONEOF      REGEXP       \"^$\"\n"
                    "    \"No sequels\"  DESC         REGEXP       \".*\" EXCLUDE \" II\"\n"
                    "    \"Favorites\"   FAVORITE     EQUALS       TRUE\n"
                    "}\n"),
              -1);
    // The number after "groups" counts the filters of this group, not the groups read so far.
    EXPECT_EQ(out, "Group Arcade groups 6\n\n");
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    const FilterGroup& group = ConfigSettings.Groups[0];
    EXPECT_STREQ(group.name, "Arcade");
    ASSERT_EQ(group.count, 6);
    EXPECT_EQ(group.currentFilterIndex, 0);
    const Filter* f = group.filters;

    EXPECT_STREQ(f[0].description, "Everything");
    EXPECT_EQ(f[0].field, FieldAll);
    EXPECT_EQ(f[0].op, OpRegexp);
    EXPECT_TRUE(Matches(f[0].values[0].text, ""));
    // Without an EXCLUDE clause slot 1 stays null, yet slot 2 still holds a set, so code that
    // walks a REGEXP filter must not stop at the first null text.
    EXPECT_EQ(f[0].values[1].text, nullptr);
    ASSERT_NE(f[0].values[2].set, nullptr);
    // Parsing leaves the set of a good pattern unready; only a pattern that can pass nothing has
    // its set settled at this point.
    EXPECT_FALSE(f[0].values[2].set->ready);

    EXPECT_EQ(f[1].field, FieldGenre);
    EXPECT_EQ(f[1].op, OpContains);
    EXPECT_EQ(Texts(f[1]), (std::vector<std::string>{"FIGHT", "BRAWL"}));

    EXPECT_STREQ(f[2].description, "Two words");
    EXPECT_EQ(f[2].field, FieldDesc);
    EXPECT_EQ(f[2].op, OpStartsWith);
    // Parentheses keep each quoted text whole, blank included. The same words in plain quotes
    // would be split into SPACE and RACE.
    EXPECT_EQ(Texts(f[2]), (std::vector<std::string>{"SPACE RACE", "GALAXY"}));

    EXPECT_EQ(f[3].field, FieldCloneOf);
    // A game that is no clone has an empty CLONEOF text, and "^$" matches just that, so the filter
    // passes originals and drops a clone of PACMAN.
    EXPECT_TRUE(Matches(f[3].values[0].text, ""));
    EXPECT_FALSE(Matches(f[3].values[0].text, "PACMAN"));

    EXPECT_STREQ(f[4].description, "No sequels");
    // Checked before the two matches below, because a null slot would satisfy the EXPECT_FALSE
    // without any pattern having been kept.
    ASSERT_NE(f[4].values[1].text, nullptr);
    EXPECT_TRUE(Matches(f[4].values[1].text, "STREET FIGHTER II"));
    EXPECT_FALSE(Matches(f[4].values[1].text, "STREET FIGHTER"));
    ASSERT_NE(f[4].values[2].set, nullptr);

    EXPECT_EQ(f[5].field, FieldFavorite);
    EXPECT_EQ(f[5].op, OpEquals);
    EXPECT_EQ(Texts(f[5]), (std::vector<std::string>{"TRUE"}));
}

// One header and what it should leave behind. The name and filter count are also expected on the
// console, even when groupCount is 0 and no group is stored. The case name becomes part of the
// test's name, so it may hold only letters and digits.
struct HeaderCase {
    const char* name;
    std::string text;
    int groupCount;
    std::string groupName;
    int filterCount;
};

class GroupHeaders : public GroupTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(GroupHeaders, GiveTheNameStateAndFilterCount)
{
    const HeaderCase& c = GetParam();
    ASSERT_EQ(Parse(c.text), -1);
    EXPECT_EQ(out, "Group " + c.groupName + " groups " + std::to_string(c.filterCount) + "\n\n");
    ASSERT_EQ(ConfigSettings.GroupCount, c.groupCount);
    if (c.groupCount > 0) {
        EXPECT_EQ(ConfigSettings.Groups[0].name, c.groupName);
        EXPECT_EQ(ConfigSettings.Groups[0].count, c.filterCount);
    }
    // The parser stops right behind the closing brace and leaves the rest to its caller. For
    // "{\n}\n" the brace is at index 2, so end is 3 and the last line end is still unread.
    EXPECT_EQ(c.text[end - 1], '}');
}

// The disabled case has two filters but expects 0 both in the count and on the console. The long
// name has 60 characters, of which the first 51 are kept.
INSTANTIATE_TEST_SUITE_P(Groups, GroupHeaders, ::testing::Values(
    HeaderCase{"BraceRightAfterTheKeywordGivesAnEmptyName", "{\n}\n", 1, "", 0},
    HeaderCase{"EqualsBeforeTheName", " = \"Named\" {}", 1, "Named", 0},
    HeaderCase{"StateWordInAnyCase", "Plain ENABLED\n{ \"a\" GAME EQUALS x\n}", 1, "Plain", 1},
    HeaderCase{"CommentsBetweenTokens", "# c\nX # c\n enabled # c\n { # c\n \"a\" GAME EQUALS x # c\n}", 1, "X", 1},
    HeaderCase{"DisabledGroupIsDropped", "X Disabled { \"a\" ALL REGEXP \".*\"\n \"b\" ALL REGEXP \"b\"\n}", 0, "X",
               0},
    HeaderCase{"LongNameIsCutAt51", "\"" + std::string(60, 'n') + "\" {}", 1, std::string(51, 'n'), 0}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// Goes through ParseConfig so that both statements come from one text, each starting where the one
// before ended.
TEST_F(GroupTest, GroupAfterADisabledOneTakesItsPlace)
{
    console.Start();
    int status = CatchExit([] {
        ParseConfig("Filter-Group A disabled {\n \"a\" ALL REGEXP \".*\"\n}\n"
                    "Filter-Group B {\n \"b\" GAME EQUALS x\n}\n");
    });
    out = console.Stop();
    ASSERT_EQ(status, -1);
    EXPECT_EQ(out, "Config : Filter-Group\nGroup A groups 0\n\n"
                   "Config : Filter-Group\nGroup B groups 1\n\n");
    // A disabled group does not raise GroupCount, so B is written to index 0, where A would have
    // been. Its count of 1 and the description "b" show that nothing of A's filter remains there.
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    EXPECT_STREQ(ConfigSettings.Groups[0].name, "B");
    EXPECT_EQ(ConfigSettings.Groups[0].count, 1);
    EXPECT_STREQ(ConfigSettings.Groups[0].filters[0].description, "b");
}

// The body of a disabled group is parsed like any other and dropped only at its end, so both
// patterns are compiled and reported. They appear in upper case because the texts are converted
// before compiling.
TEST_F(GroupTest, DisabledGroupStillReportsItsBadPatterns)
{
    ASSERT_EQ(Parse("X disabled {\n \"a\" ALL REGEXP \"[z\" EXCLUDE \"[y\"\n}"), -1);
    EXPECT_EQ(out, "Pause: Invalid regexp [Z buffer\n"
                   "Pause: Invalid EXCLUDE regexp [Y buffer\n"
                   "Group X groups 0\n\n");
    EXPECT_EQ(ConfigSettings.GroupCount, 0);
}

struct GroupFatalCase {
    const char* name;
    std::string text;
    std::string console;
};

class GroupFatal : public GroupTest, public ::testing::WithParamInterface<GroupFatalCase> {};

TEST_P(GroupFatal, StopsWithStatusZeroAfterItsMessages)
{
    // Status 0 is how these errors end the program, so only the console text tells one cause from
    // another; it is compared whole, which also catches an extra or missing box.
    EXPECT_EQ(Parse(GetParam().text), 0);
    EXPECT_EQ(out, GetParam().console);
}

// Several cases turn on where a token ends. A brace glued to a value does not close the group, so
// the text runs out. An unquoted list ends at its first comma, and a comma then lands where a
// field is expected. STARTING at a line end takes the brace below as the word that should be WITH.
// A quote or parenthesis must close on its own line. The percent signs must come out unformatted,
// and the 26 letters of the long field are cut to 24.
INSTANTIATE_TEST_SUITE_P(Groups, GroupFatal, ::testing::Values(
    GroupFatalCase{"UnknownStateWord", "X maybe {\n}",
                   "Invalid FILTER-GROUP definition\n"
                   "  Format FILTER-GROUP \"Group Name\" [enabled | disabled]\n{\n  ...\n"
                   "Pause: Invalid FILTER-GROUP definition\n"},
    GroupFatalCase{"NoBraceAfterTheStateWord", "X enabled\n Y {}",
                   "Pause: Current : |Y {}                |\nPause: Error in gamesifter.cfg, excepted {\n"},
    GroupFatalCase{"EndOfTextInTheBody", "X {\n \"a\" ALL REGEXP \".*\"\n",
                   "Pause: Unexpected end of file, expecting }\n"},
    GroupFatalCase{"EndOfTextAfterTheBrace", "X {", "Pause: Unexpected end of file, expecting }\n"},
    GroupFatalCase{"ValueFollowedByBraceAtTheEnd", "X {\n \"a\" ALL REGEXP \".*\"}\n",
                   "Pause: Unexpected end of file, expecting }\n"},
    GroupFatalCase{"UnknownField", "X {\n \"a\" bogus EQUALS x\n}", "Pause: Unknown field |BOGUS|\n"},
    GroupFatalCase{"UnknownFieldInADisabledGroup", "X disabled {\n \"a\" BOGUS EQUALS x\n}",
                   "Pause: Unknown field |BOGUS|\n"},
    GroupFatalCase{"PercentInTheMessageIsShownAsIs", "X {\n \"a\" \"%d%s\" EQUALS x\n}",
                   "Pause: Unknown field |%D%S|\n"},
    GroupFatalCase{"LongFieldIsCutAt24", "X {\n \"a\" MANUFACTURERSMANUFACTURERS EQUALS x\n}",
                   "Pause: Unknown field |MANUFACTURERSMANUFACTURE|\n"},
    GroupFatalCase{"UnquotedListMakesACommaTheNextField", "X {\n \"a\" GAME EQUALS a,b,c\n}",
                   "Pause: Unknown field |,|\n"},
    GroupFatalCase{"UnknownOperator", "X {\n \"a\" GAME like x\n}", "Pause: Unknown opcode LIKE\n"},
    GroupFatalCase{"StartsWithoutWith", "X {\n \"a\" GAME STARTS pac\n}",
                   "Pause: syntax error: STARTS and STARTING must be followed by WITH\n"},
    GroupFatalCase{"StartingAtTheEndOfTheLine", "X {\n \"a\" GAME starting\n}",
                   "Pause: syntax error: STARTS and STARTING must be followed by WITH\n"},
    GroupFatalCase{"LineEndInQuotedValue", "X {\n \"a\" GAME EQUALS \"x\n}", "Pause: Unterminated string\n"},
    GroupFatalCase{"LineEndInExcludePattern", "X {\n \"a\" GAME REGEXP x EXCLUDE (y\n}",
                   "Pause: Unterminated string\n"}),
    [](const ::testing::TestParamInfo<GroupFatalCase>& info) { return std::string(info.param.name); });

TEST_F(GroupTest, FatalStopWaitsForItsPress)
{
    TestSetAutoDismiss(0);
    // The press has to be arranged before Parse, which does not come back until the box has been
    // answered.
    PressLater(10);
    EXPECT_EQ(Parse("X {\n \"a\" BOGUS EQUALS x\n}"), 0);
    EXPECT_EQ(out, "Pause: Unknown field |BOGUS|\n");
}

TEST_F(GroupTest, FieldKeywordsInAnyCase)
{
    struct {
        const char* word;
        // GAME and FILE are two words for the same field, so ten keywords give nine different
        // values. A quoted keyword counts the same as a bare one.
        FilterField field;
    } cases[] = {{"ALL", FieldAll},           {"game", FieldGame},         {"File", FieldGame},
                 {"DESC", FieldDesc},         {"manufacturer", FieldManufacturer},
                 {"Year", FieldYear},         {"CLONEOF", FieldCloneOf},   {"genre", FieldGenre},
                 {"\"Category\"", FieldCategory}, {"FAVORITE", FieldFavorite}};
    std::string body;
    for (auto& c : cases)
        body += std::string(" \"d\" ") + c.word + " EQUALS x\n";
    ASSERT_EQ(Parse("G {\n" + body + "}"), -1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(ConfigSettings.Groups[0].filters[i].field, cases[i].field) << cases[i].word;
}

TEST_F(GroupTest, OperatorKeywordsInAnyCaseAndEverySpellingOfStartsWith)
{
    struct {
        const char* words;
        // STARTS and WITH may be two tokens with line ends and a comment between them, or a single
        // quoted token with a blank inside; both forms must give the same operator.
        FilterOp op;
    } cases[] = {{"EQUALS", OpEquals},           {"contains", OpContains},         {"Regexp", OpRegexp},
                 {"STARTS WITH", OpStartsWith},  {"starting with", OpStartsWith},  {"\"STARTS WITH\"", OpStartsWith},
                 {"\"Starting With\"", OpStartsWith}, {"STARTS\n  # on the next line\n WITH", OpStartsWith}};
    std::string body;
    for (auto& c : cases)
        body += std::string(" \"d\" GAME ") + c.words + " x\n";
    ASSERT_EQ(Parse("G {\n" + body + "}"), -1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(ConfigSettings.Groups[0].filters[i].op, cases[i].op) << cases[i].words;
}

struct ValueListCase {
    const char* name;
    std::string value;
    std::vector<std::string> texts;
};

class ValueLists : public GroupTest, public ::testing::WithParamInterface<ValueListCase> {};

TEST_P(ValueLists, HoldTheUpperCasedTokensOfTheValueText)
{
    const ValueListCase& c = GetParam();
    // REGEXP is left out because it takes its value as one pattern instead of splitting it into a
    // list.
    for (const char* op : {"EQUALS", "STARTS WITH", "CONTAINS"}) {
        TestResetPlatform();
        TestSetAutoDismiss(1);
        // OneFilter expects exactly one group, so the group of the previous operator must go
        // first. This also ends the life of the filter reference from the last round.
        FreeFilterGroups();
        const Filter& filter = OneFilter(std::string(" \"d\" DESC ") + op + " " + c.value);
        EXPECT_EQ(Texts(filter), c.texts) << op;
        // Even an empty or unclosed list is accepted without a message box.
        EXPECT_EQ(out.find("Pause"), std::string::npos) << out;
    }
}

// Blanks and commas separate values, while a full stop or a hash outside inner quotes ends the
// list: "a.b" gives only A. In the last case 300 letters are cut to 255, and NEXT follows
// directly, so the 45 letters cut off do not turn into a value of their own.
INSTANTIATE_TEST_SUITE_P(Groups, ValueLists, ::testing::Values(
    ValueListCase{"BareWord", "true", {"TRUE"}},
    ValueListCase{"QuotedListWithComma", "\"Fight,Brawl\"", {"FIGHT", "BRAWL"}},
    ValueListCase{"QuotedWordsAreTwoValues", "\"space race\"", {"SPACE", "RACE"}},
    ValueListCase{"QuotedTextInParenthesesIsOneValue", "(\"space race\", \"galaxy\")", {"SPACE RACE", "GALAXY"}},
    ValueListCase{"EmptyQuotedValue", "\"\"", {}},
    ValueListCase{"FullStopEndsTheList", "\"a.b\"", {"A"}},
    ValueListCase{"HashEndsTheList", "(pac # man)", {"PAC"}},
    ValueListCase{"CommasAreSkipped", "(,, x , ,y,)", {"X", "Y"}},
    ValueListCase{"OpenQuoteRunsToTheEnd", "(\"open end)", {"OPEN END"}},
    ValueListCase{"LongValueIsCutAt255", "(\"" + std::string(300, 'z') + "\" next)", {std::string(255, 'Z'), "NEXT"}}),
    [](const ::testing::TestParamInfo<ValueListCase>& info) { return std::string(info.param.name); });

// The conversion reaches inside brackets too: "^[a-z]+$" becomes "^[A-Z]+$", which matches PACMAN
// and no longer matches pacman. Patterns are therefore meant for game texts in upper case.
TEST_F(GroupTest, PatternIsUpperCasedWholeBeforeCompiling)
{
    const Filter& filter = OneFilter(" \"d\" GAME REGEXP \"^[a-z]+$\"");
    EXPECT_TRUE(Matches(filter.values[0].text, "PACMAN"));
    EXPECT_FALSE(Matches(filter.values[0].text, "pacman"));
    EXPECT_EQ(filter.values[1].text, nullptr);
}

TEST_F(GroupTest, IncludePatternThatDoesNotCompileMatchesNothing)
{
    const Filter& filter = OneFilter(" \"Broken\" DESC REGEXP \"[z\"");
    EXPECT_EQ(out, "Pause: Invalid regexp [Z buffer\nGroup G groups 1\n\n");
    EXPECT_STREQ(filter.description, "Broken");
    // The text stays in its slot although it cannot be compiled, so a text in slot 0 does not
    // prove a usable pattern; the refused mark on the set does.
    EXPECT_STREQ(filter.values[0].text, "[Z");
    // Its set is known at once: it passes nothing, and no worker matches it.
    ASSERT_NE(filter.values[2].set, nullptr);
    EXPECT_TRUE(filter.values[2].set->ready);
    EXPECT_TRUE(filter.values[2].set->refused);
    EXPECT_EQ(filter.values[1].text, nullptr);
}

TEST_F(GroupTest, CostlyPatternIsRefusedWithItsOwnBox)
{
    // Each "+" doubles what the C library builds for the pattern.
    std::string a = "A" + std::string(30, '+'), b = "B" + std::string(30, '+');
    // Thirty plus signs would mean about 2^30, or a billion, copies, far beyond the limit. Both
    // patterns are costly, so each of the two refusals shows its own wording.
    const Filter& filter = OneFilter(" \"Huge\" DESC REGEXP \"" + a + "\" EXCLUDE \"" + b + "\"");
    // The measured figures differ from run to run and are taken out before comparing. The include
    // pattern is tried first, and each refusal writes its log line before its box.
    EXPECT_EQ(WithoutTrialFigures(out), "Pattern refused, it ...; a filter may take 14 MB and 3 s: " + a + "\n"
                                        "Pause: Regexp too costly for this console: " + a + "\n"
                                        "Pattern refused, it ...; a filter may take 14 MB and 3 s: " + b + "\n"
                                        "Pause: EXCLUDE regexp too costly for this console: " + b + "\n"
                                        "Group G groups 1\n\n");
    ASSERT_NE(filter.values[2].set, nullptr);
    EXPECT_TRUE(filter.values[2].set->refused);
    // A refused EXCLUDE pattern is not kept, whereas a refused include leaves its mark on the set
    // in slot 2.
    EXPECT_EQ(filter.values[1].text, nullptr);
}

// A long list of favourite titles, as include and as exclusion.
TEST_F(GroupTest, LongAlternationsOfNamesAreKept)
{
    std::string names = "^(PACMAN";
    // Stops at 3994 characters with GAME511 as the last name; the closing ")$" makes 3996.
    // GAME400, looked up below, thus lies deep in the list and would be missing had the pattern
    // been cut early.
    for (int i = 0; names.size() < 3990; i++)
        names += "|GAME" + std::to_string(i);
    names += ")$";
    const Filter& filter = OneFilter(" \"Mine\" GAME REGEXP \"" + names + "\" EXCLUDE \"" + names + "\"");
    // The group line alone means that neither pattern was reported as invalid or too costly,
    // despite their length.
    EXPECT_EQ(out, "Group G groups 1\n\n");
    EXPECT_TRUE(Matches(filter.values[0].text, "PACMAN"));
    EXPECT_TRUE(Matches(filter.values[0].text, "GAME400"));
    EXPECT_FALSE(Matches(filter.values[0].text, "GALAGA"));
    ASSERT_NE(filter.values[1].text, nullptr);
    EXPECT_TRUE(Matches(filter.values[1].text, "GAME1"));
}

TEST_F(GroupTest, ExcludeClauseMayStandOnTheNextLineOrBeSpelledAsADescription)
{
    ASSERT_EQ(Parse("G {\n"
                    " \"same line\" DESC REGEXP \".*\" EXCLUDE \" ii\"\n"
                    " \"next line\" DESC REGEXP \".*\"\n   exclude \" II\"\n"
                    " \"comment\" DESC REGEXP \".*\" # why\n EXCLUDE \" II\"\n"
                    " \"quoted\" DESC REGEXP \".*\"\n \"EXCLUDE\" \" II\"\n"
                    "}"),
              -1);
    // Four filters, not more, show that each EXCLUDE was taken as a clause of the filter before
    // it. Even the quoted one is, so no filter that follows a REGEXP line can have EXCLUDE as its
    // description.
    ASSERT_EQ(ConfigSettings.Groups[0].count, 4);
    for (int i = 0; i < 4; i++) {
        const Filter& filter = ConfigSettings.Groups[0].filters[i];
        ASSERT_NE(filter.values[1].text, nullptr) << filter.description;
        EXPECT_TRUE(Matches(filter.values[1].text, "STREET FIGHTER II")) << filter.description;
        EXPECT_FALSE(Matches(filter.values[1].text, "PACMAN")) << filter.description;
    }
}

// To find a clause on a later line the parser has to look past the end of the filter. A word that
// is not EXCLUDE must remain for the next filter, or "b" would be lost and GAME read as a
// description.
TEST_F(GroupTest, NextDescriptionIsNotTakenForAnExcludeClause)
{
    ASSERT_EQ(Parse("G {\n \"a\" DESC REGEXP \".*\"\n \"b\" GAME EQUALS x\n}"), -1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 2);
    EXPECT_EQ(ConfigSettings.Groups[0].filters[0].values[1].text, nullptr);
    EXPECT_STREQ(ConfigSettings.Groups[0].filters[1].description, "b");
}

TEST_F(GroupTest, ExcludePatternThatDoesNotCompileLeavesTheSlotEmpty)
{
    const Filter& filter = OneFilter(" \"d\" DESC REGEXP \".*\" EXCLUDE \"[z\"");
    EXPECT_EQ(out, "Pause: Invalid EXCLUDE regexp [Z buffer\nGroup G groups 1\n\n");
    // A broken exclusion costs only the exclusion: the filter stays, its include pattern works,
    // and the null slot excludes nothing.
    EXPECT_TRUE(Matches(filter.values[0].text, "ANY"));
    EXPECT_EQ(filter.values[1].text, nullptr);
}

// The clause must be consumed even where it has no effect, or EXCLUDE would be read as the next
// description and "z" as its field, which is a fatal error. Its pattern is still compiled, so "[z"
// is reported while the good "z" passes in silence.
TEST_F(GroupTest, ExcludeAfterATextOperatorIsReadReportedAndIgnored)
{
    ASSERT_EQ(Parse("G {\n"
                    " \"a\" GAME EQUALS \"x,y\" EXCLUDE \"z\"\n"
                    " \"b\" GAME CONTAINS pac EXCLUDE \"[z\"\n"
                    " \"c\" GAME EQUALS w\n"
                    "}"),
              -1);
    EXPECT_EQ(out, "Pause: Invalid EXCLUDE regexp [Z buffer\nGroup G groups 3\n\n");
    ASSERT_EQ(ConfigSettings.Groups[0].count, 3);
    EXPECT_EQ(Texts(ConfigSettings.Groups[0].filters[0]), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(Texts(ConfigSettings.Groups[0].filters[1]), (std::vector<std::string>{"PAC"}));
    EXPECT_EQ(Texts(ConfigSettings.Groups[0].filters[2]), (std::vector<std::string>{"W"}));
}

// Covers a brace behind a quoted value and one behind a bare word. Only the brace on the last
// line, standing as a token of its own, ends the group.
TEST_F(GroupTest, ValueFollowedDirectlyByBraceDoesNotCloseTheGroup)
{
    ASSERT_EQ(Parse("G {\n \"a\" ALL REGEXP \".*\"}\n \"b\" GAME EQUALS x}\n}\n"), -1);
    ASSERT_EQ(ConfigSettings.Groups[0].count, 2);
    EXPECT_STREQ(ConfigSettings.Groups[0].filters[1].description, "b");
}

// The 13 letters beyond the 27 kept are skipped up to the closing quote; were they left unread,
// they would be taken for the field and stop the program.
TEST_F(GroupTest, LongDescriptionIsCutAt27AndItsTailIsNotTheField)
{
    const Filter& filter = OneFilter(" \"" + std::string(40, 'd') + "\" YEAR EQUALS 1981");
    EXPECT_EQ(std::string(filter.description), std::string(27, 'd'));
    EXPECT_EQ(filter.field, FieldYear);
    EXPECT_EQ(Texts(filter), (std::vector<std::string>{"1981"}));
}

TEST_F(GroupTest, ArraysGrowByTenAndKeepWhatTheyHeld)
{
    std::string body;
    for (int i = 0; i < 25; i++)
        body += " f" + std::to_string(i) + " GAME EQUALS v" + std::to_string(i) + "\n";
    ASSERT_EQ(Parse("G {\n" + body + "}"), -1);
    // Set to a value other than 0 so that the move to a larger group array, needed at the eleventh
    // group, is seen to carry this field along.
    ConfigSettings.Groups[0].currentFilterIndex = 4;
    for (int g = 1; g < 12; g++)
        ASSERT_EQ(Parse("H" + std::to_string(g) + " {}"), -1);

    ASSERT_EQ(ConfigSettings.GroupCount, 12);
    // Twelve groups need two steps of ten, and the 25 filters below need three, giving a capacity
    // of 30.
    EXPECT_EQ(ConfigSettings.GroupCapacity, 20);
    // Taken only after the last group is added, since growing the array may move it and leave an
    // earlier reference dangling.
    const FilterGroup& first = ConfigSettings.Groups[0];
    EXPECT_EQ(first.count, 25);
    EXPECT_EQ(first.capacity, 30);
    EXPECT_EQ(first.currentFilterIndex, 4);
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(first.filters[i].description, "f" + std::to_string(i));
        EXPECT_EQ(Texts(first.filters[i]), (std::vector<std::string>{"V" + std::to_string(i)}));
    }
    for (int g = 1; g < 12; g++) {
        const FilterGroup& group = ConfigSettings.Groups[g];
        EXPECT_EQ(group.name, "H" + std::to_string(g));
        // An empty group gets no filter array at all; the first filter brings the first ten
        // places. Code that reads filters must go by count.
        EXPECT_EQ(group.filters, nullptr);
        EXPECT_EQ(group.capacity, 0);
        EXPECT_EQ(group.count, 0);
        EXPECT_EQ(group.currentFilterIndex, 0);
    }
}

TEST_F(GroupTest, FreeFilterGroupsReleasesEverythingAndLeavesRoomForNewGroups)
{
    // One filter with a text list and one with both patterns, so that each kind of value storage
    // has something to release.
    ASSERT_EQ(Parse("G {\n a GAME EQUALS x\n b ALL REGEXP y EXCLUDE z\n}"), -1);
    FreeFilterGroups();
    EXPECT_EQ(ConfigSettings.Groups, nullptr);
    EXPECT_EQ(ConfigSettings.GroupCount, 0);
    EXPECT_EQ(ConfigSettings.GroupCapacity, 0);
    // A second release finds null and zero counts and must do nothing, so callers need not
    // remember whether they have released already.
    FreeFilterGroups();
    ASSERT_EQ(Parse("Again {}"), -1);
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    EXPECT_STREQ(ConfigSettings.Groups[0].name, "Again");
}

// Calls the lookups directly, without the fixture, as they need only a word and no parsed group.
// The two-word operator is passed here as one string with a single blank.
TEST(FilterNames, MapToTheirNumbers)
{
    EXPECT_EQ(FilterFieldFromName("file"), FieldGame);
    EXPECT_EQ(FilterFieldFromName("Favorite"), FieldFavorite);
    EXPECT_EQ(FilterOpFromName("starting with"), OpStartsWith);
    EXPECT_EQ(FilterOpFromName("Contains"), OpContains);
}

}
