// Reads the fuzzer's bytes as the text of ./cfg/gamesifter-drivers.cfg and
// checks the catalogue it makes: within its capacity, every text there and
// bounded. The text is read from memory, as the reader reads the file's.
#include "data/catalogue.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Games of the input before: past them, entries were found empty then, and
// a read stores games only below its count.
int earlierCount = GameCatalogueCapacity;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzLeaveBoxesUndrawn();
    std::string text = FuzzText(data, size);
    // An exact copy with its NUL, so reading past it is caught.
    char* copy = new char[text.size() + 1];
    memcpy(copy, text.c_str(), text.size() + 1);
    Check(RunCatchingExit([copy] { ReadDriversText(copy); }));
    delete[] copy;
    Check(GameCatalogue.count >= 0 && GameCatalogue.count <= GameCatalogueCapacity);
    int checked = GameCatalogue.count > earlierCount ? GameCatalogue.count : earlierCount;
    earlierCount = GameCatalogue.count;
    for (int i = 0; i < checked; i++) {
        const GameEntry& e = GameCatalogue.entries[i];
        const char* texts[] = { e.description, e.shortName, e.year, e.manufacturer, e.cloneOf, e.genre, e.category };
        if (i >= GameCatalogue.count) {
            // Empty, whatever the input before stored there.
            for (const char* field : texts)
                Check(field != nullptr && field[0] == '\0');
            Check(e.visible == 0 && e.favorite == 0);
            continue;
        }
        size_t total = 0;
        for (const char* field : texts) {
            Check(field != nullptr);
            total += strlen(field);
        }
        // A line is cut at 511 characters, so its fields hold no more.
        Check(total <= 511);
        Check(e.visible == 1 && e.favorite == 0);
    }
    return 0;
}
