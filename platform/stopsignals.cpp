#include "platform/stopsignals.h"

#include "platform/platform.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

namespace {

volatile sig_atomic_t StopSignal = 0;

// Noting the signal is all a handler may safely do: it can arrive in the
// middle of stdio or SDL. The program ends from its own loop instead.
void NoteStopSignal(int signal) { StopSignal = signal; }

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "SIGTERM";
    }
}

}

void CatchStopSignals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // A console write that the signal interrupts goes on rather than fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    // A closing terminal, and the quit key, end it the same way.
    sigaction(SIGHUP, &action, NULL);
    sigaction(SIGQUIT, &action, NULL);
    // A console that went away (gamesifter | head -5) fails the write that
    // meets it, and nothing else: the program goes on. The programs it
    // starts get SIGPIPE back at its default (see app/launchexec.h).
    signal(SIGPIPE, SIG_IGN);
}

void EndIfStopSignalled()
{
    if (StopSignal == 0)
        return;
    printf("Exiting on %s\n", SignalName(StopSignal));
    // Gives the console its screen and keyboard back.
    SDL_Quit();
    PlatformExit(0);
}

int StopSignalled() { return StopSignal != 0; }
