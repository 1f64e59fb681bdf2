/*
 * Formats each message into a fixed stack buffer and writes it to standard output; a modal box is
 * then drawn and blocks until a press. FatalError goes through MessageBox and then StopProgram, so
 * both ReportSink hooks are consulted on its way. MessageBox prints its console line before it
 * looks at the sink, so that line appears with or without one.
 */
#include "report/report.h"

#include "gfx/fonts.h"
#include "gfx/screen.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <stdarg.h>
#include <stdio.h>

ReportSinkRecord ReportSink;

namespace {

const int ButtonCount = 19;

// SDL_KEYDOWN and SDL_JOYBUTTONDOWN close the box; everything else is dropped.
void WaitForPress()
{
    SDL_Event event;
    for (;;) {
        // The pad is read here too, so that a press reaches the queue in
        // every build, not only where SDL pumps the joystick itself.
        PlatformUpdateButtons();
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_JOYBUTTONDOWN)
                return;
        }
    }
}

}

void LogLine(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    fprintf(stdout, "%s\n", text);
}

void MessageBox(const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    fprintf(stdout, "Pause: %s\n", text);
    if (ReportSink.messageBox != NULL) {
        ReportSink.messageBox(text);
        return;
    }

    if (ScreenSurface == NULL)
        InitVideo();
    SDL_FillRect(ScreenSurface, NULL, 0);
    gfxPrimitivesSetFont(Font7x13Bold, 7, 13);
    stringRGBA(ScreenSurface, 10, 20, text, 255, 255, 255, 255);
    PlatformFlip(ScreenSurface);

    // WaitForPress needs pad presses as queued events, so they are switched on for the box and the
    // caller's setting is put back afterwards.
    int remembered = SDL_JoystickEventState(SDL_QUERY);
    SDL_JoystickEventState(SDL_ENABLE);
    // A button held since before the box must come up first, and the closing press must end before
    // the caller reads buttons again.
    WaitForButtonRelease();
    WaitForPress();
    WaitForButtonRelease();
    SDL_JoystickEventState(remembered);
}

void WaitForButtonRelease()
{
    for (;;) {
        PlatformUpdateButtons();
        int held = 0;
        for (int button = 0; button < ButtonCount && !held; button++)
            held = PlatformButton(JoystickHandle, button);
        if (!held)
            return;
        PlatformDelay(50);
    }
}

void FatalError(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The text is already formatted, so it is passed as an argument: a percent sign in it would
    // otherwise start a conversion.
    MessageBox("%s", text);
    StopProgram();
}

void StopProgram()
{
    if (ReportSink.fatalStop != NULL)
        ReportSink.fatalStop();
    PlatformExit(0);
}
