// Reads the fuzzer's bytes as ./cfg/gamesifter-drivers.cfg and checks the
// catalogue it makes: within its capacity, every text there and bounded.
#include "data/catalogue.h"

#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {


char scratchFolder[] = "/tmp/gamesifter-drivers-fuzz-XXXXXX";

void RemoveScratchFolder()
{
    if (chdir(scratchFolder) != 0)
        return;
    unlink("cfg/gamesifter-drivers.cfg");
    rmdir("cfg");
    if (chdir("/") == 0)
        rmdir(scratchFolder);
}

// One scratch folder for the whole run, with the console out of the way.
void EnterScratchFolder()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Check(mkdtemp(scratchFolder) != nullptr);
    Check(chdir(scratchFolder) == 0);
    mkdir("cfg", 0755);
    atexit(RemoveScratchFolder);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    EnterScratchFolder();
    FILE* file = fopen("cfg/gamesifter-drivers.cfg", "wb");
    Check(file != nullptr);
    Check(fwrite(data, 1, size, file) == size);
    Check(fclose(file) == 0);

    Check(RunCatchingExit([] { ReadDrivers(); }));
    Check(GameCatalogue.count >= 0 && GameCatalogue.count <= GameCatalogueCapacity);
    for (int i = 0; i < GameCatalogueCapacity; i++) {
        const GameEntry& e = GameCatalogue.entries[i];
        const char* texts[] = { e.description, e.shortName, e.year, e.manufacturer, e.cloneOf, e.genre, e.category };
        size_t total = 0;
        for (const char* text : texts) {
            Check(text != nullptr);
            total += strlen(text);
        }
        // A line is cut at 511 characters, so its fields hold no more.
        Check(total <= 511);
        if (i < GameCatalogue.count)
            Check(e.visible == 1 && e.favorite == 0);
        else
            Check(total == 0 && e.visible == 0 && e.favorite == 0);
    }
    return 0;
}
