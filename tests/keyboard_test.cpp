// The quick-filter keyboard over a painted screen: panel, keys, highlight,
// text box and help lines on the pixels; typing, deleting, clearing, the
// highlight's index arithmetic, and the quick filter set on closing.
#include "screen_fixture.h"

#include "filter/engine.h"
#include "filter/quickfilter.h"
#include "ui/eventloop.h"
#include "ui/gamelist.h"
#include "ui/keyboard.h"

#include "filter_fixture.h"

#include <cstring>

namespace {

// Button numbers as the tests use them: 0, 2, 4 and 6 move up, left, down and right; 13 takes the
// highlighted key; 12 deletes, 14 clears and 15 closes.
class Keyboard : public ScreenTest {
protected:
    // The list has to end with something that closes the keyboard, button 15 or a 13 on the ok
    // key, because OpenQuickFilterKeyboard returns only then.
    void Open(const std::vector<int>& buttons) { Run(buttons, [] { OpenQuickFilterKeyboard(); }); }

    Uint32 Panel() { return ScreenColour(252, 230, 201); }
    // Text colours are worked out over the panel they are drawn on, while the panel, the outline
    // and the box use their plain colours. That is why 72, 118, 255 appears twice here, once as
    // ink and once as a line.
    Uint32 KeyColour() { return InkOver(Panel(), 95, 159, 159); }
    Uint32 HighlightInk() { return InkOver(Panel(), 72, 118, 255); }
    Uint32 Highlight() { return ScreenColour(72, 118, 255); }
    Uint32 BoxColour() { return ScreenColour(68, 102, 136); }
};

TEST_F(Keyboard, PanelKeysTextBoxAndHelpLines)
{
    // Gives the text box something to show without typing, so the highlight can be placed with a
    // single press.
    SetQuickFilter("XY", 0);
    // Right once: B highlighted; then closed at once.
    Open({6, 15});

    // The panel (30, 40, 260, 130) over the screen.
    EXPECT_EQ(ScreenPixel(30, 40), Panel());
    // The last pixel inside: 30 + 260 - 1 = 289 across and 40 + 130 - 1 = 169 down. One further,
    // 290 or 170, must still be background.
    EXPECT_EQ(ScreenPixel(289, 169), Panel());
    EXPECT_EQ(ScreenPixel(29, 100), background);
    EXPECT_EQ(ScreenPixel(290, 100), background);
    EXPECT_EQ(ScreenPixel(100, 39), background);
    EXPECT_EQ(ScreenPixel(100, 170), background);

    // Letters and digits at 44 + 14 x column, 55 + 15 x row.
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "A", 44, 55, KeyColour(), Panel()), 0);
    // Six keys to a row: F is key 5, in column 5 of row 0, at 44 + 70 = 114. M is key 12, at the
    // start of row 2. The digits follow the letters, so 0 is key 26, in column 2 of row 4, and 9
    // is key 35, in column 5 of row 5.
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "F", 114, 55, KeyColour(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "M", 44, 85, KeyColour(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "0", 72, 115, KeyColour(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "9", 114, 130, KeyColour(), Panel()), 0);
    // The word keys share row 6, at 55 + 90 = 145, but have their own x positions, since they are
    // wider than a column.
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "bk", 44, 145, KeyColour(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "clr", 64, 145, KeyColour(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "ok", 94, 145, KeyColour(), Panel()), 0);

    // B highlighted, its outline from (55, 54) to (65, 68).
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "B", 58, 55, HighlightInk(), Panel()), 0);
    // The outline starts 3 pixels left of the letter at 58 and 1 above it. Its right side is at 58
    // + 7 = 65, just behind a letter 7 pixels wide.
    for (int x : {55, 60, 65}) {
        EXPECT_EQ(ScreenPixel(x, 54), Highlight()) << x;
        EXPECT_EQ(ScreenPixel(x, 68), Highlight()) << x;
    }
    EXPECT_EQ(ScreenPixel(55, 61), Highlight());
    EXPECT_EQ(ScreenPixel(65, 61), Highlight());
    // One pixel beyond the outline on the left, on the right and below, to catch a frame that is
    // too large or too thick.
    EXPECT_EQ(ScreenPixel(54, 61), Panel());
    EXPECT_EQ(ScreenPixel(66, 61), Panel());
    EXPECT_EQ(ScreenPixel(60, 69), Panel());
    // A has none.
    EXPECT_EQ(ScreenPixel(41, 54), Panel());

    // The text box from (130, 55) to (280, 95), its title, text and underline.
    for (int x : {130, 200, 280}) {
        EXPECT_EQ(ScreenPixel(x, 55), BoxColour()) << x;
        EXPECT_EQ(ScreenPixel(x, 95), BoxColour()) << x;
    }
    EXPECT_EQ(ScreenPixel(130, 75), BoxColour());
    EXPECT_EQ(ScreenPixel(280, 75), BoxColour());
    EXPECT_EQ(ScreenPixel(281, 75), Panel());
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "Quick Filter:", 135, 60, HighlightInk(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "XY", 135, 77, HighlightInk(), Panel()), 0);
    EXPECT_EQ(ScreenPixel(134, 90), Panel());
    EXPECT_EQ(ScreenPixel(135, 90), BoxColour());
    EXPECT_EQ(ScreenPixel(270, 90), BoxColour());
    EXPECT_EQ(ScreenPixel(271, 90), Panel());

    Uint32 help = InkOver(Panel(), 235, 199, 158);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "A : Enter Character", 140, 106, help, Panel()), 0);
    // 11 rows apart in a 13-row face: each line's top two rows are shared
    // with the bottom of the line above, so only their ink is compared.
    const char* below[] = {"B : Delete", "Y : Clear", "X : Apply Filter"};
    // Characters are 7 pixels wide, so they can be checked one by one at 140 + 7 x i. The lines
    // start at rows 117, 128 and 139.
    for (int line = 0; line < 3; line++)
        for (int i = 0; below[line][i] != '\0'; i++)
            EXPECT_EQ(InkMissing(Face7x13Bold(), below[line][i], 140 + 7 * i, 117 + 11 * line, help), 0) << below[line];
}

