#include "guard/cheappattern.h"

#include <string.h>

namespace {

const int MaxDepth = 16;

int IsRepetition(char c) { return c == '*' || c == '+' || c == '?'; }

// What is known of an open group.
struct OpenGroup {
    int holdsRepetition;
    int holdsBroadAtom;
    // A search can begin where the group opened, with nothing read.
    int startReachable;
    // One of its branches so far can match the empty text.
    int nullableBranch;
    // Its branches so far, the atoms of the one being read, and whether a
    // finished one was short.
    int branches;
    int branchAtoms;
    int shortBranch;
};

// A group of this many branches, one of them this short, is broad: like a
// bracket, it lets nearly every position of a title start a search.
const int ManyBranches = 3;
const int ShortBranchAtoms = 2;

// Index of the "]" that closes the bracket opened at `i`; 0 when none does.
size_t BracketEnd(const char* pattern, size_t i)
{
    i++;
    if (pattern[i] == '^')
        i++;
    if (pattern[i] == ']')
        i++;
    while (pattern[i] != '\0' && pattern[i] != ']') {
        if (pattern[i] == '[' && (pattern[i + 1] == ':' || pattern[i + 1] == '=' || pattern[i + 1] == '.')) {
            char kind[3] = { pattern[i + 1], ']', '\0' };
            const char* end = strstr(pattern + i + 2, kind);
            if (end == NULL)
                return 0;
            i = (size_t)(end - pattern) + 2;
            continue;
        }
        i++;
    }
    return pattern[i] == ']' ? i : 0;
}

}

// A "|" outside every group.
int HasTopLevelBranches(const char* pattern)
{
    int depth = 0;
    for (size_t i = 0; pattern[i] != '\0'; i++) {
        if (pattern[i] == '\\' && pattern[i + 1] != '\0')
            i++;
        else if (pattern[i] == '[' && BracketEnd(pattern, i) != 0)
            i = BracketEnd(pattern, i);
        else if (pattern[i] == '(')
            depth++;
        else if (pattern[i] == ')')
            depth--;
        else if (pattern[i] == '|' && depth == 0)
            return 1;
    }
    return 0;
}

int IsEscapedAnchor(char c)
{
    return c == 'b' || c == 'B' || c == '<' || c == '>' || c == '`' || c == '\'';
}

int IsEscapedBroadAtom(char c) { return c == 'w' || c == 'W' || c == 's' || c == 'S'; }


