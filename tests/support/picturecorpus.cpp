/*
 * Builds sound and broken pictures as byte strings and pairs each with the refusal expected of a
 * reader. BmpBytes lays out the BMPs from little-endian fields and PngBytes supplies the PNGs;
 * Bytes and Sparse wrap the results in functions, so nothing reaches the disk until a test calls a
 * case's maker with a path. A truncate or mkfifo that fails is recorded as a test failure, and the
 * maker still returns normally.
 */
#include "picturecorpus.h"

#include "harness.h"
#include "png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Low byte first, keeping only the lowest `bytes` bytes: Le(0x07E0, 4) gives E0 07 00 00. Negative
// sizes arrive cast to unsigned, so a width of -1 is written as FF FF FF FF.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++)
        out += (char)((value >> (8 * i)) & 0xFF);
    return out;
}

std::function<void(const std::string&)> Bytes(const std::string& bytes)
{
    // The string is captured by value because the case outlives the temporary it was built from.
    return [bytes](const std::string& path) { WriteFile(path, bytes); };
}

// `head` at the start of a sparse file of `size` bytes.
std::function<void(const std::string&)> Sparse(const std::string& head, off_t size)
{
    return [head, size](const std::string& path) {
        WriteFile(path, head);
        if (truncate(path.c_str(), size) != 0)
            ADD_FAILURE() << "no sparse file " << path;
    };
}

// A grey ramp: entry i is the bytes i, i, i, 0, so 256 entries take 1,024 bytes.
std::string Palette(int entries)
{
    std::string palette;
    for (int i = 0; i < entries; i++)
        palette += Le((uint32_t)(i * 0x010101), 4);
    return palette;
}

}

std::string BmpBytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const std::string& extra,
                     const std::string& pixels, int64_t pixelsAt)
{
    std::string info = Le(40, 4) + Le((uint32_t)width, 4) + Le((uint32_t)height, 4) + Le(1, 2) + Le(bits, 2) +
                       Le(compression, 4) + Le((uint32_t)pixels.size(), 4) + Le(2835, 4) + Le(2835, 4) +
                       Le(0, 4) + Le(0, 4);
    // 54 is the 14-byte file header plus the info header; a 256-entry palette moves the pixels to
    // 1078. A given `pixelsAt` is written unchecked, even when it lies past the end.
    uint32_t offset = pixelsAt >= 0 ? (uint32_t)pixelsAt : (uint32_t)(54 + extra.size());
    return "BM" + Le((uint32_t)(54 + extra.size() + pixels.size()), 4) + Le(0, 4) + Le(offset, 4) + info + extra +
           pixels;
}

std::vector<CorpusCase> PictureCorpus()
{
    std::vector<CorpusCase> cases;
    // Three pixels take 9 bytes, padded to 12 because BMP rows end on a multiple of four.
    const std::string pixels24(2 * 12, '\x40');
    cases.push_back({"24-bit BMP", Bytes(BmpBytes(3, 2, 24, 0, "", pixels24)), "", false});
    cases.push_back({"top-down 24-bit BMP", Bytes(BmpBytes(3, -2, 24, 0, "", pixels24)), "", false});
    cases.push_back({"BMP of width -1", Bytes(BmpBytes(-1, 2, 24, 0, "", pixels24)), "Cut or damaged BMP file", false});
    // INT32_MIN has no positive counterpart in 32 bits, so the row count in the message needs a
    // wider type.
    cases.push_back({"top-down BMP of 2^31 rows", Bytes(BmpBytes(3, INT32_MIN, 24, 0, "", pixels24)),
                     "Picture too big: 3x2147483648 (max 2048x2048)", true});
    cases.push_back({"8-bit BMP 2048 wide", Bytes(BmpBytes(2048, 1, 8, 0, Palette(256), std::string(2048, '\1'))),
                     "", false});
    cases.push_back({"8-bit BMP 2049 wide", Bytes(BmpBytes(2049, 1, 8, 0, Palette(256), std::string(2052, '\1'))),
                     "Picture too big: 2049x1 (max 2048x2048)", false});
    // 5-6-5 masks in the gap before the pixels: the reader takes them.
    const std::string masks565 = Le(0xF800, 4) + Le(0x07E0, 4) + Le(0x001F, 4);
    cases.push_back({"16-bit BMP, masks in a gap", Bytes(BmpBytes(2, 2, 16, 0, masks565, std::string(8, '\x55'))), "",
                     false});
    // The pixels start past the end, and so would the masks.
    cases.push_back({"16-bit BMP, gap past the end", Bytes(BmpBytes(2, 2, 16, 0, "", "", 70)),
                     "Cut or damaged BMP file", false});
    cases.push_back({"32-bit BMP, RLE8 without masks", Bytes(BmpBytes(2, 2, 32, 1, "", std::string(4, '\0'))),
                     "Cut or damaged BMP file", false});
    cases.push_back({"32-bit BMP, bitfields cut", Bytes(BmpBytes(2, 2, 32, 3, Le(0xFF0000, 4), "")),
                     "Cut or damaged BMP file", false});
    cases.push_back({"BMP of 0 bits a pixel", Bytes(BmpBytes(2, 2, 0, 0, "", std::string(16, '\x7f'))),
                     "Unsupported BMP", false});
    cases.push_back({"BMP of 65535 bits a pixel", Bytes(BmpBytes(2, 2, 65535, 0, "", std::string(16, '\x7f'))),
                     "Unsupported BMP", false});
    // RLE8 that ends the picture at once: 1,080 bytes in all.
    const std::string rle("\0\1", 2);
    cases.push_back({"RLE8 BMP of 16383x65535", Bytes(BmpBytes(16383, 65535, 8, 1, Palette(256), rle)),
                     "Picture too big: 16383x65535 (max 2048x2048)", true});
    cases.push_back({"1 MB PNG of 30000x30000", Bytes(PngBytes(30000, 30000, 8, 2, std::string(1 << 20, '\0'))),
                     "Picture too big: 30000x30000 (max 2048x2048)", true});
    // Both sides are within 2048, so the size limit lets it pass and the memory limit must refuse
    // it: 24576 KB is six bytes for each pixel.
    cases.push_back({"PNG of 2048x2048 RGBA", Bytes(PngBytes(2048, 2048, 8, 6, std::string(64, '\0'))),
                     "needs 24576 KB (max 8192 KB)", true});
    cases.push_back({"2 GB of zeros", Sparse("", (off_t)2047 * 1024 * 1024), "Unsupported image format", true});
    // The head is a whole PNG, four rows of a filter byte and 12 sample bytes; the refusal rests
    // on the file's length, 2047 * 1024 = 2096128 KB.
    cases.push_back({"2 GB PNG", Sparse(PngBytes(4, 4, 8, 2, std::string(4 * 13, '\0')), (off_t)2047 * 1024 * 1024),
                     "Picture too big: 4x4 in 2096128 KB", true});
    cases.push_back({"FIFO",
                     [](const std::string& path) {
                         // mkfifo fails when the name is already taken.
                         std::remove(path.c_str());
                         if (mkfifo(path.c_str(), 0600) != 0)
                             ADD_FAILURE() << "no FIFO " << path;
                     },
                     "is not a regular file", true});
    return cases;
}
