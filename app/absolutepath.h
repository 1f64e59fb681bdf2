// Paths that stay right after the current directory changes.
#ifndef GAMESIFTER_ABSOLUTEPATH_H
#define GAMESIFTER_ABSOLUTEPATH_H

// Writes `path` as seen from the current directory into `absolute` (`size`
// bytes): a relative path joined to the current directory, an absolute one
// unchanged. Returns 0 when the current directory cannot be named or the
// result does not fit; `absolute` then holds `path` unchanged (cut to fit).
int MakeAbsolutePath(const char* path, char* absolute, int size);

#endif
