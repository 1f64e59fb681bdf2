// Filter values the selector reads otherwise than they look: a list cut at
// a character that cannot be in an unquoted value, and letters beyond
// ASCII whose case the comparison does not fold (it folds a to z only).
#ifndef GAMESIFTER_CHECK_VALUEWARNINGS_H
#define GAMESIFTER_CHECK_VALUEWARNINGS_H

// At a filter line's value text (`exclude` 0) or its EXCLUDE pattern (1)
// as written, at its place, before the selector reads it.
void NoteFilterValueRead(const char* text, int field, int op, int exclude);

// The values noted in enabled groups; after ReadCard and
// WarnAboutUtf8Files.
void WarnAboutFilterValues();

#endif
