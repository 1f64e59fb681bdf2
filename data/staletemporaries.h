// The temporary files of replacements whose process died before it could
// finish (a power cut or a kill during a save): each stays on the card as
// <file>.gamesifter-tmp-XXXXXX beside the file it was to replace, a name no
// one gives a backup of their own, which is never touched. A replacement holds a
// lock on its temporary while it writes, so a live one is never taken for
// a leftover, not even one of a second selector in the same folder.
#ifndef GAMESIFTER_STALETEMPORARIES_H
#define GAMESIFTER_STALETEMPORARIES_H

// What a temporary's name has between the file's name and mkstemp's six
// letters or digits.
extern const char TemporaryNameInfix[];

// 1 when `name` is `fileName`, TemporaryNameInfix and six letters or
// digits: a name that mkstemp makes for a temporary of that file.
int IsTemporaryNameOf(const char* name, const char* fileName);

// Takes the lock of a temporary just made, for as long as `descriptor` is
// open. Without locks (a file system that has none) it goes on unlocked.
void HoldTemporary(int descriptor);

// 1 when `path` is a regular file (not a link) that no process holds and
// that was last written long enough ago; a temporary is only made before
// its lock is taken, and the age covers that moment.
int IsStaleTemporary(const char* path);

// Removes the stale temporaries of the file `path`: regular files of
// IsTemporaryNameOf's form in its folder. Links and anything else are left,
// and no link is followed. Returns how many were removed.
int RemoveStaleTemporaries(const char* path);

// Calls `found` with the path of every regular file in the folder of `path`
// whose name is one of `path`'s temporaries, held or not; returns how many.
int ListTemporaries(const char* path, void (*found)(const char* temporaryPath, void* context), void* context);

// Calls `found` with the path of everything else in the folder of `path`
// whose name is `path`'s file name, a dot and more (a user's own backup,
// a temporary of an older selector); returns how many. Nothing removes them.
int ListOtherFilesBeside(const char* path, void (*found)(const char* otherPath, void* context), void* context);

#endif
