// The main configuration file: keywords and their settings, the driver
// location and optimized driver blocks, and the default driver location.
#include "support/harness.h"

#include "config/settings.h"
#include "platform/test_platform.h"

#include <climits>
#include <cstring>

namespace {

// Parses a text with every message box dismissed by itself; the console
// it wrote is in `out`.
class ParseConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestResetPlatform();
        TestSetAutoDismiss(1);
    }

    // Returns -1 when ParseConfig came back by itself, 0 when a fatal configuration error stopped
    // it, and TestScriptEndedStatus when a message box found no press left. Each call replaces
    // `out`, so a test that parses twice sees only the last console text.
    int Parse(const std::string& text)
    {
        console.Start();
        int status = CatchExit([&] { ParseConfig(text.c_str()); });
        out = console.Stop();
        return status;
    }

    ConsoleCapture console;
    std::string out;
};

// Joins name and path so that one comparison checks both. The index is not checked here, so tests
// assert the count first or add the entries themselves.
std::string Location(int i)
{
    const DriverLocation& location = ConfigSettings.DriverLocations[i];
    return std::string(location.name) + "=" + location.path;
}

std::string Optimized(int i)
{
    const OptimizedDriver& driver = ConfigSettings.OptimizedDrivers[i];
    return std::string(driver.game) + "=" + driver.path;
}

TEST_F(ParseConfigTest, SmallFileAsTheUserWritesIt)
{
    ASSERT_EQ(Parse("RUN-ON-EXIT \"./menu.gpe\"\n"
                    "Repeat-Delay = 400\n"
                    "Repeat-Rate = 60\n"
                    "Update-Image-Freq = 300\n"
                    "Filter-Missing-Games YES\n"
                    "DEFAULT-FILTER-GROUP \"Arcade\"\n"
                    "DEFAULT-FILTER \"Everything\"\n"
                    "Default-Driver-Location fast\n"
                    "Driver-Locations {\n"
                    "    standard \"./romrunner.gpe\"\n"
                    "    fast     \"./romrunner-fast.gpe\"\n"
                    "}\n"
                    "Game-Optimized-Drivers {\n"
                    "    somegame \"./romrunner-fast.gpe\"\n"
                    "}\n"
                    "Filter-Group \"Arcade\" enabled {\n"
                    "    \"Everything\" ALL REGEXP \".*\"\n"
                    "    \"Favorites\"  FAVORITE EQUALS TRUE\n"
                    "}\n"),
              -1);
    // Each keyword is echoed in the file's own spelling, so the upper-case ones stay upper-case.
    // The group line and the blank line after it come from reading the filter group.
    EXPECT_EQ(out, "Config : RUN-ON-EXIT\n"
                   "Config : Repeat-Delay\n"
                   "Config : Repeat-Rate\n"
                   "Config : Update-Image-Freq\n"
                   "Config : Filter-Missing-Games\n"
                   "Config : DEFAULT-FILTER-GROUP\n"
                   "Config : DEFAULT-FILTER\n"
                   "Config : Default-Driver-Location\n"
                   "Config : Driver-Locations\n"
                   "Config : Game-Optimized-Drivers\n"
                   "Config : Filter-Group\n"
                   "Group Arcade groups 2\n"
                   "\n");
    EXPECT_STREQ(ConfigSettings.RunOnExitCommand, "./menu.gpe");
    EXPECT_EQ(ConfigSettings.RepeatDelay, 400);
    EXPECT_EQ(ConfigSettings.RepeatRate, 60);
    EXPECT_EQ(ConfigSettings.UpdateImageFreq, 300);
    EXPECT_EQ(ConfigSettings.FilterMissingGames, 1);
    EXPECT_STREQ(ConfigSettings.DefaultFilterGroup, "Arcade");
    EXPECT_STREQ(ConfigSettings.DefaultFilter, "Everything");
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 2);
    EXPECT_EQ(Location(0), "standard=./romrunner.gpe");
    EXPECT_EQ(Location(1), "fast=./romrunner-fast.gpe");
    // "fast" is the second entry, so index 1, even though its keyword stands before the block that
    // defines it.
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 1);
    ASSERT_EQ(ConfigSettings.OptimizedDriverCount, 1);
    EXPECT_EQ(Optimized(0), "somegame=./romrunner-fast.gpe");
    ASSERT_EQ(ConfigSettings.GroupCount, 1);
    EXPECT_STREQ(ConfigSettings.Groups[0].name, "Arcade");
    EXPECT_EQ(ConfigSettings.Groups[0].count, 2);
    // Settings the text does not mention keep the zero they had.
    EXPECT_EQ(ConfigSettings.AutoYearFilter, 0);
    EXPECT_EQ(ConfigSettings.OptimalDriverDisabled, 0);
}

