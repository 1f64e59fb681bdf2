#include "data/wholefile.h"

#include "data/regularfile.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

char* ReadWholeFile(const char* path, long& failedAllocation)
{
    long size = 0;
    return ReadWholeFile(path, failedAllocation, size);
}

char* ReadWholeFile(const char* path, long& failedAllocation, long& bytesRead)
{
    failedAllocation = 0;
    bytesRead = 0;
    int notRegular = 0;
    int descriptor = OpenRegularFile(path, notRegular);
    if (descriptor < 0)
        return NULL;
    FILE* file = fdopen(descriptor, "rb");
    if (file == NULL) {
        close(descriptor);
        return NULL;
    }
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return NULL;
    }
    char* text = NULL;
    if (size <= LONG_MAX - 10)
        text = static_cast<char*>(malloc((size_t)size + 10));
    if (text == NULL) {
        failedAllocation = size <= LONG_MAX - 10 ? size + 10 : LONG_MAX;
        fclose(file);
        return NULL;
    }
    size_t read = fread(text, 1, (size_t)size, file);
    fclose(file);
    text[read] = '\0';
    bytesRead = (long)read;
    return text;
}
