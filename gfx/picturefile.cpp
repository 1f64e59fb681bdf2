#include "gfx/picturefile.h"

#include "data/regularfile.h"
#include "gfx/picturefix.h"
#include "gfx/sdlerror.h"

#include <SDL_image.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const unsigned char PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// Enough of the start of a file for either format's header: a BMP's file
// header, the 40 bytes its reader takes of any info header and the four
// colour masks after them; a PNG's signature and IHDR chunk.
const long HeadSize = 14 + 40 + 16;

enum PictureFormat { FormatUnknown, FormatBmp, FormatPng };

unsigned long LittleEndian16(const unsigned char* bytes) { return (unsigned long)bytes[0] | (unsigned long)bytes[1] << 8; }

unsigned long LittleEndian32(const unsigned char* bytes)
{
    return LittleEndian16(bytes) | LittleEndian16(bytes + 2) << 16;
}

unsigned long BigEndian32(const unsigned char* bytes)
{
    return (unsigned long)bytes[0] << 24 | (unsigned long)bytes[1] << 16 | (unsigned long)bytes[2] << 8 |
           (unsigned long)bytes[3];
}

// A signed 32-bit field, on any width of long.
long Signed32(unsigned long value)
{
    return (value & 0x80000000UL) != 0 ? -(long)(~value & 0x7FFFFFFFUL) - 1 : (long)value;
}

PictureFormat FormatOf(const unsigned char* bytes, long size)
{
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return FormatBmp;
    if (size >= 8 && memcmp(bytes, PngSignature, sizeof PngSignature) == 0)
        return FormatPng;
    return FormatUnknown;
}

const char* FormatName(PictureFormat format) { return format == FormatBmp ? "BMP" : "PNG"; }

// What the header says of the picture, and what the reader will make of it.
struct PictureShape {
    unsigned long width, height;
    // Bytes of a pixel in the surface SDL_image makes, with what is held
    // at once to mend it afterwards (gfx/picturefix.h).
    int decodedBytes;
    // PNG colour type, -1 for a BMP.
    int pngColourType;
};

// Everything the reader takes before the pixels is in the file: the file
// header, the info header's fields (40 bytes of any but the 12-byte one,
// whatever size it gives), and the colour masks it reads after them: for
// 16- and 32-bit pictures of every compression, and of none when the
// pixels do not start right after the info header.
int ReadBmpShape(const unsigned char* head, long size, PictureShape& shape)
{
    const unsigned long fileHeader = 14;
    if (size < 18)
        return 0;
    unsigned long available = (unsigned long)size - fileHeader;
    unsigned long infoHeader = LittleEndian32(head + fileHeader);
    if (infoHeader < 12 || infoHeader > available)
        return 0;
    const int small = infoHeader == 12;
    const unsigned long fieldsEnd = fileHeader + (small ? 12 : 40);
    if ((unsigned long)size < fieldsEnd)
        return 0;
    const unsigned char* info = head + fileHeader + 4;
    long width, height;
    unsigned long bits, compression = 0;
    if (small) {
        width = (long)LittleEndian16(info);
        height = (long)LittleEndian16(info + 2);
        bits = LittleEndian16(info + 6);
    } else {
        width = Signed32(LittleEndian32(info));
        height = Signed32(LittleEndian32(info + 4));
        bits = LittleEndian16(info + 10);
        compression = LittleEndian32(info + 12);
    }
    unsigned long masks = 0;
    if (bits == 15 || bits == 16)
        masks = 12;
    else if (bits == 32)
        masks = 16;
    const unsigned long pixelsAt = LittleEndian32(head + 10);
    if (masks > 0 && (compression != 0 || pixelsAt != fileHeader + infoHeader) &&
        (unsigned long)size - fieldsEnd < masks)
        return 0;
    // No reader takes a width below 0 for anything but damage.
    if (width < 0)
        return 0;
    shape.width = (unsigned long)width;
    // A negative height is a picture stored from the top row down.
    shape.height = height >= 0 ? (unsigned long)height : 0UL - (unsigned long)height;
    shape.pngColourType = -1;
    switch (bits) {
    case 1:
    case 4:
    case 8:
        shape.decodedBytes = 1;
        break;
    case 15:
    case 16:
        shape.decodedBytes = 2;
        break;
    case 24:
        shape.decodedBytes = 3;
        break;
    case 32:
        shape.decodedBytes = 4;
        break;
    default:
        shape.decodedBytes = 0;
        break;
    }
    return 1;
}

