// The C library's regcomp copies whatever "+" and "{n,m}" repeat, so
// stacked repetitions make its automaton grow exponentially, and the
// epsilon closures it computes for every node grow with the square of the
// nullable parts nested in repetitions; matching keeps a state for every
// set of nodes the texts lead to, which after a loop can be one for nearly
// every character of the catalogue. This estimates all of it before a
// pattern is compiled, so that only the patterns that would really cost
// the console its memory or minutes are refused.
#ifndef GAMESIFTER_PATTERNSIZE_H
#define GAMESIFTER_PATTERNSIZE_H

struct PatternCost {
    // Automaton nodes, every copy counted.
    double nodes;
    // Entries of all the nodes' epsilon closures together.
    double closures;
    // Nodes visited again and again on epsilon paths into loops.
    double loopWalks;
    // Closure entries merged on those walks.
    double loopWalkEntries;
    // Nodes copied because an anchor stands before them.
    double anchorCopies;
    // States of the automaton matching the catalogue's texts may build.
    double matchStates;
    // Nodes held and closure entries merged by the states matching builds.
    double matchEntries;
    int backReferences;
    int repetitions;
    // What compiling it would take the console, from the figures above.
    double bytes;
    double seconds;
};

// What regcomp (extended syntax, no sub-matches) would build for `pattern`.
// Figures grow past any budget for the costliest patterns rather than
// overflow.
PatternCost EstimatePatternCost(const char* pattern);

// 1 when compiling `pattern` or matching game texts with it would take the
// console more memory or time than a filter may.
int PatternTooCostly(const char* pattern);

// Why PatternTooCostly refuses `pattern`, in words for the card's author,
// into `reason` (`size` bytes); an empty text when it does not.
void DescribePatternCost(const char* pattern, char* reason, int size);

#endif