// The pointer to member lets one test body check a different setting for each case.
struct NumberSetting {
    const char* text;
    int ConfigSettingsRecord::*field;
    int value;
};

class NumberSettings : public ParseConfigTest, public ::testing::WithParamInterface<NumberSetting> {};

TEST_P(NumberSettings, TakeTheirValueWhateverTheKeywordCase)
{
    const NumberSetting& c = GetParam();
    ASSERT_EQ(Parse(c.text), -1);
    EXPECT_EQ(ConfigSettings.*c.field, c.value) << c.text;
    // The keyword ends at the first blank or equals sign, so "REPEAT-RATE=-60" must be echoed as
    // "REPEAT-RATE", with its case unchanged.
    std::string keyword(c.text, strcspn(c.text, " ="));
    EXPECT_EQ(out, "Config : " + keyword + "\n");
}

// Numbers are read as far as their digits go: "abc" gives 0, "12abc" gives 12, and a value too
// large for an int stops at INT_MAX. The yes/no settings take yes, true or 1 in different cases.
// The first text has no newline, so a value may be the last thing in the file.
INSTANTIATE_TEST_SUITE_P(Config, NumberSettings, ::testing::Values(
    NumberSetting{"repeat-delay 300", &ConfigSettingsRecord::RepeatDelay, 300},
    NumberSetting{"Repeat-Delay = abc\n", &ConfigSettingsRecord::RepeatDelay, 0},
    NumberSetting{"REPEAT-RATE=-60\n", &ConfigSettingsRecord::RepeatRate, -60},
    NumberSetting{"Update-Image-Freq 12abc\n", &ConfigSettingsRecord::UpdateImageFreq, 12},
    NumberSetting{"Update-Image-Freq 5000000000\n", &ConfigSettingsRecord::UpdateImageFreq, INT_MAX},
    NumberSetting{"Auto-Year-Filter yes\n", &ConfigSettingsRecord::AutoYearFilter, 1},
    NumberSetting{"auto-cloneof-filter TRUE\n", &ConfigSettingsRecord::AutoCloneOfFilter, 1},
    NumberSetting{"Auto-Genre-Filter = 1\n", &ConfigSettingsRecord::AutoGenreFilter, 1},
    NumberSetting{"Auto-Category-Filter Yes\n", &ConfigSettingsRecord::AutoCategoryFilter, 1},
    NumberSetting{"Auto-Manufacturer-Filter true\n", &ConfigSettingsRecord::AutoManufacturerFilter, 1},
    NumberSetting{"Filter-Missing-Games 1\n", &ConfigSettingsRecord::FilterMissingGames, 1}),
    [](const ::testing::TestParamInfo<NumberSetting>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ParseConfigTest, NonBooleanSettingAsksAndGivesZero)
{
    // Starting from 1 shows that the bad value writes a 0 and does not merely leave the setting
    // alone.
    ConfigSettings.FilterMissingGames = 1;
    ASSERT_EQ(Parse("Filter-Missing-Games maybe\nRepeat-Rate 7\n"), -1);
    EXPECT_EQ(out, "Config : Filter-Missing-Games\n"
                   "Pause: maybe not a boolean value\n"
                   "Config : Repeat-Rate\n");
    EXPECT_EQ(ConfigSettings.FilterMissingGames, 0);
    EXPECT_EQ(ConfigSettings.RepeatRate, 7);
}

TEST_F(ParseConfigTest, TextSettingsAreCutAtTheirFieldAndTheTailIsNotAKeyword)
{
    std::string longName(40, 'g');
    std::string longCommand = "\"" + std::string(300, 'c') + "\"";
    // The values lose their ends: 40 characters become 24, 300 become 255 and 30 become 24.
    // Keywords follow on the same line to show that the cut-off part was consumed with its value.
    // Left in the text, the other 16 g's would be read as a keyword and bring up an "Unknown
    // ident" box.
    ASSERT_EQ(Parse("DEFAULT-FILTER-GROUP " + longName + " Repeat-Rate 5\n"
                    "RUN-ON-EXIT " + longCommand + "\n"
                    "DEFAULT-FILTER \"" + std::string(30, 'f') + "\" Repeat-Delay 6\n"),
              -1);
    EXPECT_EQ(std::string(ConfigSettings.DefaultFilterGroup), std::string(24, 'g'));
    EXPECT_EQ(std::string(ConfigSettings.RunOnExitCommand), std::string(255, 'c'));
    EXPECT_EQ(std::string(ConfigSettings.DefaultFilter), std::string(24, 'f'));
    EXPECT_EQ(ConfigSettings.RepeatRate, 5);
    EXPECT_EQ(ConfigSettings.RepeatDelay, 6);
    EXPECT_EQ(out.find("Pause"), std::string::npos) << out;
}

TEST_F(ParseConfigTest, ASettingGivenTwiceTakesTheLastValueWhole)
{
    // The second value is shorter than the first, so any leftover of "A long one" behind the "b"
    // would show. Two settings may also share a line.
    ASSERT_EQ(Parse("DEFAULT-FILTER \"A long one\"\nDEFAULT-FILTER b\nRepeat-Rate 1 Repeat-Rate 2\n"), -1);
    EXPECT_STREQ(ConfigSettings.DefaultFilter, "b");
    EXPECT_EQ(ConfigSettings.RepeatRate, 2);
}

TEST_F(ParseConfigTest, UnknownIdentIsReportedWithItsPositionAndParsingGoesOn)
{
    ASSERT_EQ(Parse("Foo bar Repeat-Rate 3\n"), -1);
    // The position is the offset just after the word, out of the text's 22 characters: 3 after
    // "Foo", 7 after "bar". Only the unknown word itself is skipped, so what was meant as its
    // value is tried as a keyword next.
    EXPECT_EQ(out, "Config : Foo\n"
                   "Pause: Pos [3/22] Unknown ident Foo\n"
                   "Config : bar\n"
                   "Pause: Pos [7/22] Unknown ident bar\n"
                   "Config : Repeat-Rate\n");
    EXPECT_EQ(ConfigSettings.RepeatRate, 3);
}

TEST_F(ParseConfigTest, ParsingEndsSilentlyWhereNoKeywordCanStart)
{
    // In the first case "Foo" is skipped as unknown, and the equals sign after it cannot start a
    // keyword, so the rest of the file is dropped without a message. The lone brace does the same
    // at the very start.
    struct {
        const char* text;
        const char* console;
    } cases[] = {
        {"Foo = 1\nRepeat-Rate 3\n", "Config : Foo\nPause: Pos [3/22] Unknown ident Foo\n"},
        {"} Repeat-Rate 3\n", ""},
        {"", ""},
        {"# only\n   # comments\n", ""},
        // A keyword that ends the text is not acted on.
        {"Repeat-Delay 9\nRepeat-Rate", "Config : Repeat-Delay\n"},
    };
    // The cases share one fixture with no reset between them. The check still holds because no
    // case gets as far as setting Repeat-Rate.
    for (auto& c : cases) {
        ASSERT_EQ(Parse(c.text), -1) << c.text;
        EXPECT_EQ(out, c.console) << c.text;
        EXPECT_EQ(ConfigSettings.RepeatRate, 0) << c.text;
    }
}

TEST_F(ParseConfigTest, MessageBoxesWaitForAPress)
{
    TestSetAutoDismiss(0);
    // One press is scripted and the first box uses it up. The second box waits with nothing left
    // to come, which ends the run with TestScriptEndedStatus instead of -1.
    PressLater(10);
    EXPECT_EQ(Parse("Foo \n"), -1);
    EXPECT_EQ(Parse("Bar \n"), TestScriptEndedStatus);
    EXPECT_EQ(out, "Config : Bar\nPause: Pos [3/5] Unknown ident Bar\n");
}

TEST_F(ParseConfigTest, EntriesTakeBlanksOrEqualsBetweenNameAndPath)
{
    // A line end counts as a blank, so "d" finds its path on the next line, and two entries can
    // share a line. A path needs no quotes if it is a plain word, and a comment may follow an
    // entry inside a block.
    ASSERT_EQ(Parse("Driver-Locations {\n"
                    "  a \"./a.gpe\"\n"
                    "  b = \"./b.gpe\"\n"
                    "  c=\"./c.gpe\" d\n"
                    "  \"./d.gpe\"\n"
                    "  E plain\n"
                    "}\n"
                    "Game-Optimized-Drivers{ pacman = \"./fast.gpe\" # fast one\n}\n"),
              -1);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 5);
    EXPECT_EQ(Location(0), "a=./a.gpe");
    EXPECT_EQ(Location(1), "b=./b.gpe");
    EXPECT_EQ(Location(2), "c=./c.gpe");
    EXPECT_EQ(Location(3), "d=./d.gpe");
    EXPECT_EQ(Location(4), "E=plain");
    ASSERT_EQ(ConfigSettings.OptimizedDriverCount, 1);
    EXPECT_EQ(Optimized(0), "pacman=./fast.gpe");
    // Without a Default-Driver-Location the index stays at the first entry.
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 0);
}

