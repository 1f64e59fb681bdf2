// Pictures made byte by byte for the readers' tests: BMP and PNG layouts
// the readers must get right, and files that must be refused at once
// (decompression bombs, files of the wrong kind, headers past a cut).
#ifndef GAMESIFTER_TEST_PICTURECORPUS_H
#define GAMESIFTER_TEST_PICTURECORPUS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A BMP with a 40-byte info header; `extra` (masks, palette) follows it,
// the pixels follow that unless `pixelsAt` says where they start.
std::string BmpBytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const std::string& extra,
                     const std::string& pixels, int64_t pixelsAt = -1);

struct CorpusCase {
    std::string name;
    // Makes the file (or what stands in its place) at the path.
    std::function<void(const std::string&)> make;
    // What the reader's refusal says, a part of it; empty: it loads.
    std::string refusal;
    // A file made to cost much: refused at once, holding next to nothing.
    bool bomb;
};

std::vector<CorpusCase> PictureCorpus();

#endif