// Bytes of a pixel as SDL_image decodes a PNG of `colourType`: 16-bit
// samples cut to 8, small ones spread to a byte, transparency in a tRNS
// chunk made an alpha channel for grey and for a palette with more than
// one see-through entry.
int PngDecodedBytes(int colourType, int transparency)
{
    switch (colourType) {
    case 0:
        return transparency ? 2 + GreyWithAlphaMendBytes : 1;
    case 2:
        return 3;
    case 3:
        return transparency ? 4 : 1;
    case 4:
    case 6:
        return 4;
    default:
        return 0;
    }
}

// The signature, then IHDR, as the first chunk, whole.
int ReadPngShape(const unsigned char* head, long size, PictureShape& shape)
{
    if (size < 33 || BigEndian32(head + 8) != 13 || memcmp(head + 12, "IHDR", 4) != 0)
        return 0;
    shape.width = BigEndian32(head + 16);
    shape.height = BigEndian32(head + 20);
    shape.pngColourType = head[25];
    shape.decodedBytes = PngDecodedBytes(shape.pngColourType, 0);
    return 1;
}

// Rows of 4-byte multiples, as SDL pads them.
long SurfaceBytes(long width, long height, int bytesPerPixel)
{
    return (width * bytesPerPixel + 3) / 4 * 4 * height;
}

long Kilobytes(long bytes) { return (bytes + 1023) / 1024; }

// What loading holds at its peak: the file with the decoded pixels, then
// the decoded pixels with their copy in the screen's format.
int FitsTheConsole(const PictureShape& shape, long fileSize, PictureFormat format)
{
    if (shape.decodedBytes == 0) {
        if (format == FormatBmp)
            SetSdlError("Unsupported BMP: not 1, 4, 8, 16, 24 or 32 bits a pixel");
        else
            SetSdlError("Unsupported PNG colour type %d", shape.pngColourType);
        return 0;
    }
    if (shape.width > (unsigned long)PictureMaxSide || shape.height > (unsigned long)PictureMaxSide) {
        SetSdlError("Picture too big: %lux%lu (max %dx%d)", shape.width, shape.height, PictureMaxSide, PictureMaxSide);
        return 0;
    }
    const long width = (long)shape.width, height = (long)shape.height;
    const long decoded = SurfaceBytes(width, height, shape.decodedBytes);
    const long converted = SurfaceBytes(width, height, PictureScreenBytesPerPixel);
    // Each sum is made only where it cannot overflow a 32-bit long.
    if (fileSize > PictureMemoryBudget || decoded > PictureMemoryBudget - fileSize ||
        decoded + converted > PictureMemoryBudget) {
        long loading = Kilobytes(fileSize) + Kilobytes(decoded);
        long kept = Kilobytes(decoded + converted);
        SetSdlError("Picture too big: %ldx%ld in %ld KB needs %ld KB (max %ld KB)", width, height,
                    Kilobytes(fileSize), loading > kept ? loading : kept, Kilobytes(PictureMemoryBudget));
        return 0;
    }
    return 1;
}

// Every chunk whole, up to and with the closing IEND: the reader then
// never reads past the end of the file. Notes a tRNS chunk on the way.
int IsWholePng(const unsigned char* bytes, long size, int& transparency)
{
    transparency = 0;
    long at = sizeof PngSignature;
    while (size - at >= 12) {
        unsigned long length = BigEndian32(bytes + at);
        if (length > (unsigned long)(size - at - 12))
            return 0;
        const unsigned char* type = bytes + at + 4;
        at += 12 + (long)length;
        if (memcmp(type, "tRNS", 4) == 0)
            transparency = 1;
        if (memcmp(type, "IEND", 4) == 0)
            return 1;
    }
    return 0;
}