TEST_F(ParseConfigTest, PathFollowedDirectlyByBraceDoesNotCloseTheBlock)
{
    // The brace touching the closing quote is swallowed with the path, so the block runs on
    // through "b" to the brace on its own line. Had the first brace closed the block, "b" would be
    // an unknown keyword, its path would end the parsing, and Repeat-Rate would stay 0.
    ASSERT_EQ(Parse("Driver-Locations {\n a \"./a\"}\n b \"./b\"\n}\nRepeat-Rate 2\n"), -1);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 2);
    EXPECT_EQ(Location(1), "b=./b");
    EXPECT_EQ(ConfigSettings.RepeatRate, 2);
}

TEST_F(ParseConfigTest, CharacterThatCannotStartATokenIsConsumedAsAnEmptyEntry)
{
    ASSERT_EQ(Parse("Game-Optimized-Drivers {\n .\n}\nRepeat-Rate 4\n"), -1);
    ASSERT_EQ(ConfigSettings.OptimizedDriverCount, 1);
    // The dot yields neither a name nor a path, yet the entry is still added. Consuming it is what
    // lets the reader move on to the closing brace.
    EXPECT_EQ(Optimized(0), "=");
    EXPECT_EQ(ConfigSettings.RepeatRate, 4);
}

TEST_F(ParseConfigTest, LongEntryNamesAndPathsAreCutAndTheirTailsConsumed)
{
    // The name is cut from 40 to 30 characters and the path from 100 to 80. The entry after them
    // shows that the remaining 10 and 20 characters were not taken for entries of their own.
    std::string name(40, 'n'), path(100, 'p');
    ASSERT_EQ(Parse("Driver-Locations {\n " + name + " \"" + path + "\"\n next \"./n\"\n}\n"), -1);
    ASSERT_EQ(ConfigSettings.DriverLocationCount, 2);
    EXPECT_EQ(Location(0), std::string(30, 'n') + "=" + std::string(80, 'p'));
    EXPECT_EQ(Location(1), "next=./n");
}