// The width follows the label: clr has 3 characters of 7 pixels, so the outline runs from 64 - 3 =
// 61 to 64 + 21 = 85, and 86 is panel again. A single letter gets 10 pixels from side to side.
TEST_F(Keyboard, WordKeyHighlightIsAsWideAsItsLabel)
{
    // Down six times lands on bk, then right on clr.
    Open({4, 4, 4, 4, 4, 4, 6, 15});
    EXPECT_EQ(KeyboardSelection, KeyClear);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "clr", 64, 145, HighlightInk(), Panel()), 0);
    EXPECT_EQ(ScreenPixel(61, 144), Highlight());
    EXPECT_EQ(ScreenPixel(85, 158), Highlight());
    EXPECT_EQ(ScreenPixel(86, 150), Panel());
}

// Each 13 adds the highlighted letter and each 6 moves to the next one. The typed text stands
// between two asterisks in the description, and the quick filter becomes the current filter with
// its cursor on the first match.
TEST_F(Keyboard, TypingABCSetsTheQuickFilterOnClosing)
{
    Open({13, 6, 13, 6, 13, 15});
    EXPECT_STREQ(QuickFilterText, "ABC");
    ASSERT_TRUE(IsQuickFilterActive());
    EXPECT_STREQ(QuickFilter->description, "*ABC*");
    EXPECT_EQ(QuickFilter->cursor, 0);
    EXPECT_EQ(CurrentFilter(), QuickFilter);
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"abcrace", "cabbage"}));
    EXPECT_EQ(QuickFilter->matchCount, 2);
    // The last drawing, before C was applied, showed the text.
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "ABC", 135, 77, HighlightInk(), Panel()), 0);
}

// The press of 13 on ok has to close the keyboard by itself. There is no 15 at the end of the list
// that would do it instead.
TEST_F(Keyboard, OkKeyClosesLikeButton15)
{
    // A, then down six times to bk, right twice to ok.
    Open({13, 4, 4, 4, 4, 4, 4, 6, 6, 13});
    EXPECT_STREQ(QuickFilter->description, "*A*");
    EXPECT_EQ(VisibleGames(), (std::vector<std::string>{"alpha", "abcrace", "cabbage", "delta"}));
}

// 25 presses on A leave 24 letters. The second opening starts with the full text and tries a G,
// one row down, which must be refused as well; had it been accepted, the text would end in G.
TEST_F(Keyboard, TwentyFifthCharacterIsRefused)
{
    std::vector<int> buttons(25, 13);
    buttons.push_back(15);
    Open(buttons);
    EXPECT_EQ(std::string(QuickFilterText), std::string(24, 'A'));
    Open({4, 13, 15});
    EXPECT_EQ(std::string(QuickFilterText), std::string(24, 'A'));
    EXPECT_EQ(std::string(QuickFilter->description), "*" + std::string(24, 'A') + "*");
}

