#include "gfx/sdlerror.h"

#include <SDL.h>
#include <stdarg.h>
#include <stdio.h>

void SetSdlError(const char* format, ...)
{
    // SDL keeps at most 128 characters of an error's text.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    SDL_SetError("%s", text);
}
