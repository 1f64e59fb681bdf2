// Cards for the checker's tests and runs of the checker on them.
#ifndef GAMESIFTER_TEST_CHECKCARD_H
#define GAMESIFTER_TEST_CHECKCARD_H

#include "harness.h"

#include <string>
#include <vector>

// A picture of the given size written as a BMP (which IMG_Load reads
// whatever the file is called).
void WritePicture(const std::string& path, int width, int height);
void WriteExecutable(const std::string& path);

// The fixed files of the checker's card. The tests count their lines, so
// these texts change only together with the tests that read them.
extern const char CheckCardMainFile[];
extern const char CheckCardDrivers[];
extern const char CheckCardFavorites[];

// The short names of a catalogue text, in file order.
std::vector<std::string> ShortNamesOf(const std::string& drivers);

// A text of the checker's listing as it was before the checker escaped its
// control characters and backslashes.
std::string UnescapeReport(const std::string& text);

// Gives every game of the card's catalogue a rom and a preview, and the
// card its emulators and a 320x240 skin.
void MakeCardWhole(const std::string& card);

// The checker's own card in <tmp>/card: the fixed files above, with every
// rom, preview, emulator and the skin, and no missing-games file.
class CheckedCard : public CardTest {
protected:
    void SetUp() override;
    RunResult Check(const std::vector<std::string>& args = {});
    // Replaces the first `from` in a file of the card; the test fails when
    // it is not there.
    void Edit(const std::string& file, const std::string& from, const std::string& to);
    std::string card;
};

// The bundled card in <tmp>/card as it is, for the tests about that card.
class CheckedBundledCard : public CheckedCard {
protected:
    void SetUp() override;
};

#endif
