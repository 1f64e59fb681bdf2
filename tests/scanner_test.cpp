// The configuration text scanner: blanks and comments, the three kinds of
// token, values, booleans, integers, lines and upper-casing.
#include "support/harness.h"

#include "config/casemap.h"
#include "config/scanner.h"
#include "platform/test_platform.h"

#include <climits>
#include <cstring>

namespace {

// Checks how configuration text is cut into tokens, values and lines, mostly with tables of short
// texts and the results expected from them. The readers take the text and a position by reference
// and move that position past what they consume, so repeated calls walk through one text; many
// cases therefore check the final position too. Cases that raise a message box queue a button
// press beforehand and capture the console, because the box waits for a button. The last tests
// cover upper-casing in place.
template <class Case>
std::string CaseNumber(const ::testing::TestParamInfo<Case>& info)
{
    return "Case" + std::to_string(info.index);
}

// Reads tokens one after the other, as the parsers do with a shared position.
std::vector<std::string> Tokens(const std::string& text, int count, int& position, int size = 256)
{
    std::vector<std::string> tokens;
    // Eight spare bytes follow the size given to the scanner, so a terminator written one place
    // too far overwrites a 'Z' and is noticed.
    std::vector<char> buffer(size + 8, 'Z');
    for (int i = 0; i < count; i++) {
        ReadToken(text.c_str(), position, buffer.data(), size);
        tokens.push_back(buffer.data());
        // Nothing is written past the caller's buffer.
        EXPECT_EQ(buffer[size], 'Z') << text;
    }
    return tokens;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
    // Offset just after the last token, not after the blanks that follow it: "two words" in quotes
    // takes bytes 0 to 10, so reading stops at 11.
    int endPosition;
};

class ReadTokenCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ReadTokenCases, YieldTheTokensInTurn)
{
    const TokenCase& c = GetParam();
    int position = 0;
    // The number of expected tokens sets the number of reads. A trailing empty token checks that a
    // read which finds nothing gives an empty string and does not move on: "=value" read twice
    // stays at 0.
    EXPECT_EQ(Tokens(c.text, (int)c.tokens.size(), position), c.tokens);
    EXPECT_EQ(position, c.endPosition);
}