// Three rows down from A is key 18, S, and one to the right is T. The lists take turns with button
// 12 and the bk key, because both have to shorten the text by one character and do nothing when it
// is empty.
TEST_F(Keyboard, DeletingAndClearing)
{
    // Button 12 and bk on an empty text; S and T typed and T deleted with
    // button 12, then Z with bk.
    SetQuickFilter("", 0);
    Open({12, 4, 4, 4, 4, 4, 4, 13, 15});
    EXPECT_STREQ(QuickFilterText, "");
    Open({4, 4, 4, 13, 6, 13, 12, 15});
    EXPECT_STREQ(QuickFilterText, "S");
    SetQuickFilter("XYZ", 0);
    Open({4, 4, 4, 4, 4, 4, 13, 15});
    EXPECT_STREQ(QuickFilterText, "XY");
    Open({14, 15});
    EXPECT_STREQ(QuickFilterText, "");
    // Closing with an empty text switches the quick filter off instead of setting one that matches
    // everything.
    EXPECT_FALSE(IsQuickFilterActive());
}

TEST_F(Keyboard, ClrThenOkLeavesTheQuickFilterOffOnTheOldRow)
{
    CurrentFilter()->cursor = 3;
    // Fetched before SetQuickFilter, because from then on CurrentFilter() returns the quick filter
    // and the group's own filter could not be compared.
    Filter* groupFilter = CurrentFilter();
    SetQuickFilter("ABC", 0);
    ASSERT_EQ(VisibleGames().size(), 2u);
    Open({4, 4, 4, 4, 4, 4, 6, 13, 6, 13});
    EXPECT_STREQ(QuickFilterText, "");
    EXPECT_FALSE(IsQuickFilterActive());
    EXPECT_EQ(CurrentFilter(), groupFilter);
    // The group's filter keeps its cursor while the quick filter is on, so the user comes back to
    // the row left behind.
    EXPECT_EQ(groupFilter->cursor, 3);
    EXPECT_EQ(VisibleGames().size(), 5u);
}

// The text outlives the closing but the highlight does not: it was on D, and the next opening
// starts at key 0.
TEST_F(Keyboard, ReopeningShowsTheTextWithTheHighlightOnA)
{
    Open({6, 6, 13, 6, 13, 15});
    EXPECT_STREQ(QuickFilterText, "CD");
    Open({15});
    EXPECT_EQ(KeyboardSelection, 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "CD", 135, 77, HighlightInk(), Panel()), 0);
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "A", 44, 55, HighlightInk(), Panel()), 0);
    EXPECT_EQ(ScreenPixel(41, 54), Highlight());
}

// Where the highlight ends after the buttons, from A.
struct KeyMove {
    const char* name;
    std::vector<int> buttons;
    // The index of the key: 0 to 25 are the letters, 26 to 35 the digits, and the word keys have
    // names of their own.
    int selection;
};

class KeyboardMoves : public Keyboard, public ::testing::WithParamInterface<KeyMove> {};

TEST_P(KeyboardMoves, ClampWithoutWrapping)
{
    std::vector<int> buttons = GetParam().buttons;
    // Closing does not move the highlight, so KeyboardSelection can still be read after the
    // keyboard is gone.
    buttons.push_back(15);
    Open(buttons);
    EXPECT_EQ(KeyboardSelection, GetParam().selection);
}

// `then` is added after the repeated presses, so calls can be nested. Repeated(4, 5, Repeated(6,
// 6)) is five times down followed by six times right.
std::vector<int> Repeated(int button, int times, std::vector<int> then = {})
{
    std::vector<int> buttons(times, button);
    buttons.insert(buttons.end(), then.begin(), then.end());
    return buttons;
}

