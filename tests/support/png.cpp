#include "png.h"

#include "harness.h"

namespace {

uint32_t Crc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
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
    std::string body = std::string(type) + data;
    out += body;
    PutBigEndian(out, Crc(body));
}

// A zlib stream of stored deflate blocks.
std::string Stored(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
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
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

}

void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels)
{
    std::string header;
    PutBigEndian(header, (uint32_t)width);
    PutBigEndian(header, (uint32_t)height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string raw;
    for (int y = 0; y < height; y++) {
        raw += '\0';
        for (int x = 0; x < width; x++) {
            const Rgb& p = pixels[(size_t)y * width + x];
            raw += (char)p.r;
            raw += (char)p.g;
            raw += (char)p.b;
        }
    }
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", Stored(raw));
    PutChunk(file, "IEND", "");
    WriteFile(path, file);
}

void WriteKeyedPng(const std::string& path, int width, int height, Rgb colour)
{
    std::vector<Rgb> pixels((size_t)width * height, colour);
    pixels[(size_t)width + 1] = Rgb{128, 128, 128};
    WritePng(path, width, height, pixels);
}