// In the case of a quote then a parenthesis, the first token ends after the ')' at offset 5. The
// quote left at offset 6 then opens a second token, " z", which runs to the end at 9. The literals
// with high bytes are split in two because a hex escape would otherwise swallow the letters after
// it.
INSTANTIATE_TEST_SUITE_P(Scanner, ReadTokenCases, ::testing::Values(
    TokenCase{"EmptyText", "", {"", ""}, 0},
    TokenCase{"CommentLineBeforeWord", "  # note\nword", {"word"}, 13},
    TokenCase{"CommaIsATokenOfItsOwn", "a,b", {"a", ",", "b"}, 3},
    TokenCase{"BlanksAroundComma", "a , b", {"a", ",", "b"}, 5},
    TokenCase{"QuotedTextKeepsBlanks", "\"two words\" x", {"two words"}, 11},
    TokenCase{"EmptyQuotedText", "\"\"x", {"", "x"}, 3},
    TokenCase{"ParenthesesKeepBlanksCommasAndQuotes", "(a, \"b\" c) d", {"a, \"b\" c", "d"}, 12},
    TokenCase{"ParenthesesDoNotNest", "(a(b)c)", {"a(b", "c", ""}, 6},
    TokenCase{"QuoteThenParenthesisReadsToTheParenthesis", "\"(x y)\" z", {"x y", " z"}, 9},
    TokenCase{"HashInsideQuotesIsText", "\"a#b\"", {"a#b"}, 5},
    TokenCase{"HashAfterBareWordStartsComment", "abc#def\nghi", {"abc", "ghi"}, 11},
    TokenCase{"EqualsCannotStartAToken", "=value", {"", ""}, 0},
    TokenCase{"FullStopEndsAWord", "foo.bar", {"foo", ""}, 3},
    TokenCase{"VerticalTabIsNotBlank", "\vword", {""}, 0},
    TokenCase{"BackspaceIsBlank", "\bword", {"word"}, 5},
    TokenCase{"FormFeedTabAndCarriageReturnAreBlank", "\f\t\r x", {"x"}, 5},
    TokenCase{"WordCharacters", "Az-_09+", {"Az-_09"}, 6},
    TokenCase{"HighByteIsNotAWordCharacter", "ab\xe9" "cd", {"ab", ""}, 2},
    TokenCase{"HighByteCannotStartAToken", "\x80" "abc", {""}, 0},
    TokenCase{"ByteFFIsNotBlankNorWord", "\xff", {""}, 0},
    TokenCase{"QuotedTextMayRunToTheEnd", "\"open to the end", {"open to the end", ""}, 16},
    TokenCase{"ParenthesisedTextMayRunToTheEnd", "(open", {"open"}, 5},
    TokenCase{"QuoteAtTheEnd", "\"", {""}, 1}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

struct LongTokenCase {
    const char* name;
    std::string text;
    // Includes the terminator, so a size of 4 keeps three characters and a size of 1 keeps none.
    int size;
    std::vector<std::string> tokens;
};

class LongTokens : public ::testing::TestWithParam<LongTokenCase> {};

// A token that does not fit keeps what fits; its tail is consumed, never
// read as the next token.
TEST_P(LongTokens, AreCutAndTheirTailConsumed)
{
    const LongTokenCase& c = GetParam();
    int position = 0;
    // The second token shows where the first one really ended: "abcdefg hij" with size 4 must give
    // "abc" and "hij", not "abc" and "defg".
    EXPECT_EQ(Tokens(c.text, (int)c.tokens.size(), position, c.size), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Scanner, LongTokens, ::testing::Values(
    LongTokenCase{"BareWordThatFits", "abc def", 4, {"abc", "def"}},
    LongTokenCase{"BareWord", "abcdefg hij", 4, {"abc", "hij"}},
    LongTokenCase{"Quoted", "\"abc defg\" hij", 4, {"abc", "hij"}},
    LongTokenCase{"Parenthesised", "(ab, cd) hij", 4, {"ab,", "hij"}},
    LongTokenCase{"SizeOne", "abc ,", 1, {"", ""}},
    LongTokenCase{"TwoHundredFiftySixInA256Buffer", std::string(256, 'k') + " x", 256,
                  {std::string(255, 'k'), "x"}}),
    [](const ::testing::TestParamInfo<LongTokenCase>& info) { return std::string(info.param.name); });

class ScannerFatal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { TestResetPlatform(); }
};

TEST_P(ScannerFatal, LineEndInsideQuotesOrParenthesesIsUnterminated)
{
    std::string text = GetParam();
    ConsoleCapture console;
    // Without this press the error box would never close, and the status would be that of the
    // script running out instead of 0.
    PressLater(10);
    console.Start();
    int position = 0;
    char token[256];
    int status = CatchExit([&] { ReadToken(text.c_str(), position, token, sizeof token); });
    EXPECT_EQ(console.Stop(), "Pause: Unterminated string\n");
    EXPECT_EQ(status, 0);
}

// Test names may hold only letters, digits and underscores, so these texts are named by their
// index.
INSTANTIATE_TEST_SUITE_P(Scanner, ScannerFatal,
    ::testing::Values("\"abc\ndef\"", "\"abc\rdef\"", "(abc\ndef)", "\"(abc\r)\""), CaseNumber<std::string>);

TEST(ScannerSkip, SkipToLineEndStopsOnEitherLineEndOrTheEnd)
{
    struct {
        const char* text;
        int stop;
    } cases[] = {{"ab\ncd", 2}, {"ab\rcd", 2}, {"abc", 3}, {"\n", 0}, {"", 0}};
    for (auto& c : cases) {
        int position = 0;
        SkipToLineEnd(c.text, position);
        // The position rests on the line end itself, not after it: "ab\ncd" stops at 2.
        EXPECT_EQ(position, c.stop) << c.text;
    }
}

TEST(ScannerSkip, SkipBlanksStopsOnTheFirstCharacterOutsideBlanksAndComments)
{
    struct {
        const char* text;
        int stop;
    } cases[] = {{" \t# one\n#two\r\n x", 15}, {"   ", 3}, {"# to the end", 12}, {"\v", 0}, {"x", 0}};
    for (auto& c : cases) {
        int position = 0;
        SkipBlanks(c.text, position);
        // Line ends count as blanks, so one call passes several comment lines: the first text has
        // two comments and stops on the 'x' at 15.
        EXPECT_EQ(position, c.stop) << c.text;
    }
}

TEST(ScannerValue, AnOptionalEqualsMayStandBeforeTheToken)
{
    struct {
        const char* text;
        const char* value;
        int end;
    } cases[] = {{"=value", "value", 6},  {" = value", "value", 8}, {"  value", "value", 7},
                 {"=\n\"a b\"", "a b", 7}, {"==v", "", 1},           {"", "", 0}};
    for (auto& c : cases) {
        int position = 0;
        char value[16];
        // Just one equals sign is taken. In "==v" the second cannot start a token, so the value is
        // empty and the position stays at 1. A line end may stand between the sign and the value.
        EXPECT_STREQ(ReadValue(c.text, position, value, sizeof value), c.value) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

struct BoolCase {
    const char* text;
    // A text that is no boolean also gives 0; only the console message tells it from a real "no".
    int result;
    const char* console;
};

class ReadBoolCases : public ::testing::TestWithParam<BoolCase> {
protected:
    void SetUp() override { TestResetPlatform(); }
};

TEST_P(ReadBoolCases, GiveOneZeroOrAskTheUser)
{
    const BoolCase& c = GetParam();
    ConsoleCapture console;
    PressLater(10);
    console.Start();
    int position = 0;
    // Neither valid answer, so a call that never returned a result cannot pass as 0.
    int result = -1;
    // A bad boolean shows its box and then carries on with 0, unlike an unterminated string, which
    // ends the program.
    EXPECT_EQ(CatchExit([&] { result = ReadBool(c.text, position); }), -1);
    EXPECT_EQ(console.Stop(), c.console);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Scanner, ReadBoolCases, ::testing::Values(
    BoolCase{"yes", 1, ""}, BoolCase{"= True", 1, ""}, BoolCase{"1", 1, ""},
    BoolCase{"no", 0, ""}, BoolCase{"FALSE", 0, ""}, BoolCase{"0", 0, ""},
    BoolCase{"2", 0, "Pause: 2 not a boolean value\n"},
    BoolCase{"\"%d yes\"", 0, "Pause: %d yes not a boolean value\n"},
    BoolCase{"", 0, "Pause:  not a boolean value\n"}), CaseNumber<BoolCase>);

TEST(ScannerBool, ANonBooleanWaitsForAPress)
{
    // This test has no fixture to reset the platform, and a press left over from an earlier test
    // would dismiss the box.
    TestResetPlatform();
    int position = 0;
    ConsoleCapture console;
    console.Start();
    // Nobody presses: the box stays until the script runs dry.
    EXPECT_EQ(CatchExit([&] { ReadBool("maybe", position); }), TestScriptEndedStatus);
    console.Stop();
}

TEST(ScannerInt, ConvertsLikeStrtolAndSaturatesAt32Bits)
{
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {"= -7", -7},
        {"abc", 0},
        {"12abc", 12},
        {"0x10", 0},
        {"\" +5\"", 5},
        {"", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (auto& c : cases) {
        int position = 0;
        // Conversion is decimal, so "0x10" stops at the 'x' and gives 0. The "+5" needs quotes
        // because a plus sign is not a word character. Where long has 64 bits, strtol does not
        // limit 2147483648 itself, and a plain cast to int would typically turn it negative; the
        // result must be INT_MAX.
        EXPECT_EQ(ReadInt(c.text, position), c.value) << c.text;
    }
}

TEST(ScannerLine, SkipsEmptyAndCommentLinesAndKeepsTrailingBlanks)
{
    const char* text = "\n\n  # comment\n  line one #x  \r\nnext";
    int position = 0;
    char line[64];
    ASSERT_NE(ReadLine(text, position, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line one #x  ");
    // The line end is left unread; the next call skips it together with other blanks. A '#' after
    // the start of a line is plain text, as "#x" shows.
    EXPECT_EQ(text[position], '\r');
    ASSERT_EQ(ReadLine(text, position, line, sizeof line), line);
    EXPECT_STREQ(line, "next");
    // The end is reported by a null return alone. The buffer still holds the previous line, so a
    // caller has to test the result and not the buffer.
    EXPECT_EQ(ReadLine(text, position, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "next");
}

TEST(ScannerLine, EmptyTextGivesNoneAndLeavesTheBuffer)
{
    int position = 0;
    char line[8] = "keep";
    EXPECT_EQ(ReadLine("", position, line, sizeof line), nullptr);
    EXPECT_EQ(ReadLine("  \n# only a comment", position, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "keep");
}

TEST(ScannerLine, LongLineIsCutAtTheBufferAndConsumedWhole)
{
    std::string text = std::string(600, 'x') + "\nnext";
    int position = 0;
    std::vector<char> line(520, 'Z');
    ReadLine(text.c_str(), position, line.data(), 512);
    EXPECT_EQ(std::string(line.data()), std::string(511, 'x'));
    EXPECT_EQ(line[512], 'Z');
    // Of the 600 letters 511 are stored, yet the position moves past them all to the line feed, so
    // the remainder is not taken for another line.
    EXPECT_EQ(position, 600);
}

TEST(ScannerUpperCase, ChangesOnlyAsciiLetters)
{
    char text[] = "abc-XYZ_09 z{\xe0\xe9\xff";
    // Compares addresses: the text is changed in place and the same pointer comes back.
    EXPECT_EQ(UpperCase(text), text);
    EXPECT_STREQ(text, "ABC-XYZ_09 Z{\xe0\xe9\xff");
}

// The word-at-a-time case change over every byte value in every place of a
// word, at every alignment, for runs shorter and longer than a word; the
// bytes around the run stay as they are.
TEST(ScannerUpperCase, BytesChangeAWordAtATimeAsOneAtATime)
{
    std::string all;
    for (int c = 0; c < 256; c++)
        all += (char)c;
    for (size_t turn = 0; turn < 8; turn++) {
        // Each turn moves every value one place to the left, so over eight turns it stands in each
        // place of an eight-byte word: 'a', value 97, is at index 97, then 96, and so on down to
        // 90.
        std::string text = all.substr(turn) + all.substr(0, turn);
        // Sixteen successive starts cover every alignment within eight bytes, wherever the
        // string's storage begins.
        for (size_t start = 0; start < 16; start++) {
            for (size_t length : { (size_t)0, (size_t)1, (size_t)3, (size_t)7, (size_t)8, (size_t)9,
                                   (size_t)15, (size_t)16, (size_t)17, (size_t)33, all.size() - start }) {
                // Both copies start from the same text and are compared whole, so a change before
                // or after the run fails as well.
                std::string changed = text, expected = text;
                UpperCaseBytes(&changed[start], length);
                for (size_t i = start; i < start + length; i++)
                    if (expected[i] >= 'a' && expected[i] <= 'z')
                        expected[i] = (char)(expected[i] - 'a' + 'A');
                ASSERT_EQ(changed, expected) << "turn " << turn << " start " << start << " length " << length;
            }
        }
    }
}

}