// Up and down change the index by 6, left and right by 1, and a result outside the keys stops at
// the nearest end. Up from C would be 2 - 6 = -4 and gives A. Digit 8 is key 34, and a row further
// lies beyond the last key, so ok is selected. Right from F is simply G, on the next row.
INSTANTIATE_TEST_SUITE_P(
    Buttons, KeyboardMoves,
    ::testing::Values(KeyMove{"LeftFromAStaysOnA", {2}, 0},
                      KeyMove{"UpFromAStaysOnA", {0}, 0},
                      KeyMove{"UpFromCSelectsA", {6, 6, 0}, 0},
                      KeyMove{"RightAcrossTheRowEnd", Repeated(6, 6), 6},
                      KeyMove{"RightFromDigitNineSelectsBk", Repeated(4, 5, Repeated(6, 6)), KeyBackspace},
                      KeyMove{"DownFromDigitFourSelectsBk", Repeated(4, 6), KeyBackspace},
                      KeyMove{"DownFromDigitSixSelectsOk", Repeated(6, 2, Repeated(4, 6)), KeyOk},
                      KeyMove{"DownFromDigitEightSelectsOk", Repeated(6, 4, Repeated(4, 6)), KeyOk},
                      KeyMove{"RightFromOkStaysOnOk", Repeated(4, 6, Repeated(6, 3)), KeyOk},
                      KeyMove{"UpFromBkSelectsDigitFour", Repeated(4, 6, {0}), 30},
                      KeyMove{"OtherButtonsOnlyRedraw", {6, 8, 9, 10, 11, 16, 17}, 1}),
    [](const ::testing::TestParamInfo<KeyMove>& info) { return std::string(info.param.name); });

TEST_F(Keyboard, OtherButtonsLeaveTheText)
{
    Open({13, 8, 9, 10, 11, 16, 17, 15});
    EXPECT_STREQ(QuickFilterText, "A");
    EXPECT_EQ(TextMismatches(Face7x13Bold(), "A", 135, 77, HighlightInk(), Panel()), 0);
}

// The clock after closing must lie at least 20 and less than 100 past `pressed`: there is a wait
// for the button, but no longer pause on top. The saved background is gone by then.
TEST_F(Keyboard, ClosingWaitsForTheButtonWithoutAPause)
{
    Uint32 pressed = TestClock() + 100;
    Open({15});
    EXPECT_GE(TestClock(), pressed + 20);
    EXPECT_LT(TestClock(), pressed + 100);
    EXPECT_EQ(KeyboardBackground, nullptr);
}

class KeyboardNoGroups : public Keyboard {
public:
    // The constructor runs before the fixture's SetUp, so the text is in place when the
    // configuration is needed.
    KeyboardNoGroups() { config = "Repeat-Delay = 500\n"; }
};

// The keyboard must cope with a null current filter while it closes. The text is stored, and the
// list still has its five games.
TEST_F(KeyboardNoGroups, TextIsKeptButNothingIsFiltered)
{
    // Without a group there is no current filter, quick or not.
    Open({13, 15});
    EXPECT_STREQ(QuickFilterText, "A");
    EXPECT_EQ(CurrentFilter(), nullptr);
    EXPECT_EQ(VisibleGames().size(), 5u);
}

}

namespace {

// Enters through the key handler of the list, where button 15 opens the keyboard and, pressed
// again at the end, closes it. What is checked is the list as drawn afterwards.
TEST_F(Keyboard, ListShowsTheQuickFilterHeaderAndItsGames)
{
    DrawGameList();
    Run({13, 6, 13, 6, 13, 15}, [] { GameListKeyHandler(15, ButtonState); });
    Uint32 header = ScreenColour(183, 219, 255), row = ScreenColour(151, 203, 255);
    std::string text = "Quick Filter Enabled : *ABC*";
    for (size_t i = 0; i < text.size(); i++)
        EXPECT_EQ(InkMissing(Face7x13(), text[i], 5 + 7 * (int)i, 1, header), 0) << i;
    const char* rows[] = {"ABC Racer", "Cabbage ABC Patch"};
    // The row face is 9 pixels wide and the rows are 15 apart, from 38 on.
    for (int r = 0; r < 2; r++)
        for (int i = 0; rows[r][i] != '\0'; i++)
            EXPECT_EQ(InkMissing(Face9x18Bold(), rows[r][i], 40 + 9 * i, 38 + 15 * r, row), 0) << rows[r];
    EXPECT_EQ(InkMissing(Face9x18Bold(), '>', 30, 38, row), 0);
    // Nothing on the third row.
    for (int x = 40; x < 200; x++)
        EXPECT_EQ(ScreenPixel(x, 75), ClearColour) << x;
}

}
