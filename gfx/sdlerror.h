// SDL's error text, always formatted here: SDL 1.2's own formatter knows
// no length modifiers, so a "%ld" given to SDL_SetError takes the next
// argument's place and a "%s" after it reads a number as a pointer.
#ifndef GAMESIFTER_SDLERROR_H
#define GAMESIFTER_SDLERROR_H

#include "report/report.h"

void SetSdlError(const char* format, ...) GAMESIFTER_PRINTF(1, 2);

#endif
