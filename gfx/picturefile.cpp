#include "gfx/picturefile.h"

#include "data/wholefile.h"

#include <SDL_image.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const unsigned char PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

unsigned long LittleEndian32(const unsigned char* bytes)
{
    return (unsigned long)bytes[0] | (unsigned long)bytes[1] << 8 | (unsigned long)bytes[2] << 16 |
           (unsigned long)bytes[3] << 24;
}

unsigned long BigEndian32(const unsigned char* bytes)
{
    return (unsigned long)bytes[0] << 24 | (unsigned long)bytes[1] << 16 | (unsigned long)bytes[2] << 8 |
           (unsigned long)bytes[3];
}

int IsBmp(const unsigned char* bytes, long size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

int IsPng(const unsigned char* bytes, long size)
{
    return size >= 8 && memcmp(bytes, PngSignature, sizeof PngSignature) == 0;
}

// Everything the reader takes before the pixels is in the file: the file
// header, the info header of the size it gives, and after a 40-byte one
// the colour masks of a BITFIELDS picture. Cut pixels it notices itself.
int IsWholeBmpHeader(const unsigned char* bytes, long size)
{
    const unsigned long fileHeader = 14;
    if (size < 18)
        return 0;
    unsigned long available = (unsigned long)size - fileHeader;
    unsigned long infoHeader = LittleEndian32(bytes + fileHeader);
    if (infoHeader < 12 || infoHeader > available)
        return 0;
    if (infoHeader >= 20 && infoHeader < 56) {
        unsigned long compression = LittleEndian32(bytes + fileHeader + 16);
        if ((compression == 3 || compression == 6) && available - infoHeader < 16)
            return 0;
    }
    return 1;
}

// Every chunk whole, up to and with the closing IEND: the reader then
// never reads past the end of the file.
int IsWholePng(const unsigned char* bytes, long size)
{
    long at = sizeof PngSignature;
    while (size - at >= 12) {
        unsigned long length = BigEndian32(bytes + at);
        if (length > (unsigned long)(size - at - 12))
            return 0;
        const unsigned char* type = bytes + at + 4;
        at += 12 + (long)length;
        if (memcmp(type, "IEND", 4) == 0)
            return 1;
    }
    return 0;
}

SDL_Surface* ReadWith(SDL_Surface* (*reader)(SDL_RWops*), const unsigned char* bytes, long size, const char* format)
{
    // SDL counts the bytes of a memory source in an int.
    if (size > INT_MAX) {
        SDL_SetError("%s file too large", format);
        return NULL;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes, (int)size);
    if (source == NULL)
        return NULL;
    SDL_Surface* picture = reader(source);
    SDL_RWclose(source);
    if (picture == NULL && SDL_GetError()[0] == '\0')
        SDL_SetError("Unreadable %s file", format);
    return picture;
}

SDL_Surface* LoadPictureBytes(const unsigned char* bytes, long size)
{
    if (IsBmp(bytes, size)) {
        if (!IsWholeBmpHeader(bytes, size)) {
            SDL_SetError("%s", "Cut or damaged BMP file");
            return NULL;
        }
        return ReadWith(IMG_LoadBMP_RW, bytes, size, "BMP");
    }
    if (IsPng(bytes, size)) {
        if (!IsWholePng(bytes, size)) {
            SDL_SetError("%s", "Cut or damaged PNG file");
            return NULL;
        }
        return ReadWith(IMG_LoadPNG_RW, bytes, size, "PNG");
    }
    // What SDL_image says of a format it does not know.
    SDL_SetError("%s", "Unsupported image format");
    return NULL;
}

}

SDL_Surface* LoadPictureFile(const char* path)
{
    SDL_ClearError();
    long failedAllocation = 0, size = 0;
    char* bytes = ReadWholeFile(path, failedAllocation, size);
    if (bytes == NULL) {
        if (failedAllocation != 0)
            SDL_SetError("Unable to allocate %ld bytes for %s", failedAllocation, path);
        else if (access(path, R_OK) == 0)
            // A folder, or something else that is no file.
            SDL_SetError("%s", "Unsupported image format");
        else
            SDL_SetError("Couldn't open %s", path);
        return NULL;
    }
    SDL_Surface* picture = LoadPictureBytes(reinterpret_cast<unsigned char*>(bytes), size);
    free(bytes);
    return picture;
}
