// Handing the process over to another program by exec.
#ifndef GAMESIFTER_LAUNCHEXEC_H
#define GAMESIFTER_LAUNCHEXEC_H

// Replaces the process with `path`, every signal at its default and none
// blocked in the program that follows: SDL leaves SIGALRM ignored, the
// selector itself SIGPIPE, and an ignored signal outlives exec. Returns only when the exec failed, with
// the selector's own signal handling back as it was.
int ExecProgram(const char* path, char* const argv[]);

#endif
