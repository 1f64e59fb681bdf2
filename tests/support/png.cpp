/*
 * Encodes pixels or ready-made rows as PNG files without compressing them. The Write functions
 * flatten colours with RgbSamples and pass them to WritePngOf, which puts a filter byte before
 * each row and saves the file; PngBytes takes rows that already have theirs and returns the bytes.
 * Both go through PutChunk for lengths and checksums and through Stored for the pixel stream.
 * PngBytes does not compare the rows with the header, so a file can promise far more than it
 * holds.
 */
#include "png.h"

#include "harness.h"

namespace {

// The CRC-32 that PNG asks for, worked bit by bit: it starts from all ones and is inverted at the
// end.
uint32_t Crc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += (char)((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, (uint32_t)data.size());
    // The checksum covers the type and the data but not the length, and the length counts the data
    // alone. `type` must be four characters.
    std::string body = std::string(type) + data;
    out += body;
    PutBigEndian(out, Crc(body));
}

// A zlib stream of stored deflate blocks.
std::string Stored(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    size_t at = 0;
    // Testing at the end gives empty input its one final block of length 0, without which the
    // stream would have no end.
    do {
        // A stored block's length has 16 bits: 70,000 bytes become blocks of 65,535 and 4,465,
        // each followed by its own data.
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        out += (char)(last ? 1 : 0);
        out += (char)(length & 0xFF);
        out += (char)(length >> 8);
        out += (char)(~length & 0xFF);
        out += (char)((~length >> 8) & 0xFF);
        out += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which closes a zlib stream. It is written high byte
    // first, unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

}

namespace {

// A PNG of 8-bit samples: colour type 2 (RGB) or 6 (RGBA), with a tRNS
// chunk before the pixels when one is given.
void WritePngOf(const std::string& path, int width, int height, int colourType, const std::string& samples,
                const std::string& transparency)
{
    int bytesPerPixel = colourType == 6 ? 4 : 3;
    std::string header;
    PutBigEndian(header, (uint32_t)width);
    PutBigEndian(header, (uint32_t)height);
    header += (char)8;
    header += (char)colourType;
    // Compression, filter and interlace methods. The explicit length keeps the zeros, which would
    // otherwise end the literal at once.
    header += std::string("\x00\x00\x00", 3);
    std::string raw;
    for (int y = 0; y < height; y++) {
        raw += '\0';
        raw += samples.substr((size_t)y * width * bytesPerPixel, (size_t)width * bytesPerPixel);
    }
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    if (!transparency.empty())
        PutChunk(file, "tRNS", transparency);
    PutChunk(file, "IDAT", Stored(raw));
    PutChunk(file, "IEND", "");
    WriteFile(path, file);
}

// With `alphas` there must be one for each pixel, as the index is not checked; null leaves three
// bytes a pixel.
std::string RgbSamples(const std::vector<Rgb>& pixels, const std::vector<uint8_t>* alphas)
{
    std::string samples;
    for (size_t i = 0; i < pixels.size(); i++) {
        samples += (char)pixels[i].r;
        samples += (char)pixels[i].g;
        samples += (char)pixels[i].b;
        if (alphas != nullptr)
            samples += (char)(*alphas)[i];
    }
    return samples;
}

}

void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels)
{
    WritePngOf(path, width, height, 2, RgbSamples(pixels, nullptr), "");
}

void WritePngWithAlpha(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                       const std::vector<uint8_t>& alphas)
{
    WritePngOf(path, width, height, 6, RgbSamples(pixels, &alphas), "");
}

void WritePngWithTransparentColour(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                                   Rgb transparent)
{
    std::string colour;
    // tRNS holds 16-bit samples even for 8-bit pictures, so 128, 128, 128 becomes 00 80 00 80 00
    // 80.
    for (uint8_t sample : {transparent.r, transparent.g, transparent.b}) {
        colour += '\0';
        colour += (char)sample;
    }
    WritePngOf(path, width, height, 2, RgbSamples(pixels, nullptr), colour);
}

void WriteKeyedPng(const std::string& path, int width, int height, Rgb colour)
{
    std::vector<Rgb> pixels((size_t)width * height, colour);
    // Index width + 1 is column 1 of row 1 only when the picture is at least 2x2.
    pixels[(size_t)width + 1] = Rgb{128, 128, 128};
    WritePng(path, width, height, pixels);
}

std::string PngBytes(uint32_t width, uint32_t height, int bitDepth, int colourType, const std::string& rows,
                     const std::vector<std::pair<std::string, std::string>>& chunksBefore, int interlace)
{
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += (char)bitDepth;
    header += (char)colourType;
    header += std::string("\x00\x00", 2);
    header += (char)interlace;
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    // The chunks keep the caller's order between IHDR and IDAT, where a palette or tRNS has to
    // stand.
    for (const auto& chunk : chunksBefore)
        PutChunk(file, chunk.first.c_str(), chunk.second);
    PutChunk(file, "IDAT", Stored(rows));
    PutChunk(file, "IEND", "");
    return file;
}
