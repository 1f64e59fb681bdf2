// The field splitter: every option set over tables of lines, the counts of
// the first pass and the one block a split leaves.
#include "data/stringparser.h"

#include "support/harness.h"

#include <string>
#include <vector>

namespace {

// Checks the field splitter from three sides: the fields a split gives, the sizes and memory
// layout behind them, and its behaviour on reuse and misuse. The tables go through ExpectSplits,
// which has Fields split each line with a new parser and compares the copied texts. Parse works in
// two passes, first counting with no areas given and then filling areas of the counted size. Split
// leaves the result of both in one block, which GetAt points into.
std::vector<std::string> Fields(const char* line, const CParseOptions& options)
{
    CStringParser parser;
    int count = parser.Split(line, options);
    std::vector<std::string> fields;
    for (int i = 0; i < count; i++)
        fields.push_back(parser.GetAt(i));
    return fields;
}

// `line` may be null, which must give no fields, just like an empty line.
struct SplitCase {
    const char* line;
    std::vector<std::string> fields;
};

void ExpectSplits(const CParseOptions& options, const std::vector<SplitCase>& cases)
{
    for (const SplitCase& c : cases)
        EXPECT_EQ(Fields(c.line, options), c.fields) << "line <" << (c.line ? c.line : "(null)") << ">";
}

// The bytes are, in order, delimiter, quote and escape character, then three switches: take a run
// of delimiters as one, ignore a delimiter at the end, keep the quotes. Only the space set joins
// runs.
TEST(StringParserOptions, PredefinedSetsHoldTheirSixBytes)
{
    struct Row {
        const CParseOptions* options;
        unsigned char bytes[6];
    } rows[] = {
        { &TabDelimitedOptions, { 9, 34, 0, 0, 1, 0 } },
        { &SemicolonDelimitedOptions, { 59, 34, 0, 0, 1, 0 } },
        { &SpaceDelimitedOptions, { 32, 34, 0, 1, 1, 0 } },
        { &CommaDelimitedOptions, { 44, 34, 0, 0, 1, 0 } },
    };
    // Six bytes also means no padding, so memcmp below compares nothing but the fields.
    static_assert(sizeof(CParseOptions) == 6, "six one-byte fields");
    for (const Row& row : rows)
        EXPECT_EQ(0, memcmp(row.options, row.bytes, 6)) << int(row.bytes[0]);
}

// Only one delimiter at the end is ignored, so "a,," still has an empty second field. Quotes may
// open and close in mid-field: in a"b,c"d,e the first comma is data and the second one splits,
// giving ab,cd and e. A doubled quote stands for one quote inside quotes, but outside it just
// opens and closes. A quote left open takes in the rest of the line, commas included.
TEST(StringParserSplit, CommaDelimitedLines)
{
    ExpectSplits(CommaDelimitedOptions, {
        { "a,\"b,c\",d", { "a", "b,c", "d" } },
        { "a,,b", { "a", "", "b" } },
        { "a,", { "a" } },
        { "a,,", { "a", "" } },
        { ",", { "" } },
        { ",a", { "", "a" } },
        { "", {} },
        { nullptr, {} },
        { "\"\",\"\"", { "", "" } },
        { "\"a\"\"b,c\",d", { "a\"b,c", "d" } },
        { "\"a\"\"\",b", { "a\"", "b" } },
        { "a\"b,c\"d,e", { "ab,cd", "e" } },
        { "a\"\"b", { "ab" } },
        { "\"a,b", { "a,b" } },
        { " a , b ", { " a ", " b " } },
        { "a;b\tc d", { "a;b\tc d" } },
    });
}

TEST(StringParserSplit, TrailingDelimiterOpensEmptyFieldWhenNotIgnored)
{
    // With the fifth option off, n delimiters always give n + 1 fields: two commas in "a,," make
    // three.
    ExpectSplits(CParseOptions(',', '"', 0, 0, 0, 0), {
        { "a,", { "a", "" } },
        { "a,,", { "a", "", "" } },
        { ",", { "", "" } },
        { "a", { "a" } },
    });
}

// In "  a  b  " the first space closes an empty field and the second belongs to the same run, so
// one empty field leads, not two. The run at the end counts as a single delimiter and is ignored.
TEST(StringParserSplit, SpaceDelimitedCollapsesRunsButNotLeadingOnes)
{
    ExpectSplits(SpaceDelimitedOptions, {
        { "  a  b  ", { "", "a", "b" } },
        { "\"a  b\"  c", { "a  b", "c" } },
        { "   ", { "" } },
        { "a b,c", { "a", "b,c" } },
    });
    // The run after the letter is still one delimiter, so it opens one empty field and not two.
    ExpectSplits(CParseOptions(' ', '"', 0, 1, 0, 0), {
        { "a  ", { "a", "" } },
    });
}

TEST(StringParserSplit, TabAndSemicolonDelimitedLines)
{
    ExpectSplits(TabDelimitedOptions, {
        { "a\tb\t\tc", { "a", "b", "", "c" } },
        { "a\t\"b\tc\"\t", { "a", "b\tc" } },
        { "a,b c;d", { "a,b c;d" } },
    });
    ExpectSplits(SemicolonDelimitedOptions, {
        { "a;\"b;c\";;d", { "a", "b;c", "", "d" } },
        { ";", { "" } },
        { "a,b\tc", { "a,b\tc" } },
    });
}

// Backslashes mean something only in a run that ends at a quote. Each pair then gives one
// backslash, and an odd one left over makes the quote plain data: three before a quote give a
// backslash and a quote, while two give a backslash and a quote that opens quoting. Before a
// comma, a letter or the end of the line they stay as they are.
TEST(StringParserSplit, EscapeCharacterBeforeQuotes)
{
    ExpectSplits(CParseOptions(',', '"', '\\', 0, 1, 0), {
        { "a\\\"b,c", { "a\"b", "c" } },
        { "a\\\\\"b,c\"", { "a\\b,c" } },
        { "a\\\\\\\"b", { "a\\\"b" } },
        { "a\\b,c", { "a\\b", "c" } },
        { "a\\,b", { "a\\", "b" } },
        { "a\\\\", { "a\\\\" } },
        { "\"x\\\"y\",z", { "x\"y", "z" } },
    });
    // Without quoting the escape has nothing to protect.
    ExpectSplits(CParseOptions(',', 0, '\\', 0, 1, 0), {
        { "a\\\"b,c", { "a\\\"b", "c" } },
    });
}

TEST(StringParserSplit, KeptQuotesAndNoQuoting)
{
    // Kept quotes still guide the parsing, so a doubled quote inside them shrinks to one.
    ExpectSplits(CParseOptions(',', '"', 0, 0, 1, 1), {
        { "x,\"a\",b", { "x", "\"a\"", "b" } },
        { "\"a\"\"b\"", { "\"a\"b\"" } },
    });
    // With 0 as the quote character quoting is off, and the comma between the quotes splits.
    ExpectSplits(CParseOptions(',', 0, 0, 0, 1, 0), {
        { "a\"b,c\"", { "a\"b", "c\"" } },
    });
}

// Pointers are the fields plus a closing null entry; bytes are the characters plus one terminator
// for each field. For a,"b,c",d that is 3 + 1 pointers and 2 + 4 + 2 bytes.
TEST(StringParserParse, CountingPassGivesPointersAndBytes)
{
    struct Row {
        const char* line;
        int nPointers;
        int nBytes;
    } rows[] = {
        { "a,\"b,c\",d", 4, 8 },
        { "", 1, 0 },
        { nullptr, 1, 0 },
        { ",", 2, 1 },
        { "\"a\"\"\",b", 3, 5 },
        { "abc", 2, 4 },
    };
    for (const Row& row : rows) {
        // No row expects -7, so a count that Parse failed to set would show.
        int nPointers = -7, nBytes = -7;
        CStringParser::Parse(row.line, CommaDelimitedOptions, nPointers, nBytes, nullptr, nullptr);
        EXPECT_EQ(nPointers, row.nPointers) << (row.line ? row.line : "(null)");
        EXPECT_EQ(nBytes, row.nBytes) << (row.line ? row.line : "(null)");
    }
}

TEST(StringParserParse, FillingPassWritesPointersThenNullIntoOneArea)
{
    char* argv[4];
    char args[8];
    // Filled with X so that every terminator found below must have been written by Parse. Both
    // areas have exactly the size the counting pass gives for this line.
    memset(args, 'X', sizeof args);
    int nPointers = 0, nBytes = 0;
    CStringParser::Parse("a,\"b,c\",d", CommaDelimitedOptions, nPointers, nBytes, argv, args);
    EXPECT_EQ(nPointers, 4);
    EXPECT_EQ(nBytes, 8);
    EXPECT_EQ(std::string(args, 8), std::string("a\0b,c\0d\0", 8));
    EXPECT_EQ(argv[0], args);
    EXPECT_EQ(argv[1], args + 2);
    EXPECT_EQ(argv[2], args + 6);
    EXPECT_EQ(argv[3], nullptr);
}

TEST(StringParserSplit, FieldsLieInOneBlockAfterThePointers)
{
    CStringParser parser;
    ASSERT_EQ(parser.Split("a,\"b,c\",d", CommaDelimitedOptions), 3);
    EXPECT_EQ(parser.m_argc, 3);
    EXPECT_EQ(static_cast<void*>(parser.m_argv), parser.m_buffer);
    // The characters start right behind four pointers: three fields and the closing null.
    char* characters = reinterpret_cast<char*>(parser.m_argv + 4);
    // These compare addresses, not texts, since GetAt returns a char pointer.
    EXPECT_EQ(parser.GetAt(0), characters);
    EXPECT_EQ(parser.GetAt(1), characters + 2);
    EXPECT_EQ(parser.GetAt(2), characters + 6);
    EXPECT_EQ(parser.m_argv[3], nullptr);
}

TEST(StringParserSplit, ReuseReplacesAndClearEmpties)
{
    CStringParser parser;
    EXPECT_EQ(parser.m_buffer, nullptr);
    EXPECT_EQ(parser.m_argv, nullptr);
    EXPECT_EQ(parser.m_argc, 0);
    ASSERT_EQ(parser.Split("a,b,c", CommaDelimitedOptions), 3);
    ASSERT_EQ(parser.Split("x", CommaDelimitedOptions), 1);
    EXPECT_STREQ(parser.GetAt(0), "x");

    // An empty line still leaves a block holding the closing null entry.
    EXPECT_EQ(parser.Split("", CommaDelimitedOptions), 0);
    ASSERT_NE(parser.m_buffer, nullptr);
    EXPECT_EQ(parser.m_argv[0], nullptr);

    // A null line differs from an empty one here: the earlier block goes and no new one takes its
    // place.
    EXPECT_EQ(parser.Split(nullptr, CommaDelimitedOptions), 0);
    EXPECT_EQ(parser.m_buffer, nullptr);
    EXPECT_EQ(parser.m_argv, nullptr);

    parser.Split("a,b", CommaDelimitedOptions);
    parser.Clear();
    EXPECT_EQ(parser.m_buffer, nullptr);
    EXPECT_EQ(parser.m_argv, nullptr);
    EXPECT_EQ(parser.m_argc, 0);
    // Clearing a parser that is already empty must be harmless.
    parser.Clear();
    EXPECT_EQ(parser.m_argc, 0);
}

TEST(StringParserSplit, BytesAboveSevenBitAreOrdinaryData)
{
    EXPECT_EQ(Fields("\xe9t\xe9,\xff", CommaDelimitedOptions),
              (std::vector<std::string>{ "\xe9t\xe9", "\xff" }));
    // The delimiter 0xa0 is negative where char is signed, so it must be matched as a byte. The
    // literal is in two parts because the b would otherwise be read as another hex digit.
    EXPECT_EQ(Fields("a\xa0\xa0" "b", CParseOptions(0xa0, '"', 0, 1, 1, 0)),
              (std::vector<std::string>{ "a", "b" }));
}

TEST(StringParserDump, PrintsCountAndEveryField)
{
    CStringParser parser;
    parser.Split("a,,\"b c\"", CommaDelimitedOptions);
    ConsoleCapture console;
    console.Start();
    parser.Dump();
    EXPECT_EQ(console.Stop(), "Count of args = 3\nArg[0] = <a>\nArg[1] = <>\nArg[2] = <b c>\n");
}

// The preconditions are assertions, compiled out where NDEBUG is set.
TEST(StringParserDeathTest, PreconditionsAreAsserted)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out in this build";
#else
    CStringParser parser;
    // A new parser has no fields, so even index 0 is out of range.
    EXPECT_DEATH(parser.GetAt(0), "");
    parser.Split("a,b", CommaDelimitedOptions);
    EXPECT_DEATH(parser.GetAt(2), "");
    EXPECT_DEATH(parser.GetAt(-1), "");
    char* argv[2];
    char args[4];
    int p, b;
    // The two areas go together: Parse takes both or neither.
    EXPECT_DEATH(CStringParser::Parse("a", CommaDelimitedOptions, p, b, argv, nullptr), "");
    EXPECT_DEATH(CStringParser::Parse("a", CommaDelimitedOptions, p, b, nullptr, args), "");
#endif
}

}