// Bytes from the start of the file: `want`, fewer when it ends or fails.
long ReadFromStart(int descriptor, unsigned char* into, long want)
{
    long got = 0;
    while (got < want) {
        ssize_t read = pread(descriptor, into + got, (size_t)(want - got), (off_t)got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += (long)read;
    }
    return got;
}

// All of the file's bytes, in one buffer of `size`; NULL with the reason
// set when they cannot be had.
unsigned char* ReadAll(int descriptor, long size, const char* path)
{
    unsigned char* bytes = static_cast<unsigned char*>(malloc(size > 0 ? (size_t)size : 1));
    if (bytes == NULL) {
        SetSdlError("Unable to allocate %ld bytes for %s", size, path);
        return NULL;
    }
    if (ReadFromStart(descriptor, bytes, size) != size) {
        free(bytes);
        SetSdlError("Error reading %s", path);
        return NULL;
    }
    return bytes;
}

SDL_Surface* Decode(const unsigned char* bytes, long size, PictureFormat format)
{
    SDL_RWops* source = SDL_RWFromConstMem(bytes, (int)size);
    if (source == NULL)
        return NULL;
    SDL_Surface* picture = (format == FormatBmp ? IMG_LoadBMP_RW : IMG_LoadPNG_RW)(source);
    SDL_RWclose(source);
    if (picture == NULL && SDL_GetError()[0] == '\0')
        SetSdlError("Unreadable %s file", FormatName(format));
    return picture;
}

SDL_Surface* LoadOpenPicture(int descriptor, const char* path)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        SetSdlError("Couldn't open %s", path);
        return NULL;
    }
    // Past what a long counts, it is too big whatever it holds.
    long fileSize = status.st_size > (off_t)LONG_MAX ? LONG_MAX : (long)status.st_size;
    unsigned char head[HeadSize];
    // The start of the file: up to HeadSize bytes, fewer in a shorter file.
    long headSize = ReadFromStart(descriptor, head, fileSize < HeadSize ? fileSize : HeadSize);
    PictureFormat format = FormatOf(head, headSize);
    if (format == FormatUnknown) {
        // What SDL_image says of a format it does not know.
        SetSdlError("Unsupported image format");
        return NULL;
    }
    if (headSize != (fileSize < HeadSize ? fileSize : HeadSize)) {
        SetSdlError("Error reading %s", path);
        return NULL;
    }
    PictureShape shape;
    // The head holds every byte the shape is read from; the size tells
    // whether what the reader takes after them is in the file.
    int whole = format == FormatBmp ? ReadBmpShape(head, fileSize, shape) : ReadPngShape(head, headSize, shape);
    if (!whole) {
        SetSdlError("Cut or damaged %s file", FormatName(format));
        return NULL;
    }
    if (!FitsTheConsole(shape, fileSize, format))
        return NULL;
    unsigned char* bytes = ReadAll(descriptor, fileSize, path);
    if (bytes == NULL)
        return NULL;
    if (format == FormatPng) {
        int transparency = 0;
        if (!IsWholePng(bytes, fileSize, transparency)) {
            free(bytes);
            SetSdlError("Cut or damaged PNG file");
            return NULL;
        }
        shape.decodedBytes = PngDecodedBytes(shape.pngColourType, transparency);
        if (!FitsTheConsole(shape, fileSize, format)) {
            free(bytes);
            return NULL;
        }
    }
    SDL_Surface* picture = Decode(bytes, fileSize, format);
    free(bytes);
    return MendDecodedPicture(picture, shape.pngColourType);
}

}

SDL_Surface* LoadPictureFile(const char* path)
{
    int absent = 0;
    return LoadPictureFile(path, absent);
}

SDL_Surface* LoadPictureFile(const char* path, int& absent)
{
    SDL_ClearError();
    absent = 0;
    int notRegular = 0;
    int descriptor = OpenRegularFile(path, notRegular);
    if (descriptor < 0) {
        absent = !notRegular && (errno == ENOENT || errno == ENOTDIR);
        if (notRegular)
            SetSdlError("%s is not a regular file", path);
        else
            SetSdlError("Couldn't open %s", path);
        return NULL;
    }
    SDL_Surface* picture = LoadOpenPicture(descriptor, path);
    close(descriptor);
    return picture;
}
