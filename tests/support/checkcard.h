// Cards for the checker's tests: the bundled card made whole (emulators,
// skin, previews, every rom) in a temporary folder, and runs of the checker.
#ifndef GAMESIFTER_TEST_CHECKCARD_H
#define GAMESIFTER_TEST_CHECKCARD_H

#include "harness.h"

#include <string>
#include <vector>

// A picture of the given size written as a BMP (which IMG_Load reads
// whatever the file is called).
void WritePicture(const std::string& path, int width, int height);
void WriteExecutable(const std::string& path);

// The bundled card in <tmp>/card with everything the checker looks for.
class CheckedCard : public CardTest {
protected:
    void SetUp() override;
    RunResult Check(const std::vector<std::string>& args = {});
    // Replaces the first `from` in a file of the card; the test fails when
    // it is not there.
    void Edit(const std::string& file, const std::string& from, const std::string& to);
    std::string card;
};

#endif
