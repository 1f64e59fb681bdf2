// What tools/fit-previews needs to know that only the selector's own code
// knows exactly: a card's short names, read by the selector's catalogue
// reader (quotes and all), and whether a preview of a size leaves the list
// screen's header and rows' text uncovered, by its layout figures.
//
//   fit-previews-card names CARD     the short names in catalogue order, each
//                                    followed by a NUL
//   fit-previews-card fits W H       status 0 when a W x H preview covers
//                                    nothing; else 1 and why, on stdout
#include "data/catalogue.h"
#include "data/wholefile.h"
#include "ui/listlayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int PrintNames(const char* card)
{
    std::string path = std::string(card) + "/cfg/gamesifter-drivers.cfg";
    long failedAllocation = 0;
    char* text = ReadWholeFile(path.c_str(), failedAllocation);
    if (text == NULL) {
        std::fprintf(stderr, "fit-previews: cannot read the catalogue %s\n", path.c_str());
        return 1;
    }
    // The reader logs what it skips and counts on standard output, where
    // only the names may go.
    std::fflush(stdout);
    int keptOutput = dup(1);
    int nowhere = open("/dev/null", O_WRONLY);
    if (keptOutput < 0 || nowhere < 0 || dup2(nowhere, 1) < 0)
        return 1;
    ReadDriversText(text);
    std::fflush(stdout);
    dup2(keptOutput, 1);
    close(nowhere);
    close(keptOutput);
    std::free(text);
    for (int i = 0; i < GameCatalogue.count; i++) {
        const char* name = GameCatalogue.entries[i].shortName;
        std::fwrite(name, 1, std::strlen(name) + 1, stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The measure the card checker takes of a preview on the card.
int PrintWhyNotFit(int width, int height)
{
    int fits = 1;
    if (PreviewCoversHeader(height)) {
        std::printf("a preview %d pixels high covers the header; one up to %d pixels high stays below it\n", height,
                    PreviewFittingHeight);
        fits = 0;
    }
    if (PreviewCoversRows(width, height)) {
        std::printf("a preview %d pixels wide and %d high covers the rows' text from its first character; one up to "
                    "%d pixels wide, or %d high, leaves it\n",
                    width, height, PreviewFittingWidth, PreviewBelowRowsHeight);
        fits = 0;
    }
    return fits ? 0 : 1;
}

int ReadDimension(const char* text, int& value)
{
    char* end = NULL;
    long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 1 || number > 100000)
        return 0;
    value = (int)number;
    return 1;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "names") == 0)
        return PrintNames(argv[2]);
    int width = 0, height = 0;
    if (argc == 4 && std::strcmp(argv[1], "fits") == 0 && ReadDimension(argv[2], width) &&
        ReadDimension(argv[3], height))
        return PrintWhyNotFit(width, height);
    std::fprintf(stderr, "usage: fit-previews-card names CARD | fits WIDTH HEIGHT\n");
    return 2;
}