// `console` is the complete output, so an extra or missing message fails the case.
struct FatalCase {
    const char* text;
    const char* console;
};

class ConfigFatal : public ParseConfigTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(ConfigFatal, StopsWithStatusZeroAfterItsMessages)
{
    EXPECT_EQ(Parse(GetParam().text), 0);
    EXPECT_EQ(out, GetParam().console);
}

// The opening brace must follow the block keyword directly; the equals sign other settings allow
// is refused. That error shows two boxes, the first with the unread text padded to 20 characters:
// 13 plus 7 blanks, then 12 plus 8. A brace touching the last path does not close the block, so
// the text runs out. A string does not end at a line end, and an opening parenthesis starts one
// just as a quote does.
INSTANTIATE_TEST_SUITE_P(Config, ConfigFatal, ::testing::Values(
    FatalCase{"Driver-Locations = {\n a \"b\"\n}\n",
              "Config : Driver-Locations\n"
              "Pause: Current : |= {\n a \"b\"\n}\n       |\n"
              "Pause: Error reading driver locations, excepted {\n"},
    FatalCase{"Game-Optimized-Drivers pacman \"./a\"",
              "Config : Game-Optimized-Drivers\n"
              "Pause: Current : |pacman \"./a\"        |\n"
              "Pause: Error reading game optimized drivers, excepted {\n"},
    FatalCase{"Driver-Locations {\n a \"./a\"\n",
              "Config : Driver-Locations\nPause: Unexpected end of file, expecting }\n"},
    FatalCase{"Game-Optimized-Drivers {\n a \"./a\"}",
              "Config : Game-Optimized-Drivers\nPause: Unexpected end of file, expecting }\n"},
    FatalCase{"Driver-Locations {\n a \"./a\n}\n",
              "Config : Driver-Locations\nPause: Unterminated string\n"},
    FatalCase{"RUN-ON-EXIT (./menu.gpe\n",
              "Config : RUN-ON-EXIT\nPause: Unterminated string\n"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ParseConfigTest, FatalStopWaitsForItsPressToo)
{
    // With automatic dismissal off, status 0 shows that the box took the scripted press before the
    // stop. Without a press the status would be TestScriptEndedStatus.
    TestSetAutoDismiss(0);
    PressLater(10);
    EXPECT_EQ(Parse("Driver-Locations {"), 0);
    EXPECT_EQ(out, "Config : Driver-Locations\nPause: Unexpected end of file, expecting }\n");
}

// `box` is the console from the first message box to its end, or empty when no box may appear.
struct DefaultLocationCase {
    const char* name;
    std::string text;
    int current;
    const char* box;
};

class DefaultDriverLocation : public ParseConfigTest, public ::testing::WithParamInterface<DefaultLocationCase> {};

// "standard" has index 0 and "fast" index 1, and the expected numbers below rely on that order.
// The text ends with a line end so that a keyword can be put after it.
const std::string TwoLocations = "Driver-Locations {\n standard \"./s.gpe\"\n fast \"./f.gpe\"\n}\n";

TEST_P(DefaultDriverLocation, IsAppliedAfterTheWholeFile)
{
    const DefaultLocationCase& c = GetParam();
    // No case has more than two locations, so 7 can never be the result of a lookup. Finding it
    // afterwards means the index was not touched.
    ConfigSettings.CurrentDriverLocation = 7;
    ASSERT_EQ(Parse(c.text), -1);
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, c.current);
    size_t box = out.find("Pause: ");
    EXPECT_EQ(box == std::string::npos ? "" : out.substr(box), c.box);
}

// A default given twice is looked up once, with the last name, so "fast" followed by "standard"
// gives 0. A name that is not found leaves the index alone and is reported, cut to 80 characters
// if longer. Parsing alone adds no built-in location, which is why "standard" without a block
// fails too.
INSTANTIATE_TEST_SUITE_P(Config, DefaultDriverLocation, ::testing::Values(
    DefaultLocationCase{"BeforeTheBlock", "Default-Driver-Location fast\n" + TwoLocations, 1, ""},
    DefaultLocationCase{"AfterTheBlockAnyCase", TwoLocations + "Default-Driver-Location = FAST\n", 1, ""},
    DefaultLocationCase{"LastOneCounts",
                        "Default-Driver-Location fast\n" + TwoLocations + "Default-Driver-Location standard\n", 0, ""},
    DefaultLocationCase{"UnknownKeepsTheCurrentOne", TwoLocations + "Default-Driver-Location slow\n", 7,
                        "Pause: Unable to set driver location slow\n"},
    DefaultLocationCase{"StandardWithoutABlock", "Default-Driver-Location standard\n", 7,
                        "Pause: Unable to set driver location standard\n"},
    DefaultLocationCase{"LongNameIsCutAt80", "Default-Driver-Location " + std::string(90, 'x') + "\n", 7,
                        "Pause: Unable to set driver location xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
    DefaultLocationCase{"NoneLeavesTheCurrentOne", TwoLocations, 7, ""}),
    [](const ::testing::TestParamInfo<DefaultLocationCase>& info) { return std::string(info.param.name); });

TEST(DriverLocationArrays, GrowByTenAndKeepEveryEntryWhole)
{
    // The loop number also serves as the array index, so the array has to be empty at the start.
    for (int i = 0; i < 25; i++) {
        DriverLocation location;
        memset(&location, 0, sizeof location);
        snprintf(location.name, sizeof location.name, "n%d", i);
        // Bytes after the NUL are copied too.
        location.name[29] = (char)('A' + i);
        snprintf(location.path, sizeof location.path, "./p%d", i);
        AddDriverLocation(location);
        // Room is added only when an entry no longer fits: capacity is 10 up to i = 9, 20 from i =
        // 10 and 30 from i = 20.
        ASSERT_EQ(ConfigSettings.DriverLocationCapacity, (i / 10 + 1) * 10);
        ASSERT_EQ(memcmp(&ConfigSettings.DriverLocations[i], &location, sizeof location), 0);
    }
    // Checked again after the last growth, so that entries damaged when the array was enlarged
    // later are noticed.
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(Location(i), "n" + std::to_string(i) + "=./p" + std::to_string(i));
        EXPECT_EQ(ConfigSettings.DriverLocations[i].name[29], 'A' + i);
    }
    // Eleven entries are one more than the first ten places hold, which takes the capacity to 20.
    // The paths stay empty, hence "g10=" with nothing behind it.
    for (int i = 0; i < 11; i++) {
        OptimizedDriver driver;
        memset(&driver, 0, sizeof driver);
        snprintf(driver.game, sizeof driver.game, "g%d", i);
        AddOptimizedDriver(driver);
    }
    EXPECT_EQ(ConfigSettings.OptimizedDriverCount, 11);
    EXPECT_EQ(ConfigSettings.OptimizedDriverCapacity, 20);
    EXPECT_EQ(Optimized(10), "g10=");
}

TEST(SetDriverLocation, TakesTheFirstEqualNameIgnoringCase)
{
    TestResetPlatform();
    DriverLocation location;
    memset(&location, 0, sizeof location);
    // "two" equals both the second and the third name when case is ignored, and the lower index
    // must win. "one" comes first so that the expected index differs from 0.
    const char* names[] = {"one", "Two", "TWO"};
    for (const char* name : names) {
        snprintf(location.name, sizeof location.name, "%s", name);
        AddDriverLocation(location);
    }
    SetDriverLocation("two");
    EXPECT_EQ(ConfigSettings.CurrentDriverLocation, 1);
}

}
