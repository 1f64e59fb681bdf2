/*
 * Turns the lines of a settings file into entries of two tables, ButtonOfKey for keys and
 * PadButtonNamed for pad buttons. ReadKeyFile finds and loads the file, ReadKeyLines cuts it into
 * lines, and ReadLine checks one line completely before it stores anything, so a refused line
 * changes nothing. The defaults must be in ButtonOfKey beforehand, since SetDefaultKeys overwrites
 * the whole table and would wipe out what was read here.
 */
#include "platform/desktop_keyfile.h"

#include "data/wholefile.h"
#include "platform/desktop_keys.h"
#include "platform/desktop_pad.h"
#include "platform/desktop_settingsfolder.h"

#include <SDL.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The console's buttons by number, as the screens and the README name them.
const char* const ButtonNames[DesktopButtonCount] = {
    "up", "up-left", "left", "down-left", "down", "down-right", "right", "up-right", "start", "select",
    "l", "r", "b", "a", "y", "x", "volume-up", "volume-down", "stick",
};

// A console button named by `text`: 0 to 18, or -1 for "none"; -2 for no button.
int ReadButton(const char* text)
{
    if (strcasecmp(text, "none") == 0)
        return -1;
    for (int b = 0; b < DesktopButtonCount; b++)
        if (strcasecmp(text, ButtonNames[b]) == 0)
            return b;
    char* end = NULL;
    long number = strtol(text, &end, 10);
    // strtol would also take a sign or leading blanks; the digit test refuses them, so the number
    // cannot be negative. "13" gives 13, while "19", "-1" and "3x" fall through to -2.
    if (end != text && *end == '\0' && isdigit((unsigned char)text[0]) && number < DesktopButtonCount)
        return (int)number;
    return -2;
}

// The key SDL names `text`, or SDLK_UNKNOWN. SDL calls every key it has
// no name for "unknown key".
SDLKey ReadKeyName(const char* text)
{
    if (strcasecmp(text, "unknown key") == 0)
        return SDLK_UNKNOWN;
    // Tries SDL's name for each key in turn without regard to case; the result lies inside
    // ButtonOfKey, so callers may index with it.
    for (int key = SDLK_FIRST + 1; key < SDLK_LAST; key++)
        if (strcasecmp(SDL_GetKeyName((SDLKey)key), text) == 0)
            return (SDLKey)key;
    return SDLK_UNKNOWN;
}

// Cuts the blanks off both ends of `text`, in place.
char* Trimmed(char* text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    size_t length = strlen(text);
    // The carriage return is cut too, so a file with Windows line ends reads the same.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r'))
        text[--length] = '\0';
    return text;
}

// One line, or what is wrong with it in `problem` (false).
int ReadLine(char* line, char* problem, size_t size)
{
    char* equals = strchr(line, '=');
    // The blank after the word is required, so "keyz = A" is refused. When three characters match,
    // line[3] is at worst the terminator, so reading it stays in bounds.
    int isKey = strncasecmp(line, "key", 3) == 0 && (line[3] == ' ' || line[3] == '\t');
    int isPad = strncasecmp(line, "pad", 3) == 0 && (line[3] == ' ' || line[3] == '\t');
    if (equals == NULL || (!isKey && !isPad)) {
        snprintf(problem, size, "\"%.80s\" is not \"key NAME = BUTTON\" nor \"pad N = BUTTON\"", line);
        return 0;
    }
    *equals = '\0';
    // With the "=" overwritten by a terminator, one buffer holds two strings: "key left ctrl = 13"
    // gives the name "left ctrl" and the value "13".
    char* name = Trimmed(line + 3);
    char* value = Trimmed(equals + 1);
    int button = ReadButton(value);
    if (button == -2) {
        snprintf(problem, size, "no console button is called \"%.40s\" (0 to 18, a name such as A or START, or none)",
                 value);
        return 0;
    }
    if (isKey) {
        SDLKey key = ReadKeyName(name);
        if (key == SDLK_UNKNOWN) {
            snprintf(problem, size, "no key is called \"%.40s\"", name);
            return 0;
        }
        // Refused even when the button is "none".
        if (key == SDLK_F11 || key == SDLK_F12) {
            snprintf(problem, size, "%s is the window's own (F11 full screen, F12 the screenshot)", SDL_GetKeyName(key));
            return 0;
        }
        // A later line for the same key replaces an earlier one, and "none" stores -1, which takes
        // a default away.
        ButtonOfKey[key] = (signed char)button;
        return 1;
    }
    char* end = NULL;
    long pad = strtol(name, &end, 10);
    // The same digit test as for console buttons keeps the index from 0 to PadButtonLimit - 1.
    if (end == name || *end != '\0' || !isdigit((unsigned char)name[0]) || pad >= PadButtonLimit) {
        snprintf(problem, size, "no pad button is called \"%.40s\" (0 to %d)", name, PadButtonLimit - 1);
        return 0;
    }
    // This only records the wish: MapPad copies it into ButtonOfPad, so it takes effect when
    // MapPad next runs.
    PadButtonNamed[pad] = (signed char)button;
    return 1;
}

}

void ReadKeyLines(const char* text, const char* fileName)
{
    // Blank lines and notes are counted as well, so the number reported is the line's place in the
    // file.
    int number = 0;
    for (const char* at = text; *at != '\0';) {
        const char* end = strchr(at, '\n');
        size_t length = end != NULL ? (size_t)(end - at) : strlen(at);
        number++;
        // A copy, because trimming and splitting write terminators into the line while the text is
        // const.
        char line[256];
        // A line too long for any key's name is wrong as a whole.
        snprintf(line, sizeof line, "%.*s", (int)(length < sizeof line ? length : sizeof line - 1), at);
        char* content = Trimmed(line);
        char problem[200];
        // The longest line accepted has 255 characters; at 256 the copy has already been cut
        // short, so its content is not used.
        if (length >= sizeof line)
            fprintf(stderr, "gamesifter: %s:%d: a line of %lu characters is no key's; it is left out\n", fileName,
                    number, (unsigned long)length);
        else if (content[0] != '\0' && content[0] != '#' && !ReadLine(content, problem, sizeof problem))
            fprintf(stderr, "gamesifter: %s:%d: %s; the line is left out\n", fileName, number, problem);
        // Steps by the full length, not the copy's, so the rest of an overlong line is not read as
        // a new one.
        at += length;
        if (*at == '\n')
            at++;
    }
}

void ReadKeyFile()
{
    char path[4096];
    if (!SettingsFilePath("keys.cfg", path, sizeof path, 0))
        return;
    struct stat status;
    // Having no key file is no error: the keys stay as they are, without a message.
    if (stat(path, &status) != 0)
        return;
    long failedAllocation = 0;
    char* text = ReadWholeFile(path, failedAllocation);
    if (text == NULL) {
        fprintf(stderr, "gamesifter: cannot read %s; the default keys instead\n", path);
        return;
    }
    printf("Reading keys from %s\n", path);
    ReadKeyLines(text, path);
    free(text);
}