int PatternCheapByConstruction(const char* pattern)
{
    if (strlen(pattern) > (size_t)CheapPatternLength)
        return 0;
    OpenGroup groups[MaxDepth + 1];
    int depth = 0;
    memset(&groups[0], 0, sizeof groups[0]);
    groups[0].startReachable = 1;
    // A search tries every position of the text its first characters allow,
    // at a cost of its own each time, and a broad repetition reached from
    // there with nothing read before it reads on to the end from each:
    // quadratic in the text. Only a pattern of one branch that starts with
    // "^" or ".*" (which the library tries once per text) keeps that away.
    int oneBranch = !HasTopLevelBranches(pattern);
    int leadingAnyRun = pattern[0] == '.' && pattern[1] == '*' && oneBranch;
    int anchored = pattern[0] == '^' && oneBranch;
    int reach = 1;
    // The same for the last atom or group read, before it was read.
    int reachBeforeAtom = 0;
    int lastBroad = 0;
    int lastWasGroupWithRepetition = 0;
    // Neither a repetition nor an anchor is repeated in this class ("A++",
    // "^*"), nor do more than two anchors follow each other ("^$" may).
    int lastWasRepetition = 0;
    int lastWasAnchor = 0;
    int broadAtoms = 0;
    int anchors = 0;
    int broadRunRead = 0;
    for (size_t i = 0; pattern[i] != '\0'; i++) {
        char c = pattern[i];
        int anchor = 0;
        int atom = 0;
        int broad = 0;
        int groupWithRepetition = 0;
        char next = '\0';
        if (IsRepetition(c)) {
            if (lastWasGroupWithRepetition || lastWasRepetition || lastWasAnchor || i == 0)
                return 0;
            if (c != '?' && lastBroad && reachBeforeAtom && !anchored && !(leadingAnyRun && i == 1))
                return 0;
            groups[depth].holdsRepetition = 1;
            if (c != '?' && lastBroad)
                broadRunRead = 1;
            if (c != '+')
                reach = reach || reachBeforeAtom;
        } else if (c == '{') {
            return 0;
        } else if (c == '\\') {
            next = pattern[++i];
            if (next == '\0' || (next >= '0' && next <= '9'))
                return 0;
            anchor = IsEscapedAnchor(next);
            broad = IsEscapedBroadAtom(next);
            atom = !anchor;
        } else if (c == '^' || c == '$') {
            anchor = 1;
        } else if (c == '.') {
            atom = broad = 1;
        } else if (c == '[') {
            // Even [A-Z] matches nearly every character of an upper-cased title.
            atom = broad = 1;
            size_t end = BracketEnd(pattern, i);
            if (end == 0)
                return 0;
            i = end;
        } else if (c == '(') {
            if (depth == MaxDepth)
                return 0;
            groups[depth].branchAtoms++;
            OpenGroup& group = groups[++depth];
            memset(&group, 0, sizeof group);
            group.startReachable = reach;
            group.branches = 1;
        } else if (c == '|') {
            if (depth == 0 && reach)
                return 0;
            OpenGroup& group = groups[depth];
            group.nullableBranch = group.nullableBranch || reach;
            group.shortBranch = group.shortBranch || group.branchAtoms <= ShortBranchAtoms;
            group.branches++;
            group.branchAtoms = 0;
            reach = group.startReachable;
        } else if (c == ')') {
            if (depth == 0)
                return 0;
            OpenGroup& group = groups[depth--];
            int nullable = group.nullableBranch || reach;
            group.shortBranch = group.shortBranch || group.branchAtoms <= ShortBranchAtoms;
            if (group.branches >= ManyBranches && group.shortBranch && !group.holdsBroadAtom) {
                group.holdsBroadAtom = 1;
                if (++broadAtoms > CheapPatternBroadAtoms)
                    return 0;
                // Where a search can begin it must end its branch of the
                // whole pattern, as a broad atom must.
                if (group.startReachable && !anchored && !(depth == 0 && (pattern[i + 1] == '|' || pattern[i + 1] == '\0')))
                    return 0;
            }
            reachBeforeAtom = group.startReachable;
            reach = group.startReachable && nullable;
            lastBroad = group.holdsBroadAtom;
            groupWithRepetition = group.holdsRepetition;
            groups[depth].holdsRepetition = groups[depth].holdsRepetition || group.holdsRepetition;
            groups[depth].holdsBroadAtom = groups[depth].holdsBroadAtom || group.holdsBroadAtom;
        } else {
            atom = 1;
        }
        int searchStart = reach && !anchored && !(leadingAnyRun && i == 0);
        // There a broad atom must end its branch of the whole pattern, where
        // it matches at once, and an anchor other than a word's start
        // cannot stand.
        if (searchStart && broad && !(depth == 0 && (pattern[i + 1] == '|' || pattern[i + 1] == '\0')))
            return 0;
        if (searchStart && anchor && c != '^' && next != 'b' && next != '<')
            return 0;
        if (atom)
            groups[depth].branchAtoms++;
        // After a broad run, a context assertion or an end anchor can make
        // every search read on to the end of the text, from every start.
        if (anchor && c != '^' && broadRunRead)
            return 0;
        if (atom) {
            // A broad atom lets a search begin nearly anywhere all the same.
            reachBeforeAtom = reach;
            reach = reach && broad;
            lastBroad = broad;
            if (broad) {
                groups[depth].holdsBroadAtom = 1;
                if (++broadAtoms > CheapPatternBroadAtoms)
                    return 0;
            }
        }
        if (anchor && (lastWasAnchor == 2 || ++anchors > CheapPatternAnchors))
            return 0;
        lastWasAnchor = anchor ? lastWasAnchor + 1 : 0;
        lastWasRepetition = IsRepetition(c);
        lastWasGroupWithRepetition = groupWithRepetition;
    }
    // A branch that matches the empty text beside others lets the search
    // try every position.
    if (reach && HasTopLevelBranches(pattern))
        return 0;
    return depth == 0;
}
