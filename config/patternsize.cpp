#include "config/patternsize.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// Groups are read recursively, a few frames to a level: the figures of a
// part are kept out of those frames so that deep nesting fits the stack.
#if defined(__GNUC__)
#define OUT_OF_LINE __attribute__((noinline))
#else
#define OUT_OF_LINE
#endif

// Nodes by how many characters must be read before them, four to a bucket;
// a game's text reaches no further than the last.
const int NearBuckets = 16;
const int CharactersPerBucket = 4;

// Each part of a pattern is summed up as the C library builds it: a tree
// whose leaves, alternatives and stars become automaton nodes (groups
// vanish without sub-matches), "+" and intervals pasted in as copies. What
// regcomp then does for a node depends on what follows the part, and
// linearly so; each figure below is therefore kept as its own part plus a
// factor of the same figure of what follows.
struct Part {
    double nodes;
    int nullable;
    // 0 when regcomp keeps no tree for it (nothing, or what "{0}" drops).
    int present;
    // The epsilon closure of the entry (the nodes reached from it without
    // reading a character), without what follows the part.
    double entry;
    // The sum of the closures of the nodes, and how many of those closures
    // take in the entry of what follows.
    double closures;
    double closuresByFollow;
    // The sum of the closures of the entry's nodes, and how many take in
    // the entry of what follows.
    double entryClosures;
    double entryClosuresByFollow;
    // An anchor copies its closure with the closures of those copies: the
    // nodes and closure entries of all such copies, as their own part and
    // factors of what follows's entry (e) and entry closures (c).
    double anchorNodes;
    double anchorNodesByEntry;
    // Where a copy forks (an alternative or a star), regcomp looks for an
    // earlier copy among those made so far: the forks in the entry, and
    // the forks copied, with their factor of what follows's entry forks.
    double entryForks;
    // The steps of all epsilon paths from the entry, each node counted
    // once per path that reaches it: what an anchor's copying walks.
    double entryWalk;
    double anchorForks;
    double anchorForksByEntry;
    double anchorClosures;
    double anchorClosuresByEntry;
    double anchorClosuresByEntryClosures;
    // A repetition that can repeat nothing is a loop of epsilon moves, and
    // regcomp keeps no closure that runs into such a loop: it walks every
    // epsilon path into it again for each node it starts from. `paths`
    // counts the epsilon paths through the part, `loopPaths` those from
    // its entry into a loop, and `walks` the sum of those over the part's
    // epsilon nodes; `pathsFromNodes` is the sum over its epsilon nodes of
    // the paths to its exit, the factor of what follows's loop paths.
    // `regionPaths` is the most of those in a stretch of nothing to read
    // from the entry, whether it ends at the exit or at a character: what
    // an anchor before the part walks, however the pattern groups it.
    double paths;
    double loopPaths;
    double walks;
    double pathsFromNodes;
    double regionPaths;
    // Each walk merges the closures it meets: the walks, each weighed by
    // the closures it passes, those of the part it walks into and of the
    // nullable end of the part it comes from (`tailEntry`).
    double walkEntries;
    double tailEntry;
    double anchors;
    // Matching builds a state of the automaton for each set of nodes the
    // text leads to, and after a loop the set records which of the broad
    // nodes (classes, ".") that follow were matched by the last characters:
    // up to two to the power of their count. Counts of broad nodes on the
    // longest path from the entry to a loop (`lead`), from the entry to the
    // exit without a loop (`through`) and from a loop to the exit
    // (`trail`), -1 for no such path; `windowStates` sums the states of
    // the stretches from a loop to a loop with two broad nodes or more, and
    // `narrowWindows` counts the others: a text's position picks their
    // states, so together they have no more than its characters.
    double lead;
    double through;
    double trail;
    double windowStates;
    double narrowWindows;
    // The same paths counted in nodes of any kind, and the most nodes of
    // a stretch from a loop: how many places of it the text may have
    // reached at once, each a state of its own.
    double leadNodes;
    double throughNodes;
    double trailNodes;
    double longestWindow;
    // Building a state merges the closures of the nodes that follow each
    // of its nodes. Game texts walk far only through broad nodes, whose
    // states are built for nearly every place of every text: literals are
    // walked only where a text spells them. `followClosures` sums those
    // closures over the part's broad nodes, and `followClosuresByFollow`
    // counts the ones that take in the entry of what follows. `width`
    // bounds the broad nodes one state holds: a part whose length varies
    // lets what follows it run from several places at once. `reach` is the
    // most broad nodes on a path, unbounded through a loop of them.
    double followClosures;
    double followClosuresByFollow;
    double width;
    double reach;
    double shortest;
    double longest;
    // Broad nodes of varying, bounded length before a wide part leave it in
    // as many alignments as their lengths, each a state of its own for every
    // character read by a search from each place: "..{0,38}[^ ]{0,231}"
    // has one for each place of the last space among the last 39
    // characters.
    double alignments;
    // Which class all the part's broad nodes have: 0 for none, -1 for more
    // than one. Dots before dots align with each other in one way only.
    double broadClass;
    double near[NearBuckets];
};

// Parsing as the C library does, a group at a time; deeper nesting is
// refused without reading further.
const int DepthLimit = 1000;
// The largest count of an interval; a larger one does not compile.
const long LargestCount = 32767;
// Copies past this many nodes are not worth counting: far over budget.
const double BuildLimit = 1e5;

// What regcomp takes, measured on a desktop PC (2.6 GHz, 64-bit glibc 2.36)
// over random patterns of up to 4023 characters (bench/pattern_cost): at
// most this much per node, closure entry, walk into a loop and copy
// compared at each fork an anchor copies. The 32-bit library takes 65 to
// 95% of the memory, so the bytes stand for the console as they are; the
// console's 200 MHz ARM920T is taken as 150 times slower.
const double BaseBytes = 50000;
const double BytesPerNode = 300;
const double BytesPerClosureEntry = 12;
const double BaseSeconds = 500e-6;
const double SecondsPerNode = 250e-9;
const double SecondsPerClosureEntry = 15e-9;
const double SecondsPerWalk = 100e-9;
const double SecondsPerWalkEntry = 15e-9;
const double SecondsPerAnchorForkAndCopy = 0.5e-9;
const double ConsoleSlowdown = 150;
// A filter may take 14 MB of the console's 64 and hold up start-up for
// three seconds. Measured here: an alternation of 513 names in 4000
// characters takes 4.9 MB and 3.3 ms (4.7 MB with the 32-bit library), one
// of 1005 three-letter names 8.5 MB and 3.5 ms; 2012 one-letter names
// would take 33 MB and are refused. Over 504,000 accepted random patterns
// of up to 4023 characters (pattern_cost random, seeds 1701 to 1714, 500
// texts), the costliest to compile took 8.2 ms ("(.{4,}| ?){4,303}"),
// 1.2 s on the console, and the largest peak was 11.6 MB ("(B*|2?){2,253}",
// which kept 11.4 MB after matching). Matched again against the 2000
// texts, the slowest took 45 ms (".*A?$\b0*|A[A-Z][A-Z]1++0"), about 7 s on
// the console: an end of the text and a word boundary after a loop are
// not weighed yet. Over 84,000 more on the model as it stands (seeds 1801
// to 1814) the slowest took 29 ms (".{4,}+\b ?$|2.{4,}."). Before matching
// was estimated, accepted patterns took up to 1.1 s here.
const double MemoryBudget = 14e6;
const double TimeBudget = 3;
// Matching keeps every state it builds: a table of 256 transitions (twice
// that when word boundaries need the next character's kind), and the nodes.
// The catalogue's 2000 games with texts of up to 60 characters lead to no
// more states than their characters.
const double CatalogueGames = 2000;
const double TextCharacters = 61;
const double TextStates = CatalogueGames * TextCharacters;
// A search reads on from each place of a text while the pattern may
// still match: half the text on average, for texts of 30 characters.
// ".{0,60}Q", which no game matches, reads 900,000 characters of the 2000
// texts in 5.5 ms, about 6 ns each; 8 leaves room for the timing's noise.
const double TextLength = 30;
const double SecondsPerStep = 8e-9;
// A search that begins with "^" is tried at the start of each text only.
// Where a condition on the text's ends stands among the nodes a state
// holds, each character read checks it against every node: ".+^" takes
// twice as long as ".{0,60}Q", ".+B?[A-Z]*E{0,14}^\b" with its 30 nodes
// eight times, and "[^ ]{0,199}$" reads 94 ms where ".{0,60}Q" reads 5.5.
const double NodesPerStep = 4;
// ".?$[A-Z]?{3,54}" sets off from each of 60,000 places with 2762 copies
// and takes 0.38 s, ".?$[A-Z]?{3,10}" with 78 copies 20 ms; "A{0,286}$"
// with the 572 nodes of its closure takes 30 ms.
const double SecondsPerStartCopy = 4e-9;
const double BytesPerState = 2600;
const double BytesPerWordState = 4700;
const double SecondsPerState = 5e-6;
const double SecondsPerStateLookup = 25e-9;
// A state keeps its nodes, a few times over; building one merges the
// closures of its nodes' followers, 5 to 17 ns an entry here (".{0,11}
// {3,122}EEC" merges 5.2e7 entries in 0.55 s, "[^ ]3?.{0,12}{2,101}.+D
// [^ ]{3}C{4,}" 7.4e7 in 0.89 s, ".{0,12}{2,101}Q" 2.3e7 in 0.17 s); 20
// leaves room for what the estimate of the entries misses.
const double BytesPerStateNode = 8;
const double SecondsPerStateEntry = 20e-9;
// A piece whose states hold this many broad nodes is wide. Matched after
// ".{2,301}", "\bQ" and "$" take 2 to 4 times as long as "Q", and "^",
// which can never hold there, 30 times; the factors are fitted to those
// times over the states' part of the cost.
const double WideState = 16;
const double WordContexts = 2;
const double EndContexts = 10;
const double StartContexts = 200;

struct Scan {
    const unsigned char* at;
    int depth;
    // Tree nodes made so far, every copy included; the copying stops past
    // BuildLimit.
    double built;
    int refused;
    int backReferences;
    int repetitions;
    // Anchors in copies made by repetitions: each may double the copies
    // regcomp makes for the anchors around it.
    double repeatedAnchors;
    int anchorOnLoop;
    int wordAnchors;
    // Set after a piece whose states hold many broad nodes, until a literal
    // that a text must spell. An anchor read meanwhile has the library
    // build those wide states again for each kind of place its condition
    // tells apart: `contexts` is the factor of all such anchors.
    int wide;
    double contexts;
    // A start of the text asked for after a broad piece: no text gets
    // through, so every search runs to the end of every text, checking
    // the condition against each node of its state at each character.
    int broadRead;
    int startAfterBroad;
    // An end of the text asked for after a wide piece, each character read
    // checking it against the wide state; every way into the pattern
    // beginning with "^".
    int endAfterWide;
    int startAnchored;
    // An end of the text, or a start after something optional, that a
    // search can meet before reading anything: every search, from each
    // place of each text, then sets off with the whole entry's closure and
    // all the copies regcomp made of what follows the anchor.
    int atEntry;
    int readAny;
    int copiesAtEveryStart;
    // The closure of the optional stretch read since the last piece a text
    // must match, and the largest such closure an end of the text follows:
    // a search from each place holds it all, and checks the end against it.
    double optionalEntry;
    double endClosure;
};

// Far past any budget, and small enough that no product of two figures
// overflows into a value that a zero factor would turn into nonsense.
const double Unbounded = 1e150;

double Bounded(double value) { return value < Unbounded ? value : Unbounded; }

double Longer(double a, double b) { return a > b ? a : b; }
double Shorter(double a, double b) { return a < b ? a : b; }

Part Empty()
{
    Part part;
    memset(&part, 0, sizeof part);
    part.nullable = 1;
    part.paths = 1;
    part.lead = part.trail = -1;
    part.leadNodes = part.trailNodes = -1;
    part.alignments = 1;
    return part;
}

Part Leaf(Scan& scan, int broad)
{
    scan.built += 1;
    Part part;
    memset(&part, 0, sizeof part);
    part.nodes = 1;
    part.entry = 1;
    part.closures = 1;
    part.entryClosures = 1;
    part.lead = part.trail = -1;
    part.through = broad;
    part.throughNodes = 1;
    part.leadNodes = part.trailNodes = -1;
    part.present = 1;
    part.entryWalk = 1;
    part.followClosuresByFollow = broad;
    part.width = broad;
    part.reach = broad;
    part.alignments = 1;
    part.shortest = part.longest = 1;
    part.near[0] = 1;
    return part;
}

// A node passed without reading and without condition: an empty group
// keeps its opening and closing nodes even without sub-matches.
Part Passage(Scan& scan)
{
    Part part = Leaf(scan, 0);
    part.nullable = 1;
    part.closuresByFollow = 1;
    part.entryClosuresByFollow = 1;
    part.paths = 1;
    part.pathsFromNodes = 1;
    part.regionPaths = 1;
    part.tailEntry = 1;
    part.throughNodes = 0;
    part.followClosuresByFollow = 0;
    part.width = 0;
    part.shortest = part.longest = 0;
    return part;
}

// "^", "$" and the word boundaries: passages whose condition regcomp copies
// into every node of their closure.
Part Anchor(Scan& scan, double contexts)
{
    if (scan.wide)
        scan.contexts = Bounded(scan.contexts * contexts);
    if (scan.broadRead && contexts == StartContexts)
        scan.startAfterBroad = 1;
    if (scan.wide && contexts != WordContexts)
        scan.endAfterWide = 1;
    if (scan.atEntry && (contexts == EndContexts || (contexts == StartContexts && scan.readAny)))
        scan.copiesAtEveryStart = 1;
    if (contexts == EndContexts)
        scan.endClosure = Longer(scan.endClosure, scan.optionalEntry);
    Part part = Passage(scan);
    part.anchorNodes = 1;
    part.anchorNodesByEntry = 1;
    part.anchorForksByEntry = 1;
    part.anchorClosures = 1;
    part.anchorClosuresByEntry = 1;
    part.anchorClosuresByEntryClosures = 1;
    part.anchors = 1;
    return part;
}

double Bool(int value) { return value ? 1 : 0; }


Part Bounded(Part part)
{
    double* figures[] = { &part.nodes, &part.entry, &part.closures, &part.closuresByFollow, &part.entryClosures,
                          &part.entryClosuresByFollow, &part.anchorNodes, &part.anchorNodesByEntry,
                          &part.entryForks, &part.entryWalk, &part.anchorForks, &part.anchorForksByEntry,
                          &part.anchorClosures, &part.anchorClosuresByEntry, &part.anchorClosuresByEntryClosures,
                          &part.paths, &part.loopPaths, &part.walks, &part.pathsFromNodes, &part.regionPaths,
                          &part.walkEntries, &part.tailEntry, &part.anchors,
                          &part.lead, &part.through, &part.trail, &part.windowStates, &part.narrowWindows,
                          &part.leadNodes, &part.throughNodes, &part.trailNodes, &part.longestWindow,
                          &part.followClosures, &part.followClosuresByFollow, &part.width, &part.reach,
                          &part.shortest, &part.longest, &part.alignments };
    for (size_t i = 0; i < sizeof figures / sizeof figures[0]; i++)
        *figures[i] = Bounded(*figures[i]);
    for (int i = 0; i < NearBuckets; i++)
        part.near[i] = Bounded(part.near[i]);
    return part;
}


// The epsilon paths through a part that a copy walks afresh: regcomp
// shares the copies on first branches, so no more than its entry's nodes.
double FreshPaths(const Part& part) { return part.paths < part.entry + 1 ? part.paths : part.entry + 1; }

double SameClass(double a, double b)
{
    if (a == 0)
        return b;
    if (b == 0 || a == b)
        return a;
    return -1;
}

// A class told by its text, "." and "[A-Z]" alike.
double ClassOf(const unsigned char* from, const unsigned char* to)
{
    unsigned long hash = 5381;
    for (; from < to; from++)
        hash = (hash * 33 + *from) % 1000000007UL;
    return 1 + (double)hash;
}

Part BroadLeaf(Scan& scan, const unsigned char* from)
{
    Part leaf = Leaf(scan, 1);
    leaf.broadClass = ClassOf(from, scan.at);
    return leaf;
}

// How many lengths a part's texts may have: the places from which what
// follows it may run at once.
double Lengths(const Part& part) { return part.longest >= Unbounded ? Unbounded : part.longest - part.shortest + 1; }

// The longer of two paths joined end to end, -1 when either is missing.
double Joined(double a, double b) { return a < 0 || b < 0 ? -1 : a + b; }

// A stretch from a loop with `broad` broad nodes, -1 for none.
void AddWindow(Part& part, double broad)
{
    if (broad >= 2)
        part.windowStates += broad < 400 ? pow(2.0, broad) : Unbounded;
    else if (broad >= 0)
        part.narrowWindows += 1;
}

OUT_OF_LINE Part Concatenation(const Part& a, const Part& b)
{
    // What follows `a` is `b` and then what follows both.
    Part part;
    part.nodes = a.nodes + b.nodes;
    part.nullable = a.nullable && b.nullable;
    part.present = a.present || b.present;
    part.entry = a.entry + Bool(a.nullable) * b.entry;
    part.closures = a.closures + a.closuresByFollow * b.entry + b.closures;
    part.closuresByFollow = a.closuresByFollow * Bool(b.nullable) + b.closuresByFollow;
    part.entryClosures = a.entryClosures + a.entryClosuresByFollow * b.entry + Bool(a.nullable) * b.entryClosures;
    part.entryClosuresByFollow = a.entryClosuresByFollow * Bool(b.nullable) + Bool(a.nullable) * b.entryClosuresByFollow;
    double bEntryClosures = b.entryClosures;
    // An anchor's copying walks every epsilon path through `b` afresh
    // (regcomp shares only the copies it finds on an alternative's first
    // branch), so what follows `b` is copied once for each such path.
    part.anchorNodes = a.anchorNodes + a.anchorNodesByEntry * Longer(b.entryWalk, b.regionPaths) + b.anchorNodes;
    part.anchorNodesByEntry = a.anchorNodesByEntry * FreshPaths(b) + b.anchorNodesByEntry;
    // Copies keyed by node and condition are shared, so the copies grow
    // no faster than the square of the nodes between; a bound, since the
    // sharing is not modelled.
    part.anchorNodesByEntry = Shorter(part.anchorNodesByEntry, (part.nodes + 1) * (part.nodes + 1));
    part.entryForks = a.entryForks + Bool(a.nullable) * b.entryForks;
    part.entryWalk = a.entryWalk + FreshPaths(a) * b.entryWalk;
    part.anchorForks = a.anchorForks + a.anchorForksByEntry * Longer(b.entryForks, b.regionPaths) + b.anchorForks;
    part.anchorForksByEntry = Shorter(a.anchorForksByEntry * FreshPaths(b) + b.anchorForksByEntry, (part.nodes + 1) * (part.nodes + 1));
    part.anchorClosures = a.anchorClosures + a.anchorClosuresByEntry * b.entry +
                          a.anchorClosuresByEntryClosures * bEntryClosures + b.anchorClosures;
    part.anchorClosuresByEntry = a.anchorClosuresByEntry * FreshPaths(b) +
                                 a.anchorClosuresByEntryClosures * b.entryClosuresByFollow + b.anchorClosuresByEntry;
    part.anchorClosuresByEntryClosures =
        a.anchorClosuresByEntryClosures * FreshPaths(b) + b.anchorClosuresByEntryClosures;
    part.anchorClosuresByEntry = Shorter(part.anchorClosuresByEntry, (part.nodes + 1) * (part.nodes + 1));
    part.anchorClosuresByEntryClosures = Shorter(part.anchorClosuresByEntryClosures, (part.nodes + 1) * (part.nodes + 1));
    part.paths = a.paths * b.paths;
    part.loopPaths = a.loopPaths + a.paths * b.loopPaths;
    part.walks = a.walks + a.pathsFromNodes * b.loopPaths + b.walks;
    // Closures that reach into a loop are not kept, so a walk from `a`
    // merges again the closures of the rest of `a` too.
    part.walkEntries = a.walkEntries + a.pathsFromNodes * b.loopPaths * (a.tailEntry + b.entry) + b.walkEntries;
    part.tailEntry = b.nullable ? a.tailEntry + b.entry : b.tailEntry;
    part.pathsFromNodes = a.pathsFromNodes * b.paths + b.pathsFromNodes;
    part.regionPaths = Longer(part.pathsFromNodes, Longer(a.regionPaths, Bool(a.nullable) * b.regionPaths));
    part.anchors = a.anchors + b.anchors;
    part.lead = Longer(a.lead, Joined(a.through, b.lead));
    part.through = Joined(a.through, b.through);
    part.trail = Longer(b.trail, Joined(a.trail, b.through));
    part.leadNodes = Longer(a.leadNodes, Joined(a.throughNodes, b.leadNodes));
    part.throughNodes = Joined(a.throughNodes, b.throughNodes);
    part.trailNodes = Longer(b.trailNodes, Joined(a.trailNodes, b.throughNodes));
    part.longestWindow = Longer(Longer(a.longestWindow, b.longestWindow), Joined(a.trailNodes, b.leadNodes));
    part.windowStates = a.windowStates + b.windowStates;
    part.narrowWindows = a.narrowWindows + b.narrowWindows;
    AddWindow(part, Joined(a.trail, b.lead));
    part.followClosures = a.followClosures + a.followClosuresByFollow * b.entry + b.followClosures;
    part.followClosuresByFollow = a.followClosuresByFollow * Bool(b.nullable) + b.followClosuresByFollow;
    double starts = Lengths(a);
    part.width = starts == 1 ? Longer(a.width, b.width) : a.width + Shorter(b.nodes, starts * b.width);
    part.reach = a.reach + b.reach;
    part.alignments = Longer(a.alignments, b.alignments);
    if (a.reach > 0 && starts < Unbounded && b.width >= WideState && (a.broadClass != b.broadClass || a.broadClass < 0))
        part.alignments = Longer(part.alignments, Shorter(starts, TextCharacters));
    part.broadClass = SameClass(a.broadClass, b.broadClass);
    part.shortest = a.shortest + b.shortest;
    part.longest = a.longest + b.longest;
    // Rounded down to a bucket's first distance, so never counted further.
    double shift = floor(a.shortest / CharactersPerBucket);
    for (int i = 0; i < NearBuckets; i++)
        part.near[i] = a.near[i] + (i >= shift ? b.near[i - (int)shift] : 0);
    return Bounded(part);
}

// One alternative node, whose closure takes in the entries of both.
OUT_OF_LINE Part Alternative(Scan& scan, const Part& a, const Part& b)
{
    scan.built += 1;
    Part part;
    part.nodes = a.nodes + b.nodes + 1;
    part.nullable = a.nullable || b.nullable;
    part.present = 1;
    part.entry = 1 + a.entry + b.entry;
    part.closures = part.entry + a.closures + b.closures;
    part.closuresByFollow = Bool(part.nullable) + a.closuresByFollow + b.closuresByFollow;
    part.entryClosures = part.entry + a.entryClosures + b.entryClosures;
    part.entryClosuresByFollow = Bool(part.nullable) + a.entryClosuresByFollow + b.entryClosuresByFollow;
    part.anchorNodes = a.anchorNodes + b.anchorNodes;
    part.anchorNodesByEntry = a.anchorNodesByEntry + b.anchorNodesByEntry;
    part.entryForks = 1 + a.entryForks + b.entryForks;
    part.entryWalk = 1 + a.entryWalk + b.entryWalk;
    part.anchorForks = a.anchorForks + b.anchorForks;
    part.anchorForksByEntry = a.anchorForksByEntry + b.anchorForksByEntry;
    part.anchorClosures = a.anchorClosures + b.anchorClosures;
    part.anchorClosuresByEntry = a.anchorClosuresByEntry + b.anchorClosuresByEntry;
    part.anchorClosuresByEntryClosures = a.anchorClosuresByEntryClosures + b.anchorClosuresByEntryClosures;
    part.paths = a.paths + b.paths;
    part.loopPaths = a.loopPaths + b.loopPaths;
    part.walks = part.loopPaths + a.walks + b.walks;
    part.walkEntries = part.loopPaths * part.entry + a.walkEntries + b.walkEntries;
    part.tailEntry = part.nullable ? part.entry : Longer(a.tailEntry, b.tailEntry);
    part.pathsFromNodes = part.paths + a.pathsFromNodes + b.pathsFromNodes;
    part.regionPaths = Longer(part.pathsFromNodes, Longer(a.regionPaths, b.regionPaths));
    part.anchors = a.anchors + b.anchors;
    part.lead = Longer(a.lead, b.lead);
    part.through = Longer(a.through, b.through);
    part.trail = Longer(a.trail, b.trail);
    part.leadNodes = Longer(a.leadNodes, b.leadNodes);
    part.throughNodes = Longer(a.throughNodes, b.throughNodes);
    part.trailNodes = Longer(a.trailNodes, b.trailNodes);
    part.longestWindow = Longer(a.longestWindow, b.longestWindow);
    part.windowStates = a.windowStates + b.windowStates;
    part.narrowWindows = a.narrowWindows + b.narrowWindows;
    part.followClosures = a.followClosures + b.followClosures;
    part.followClosuresByFollow = a.followClosuresByFollow + b.followClosuresByFollow;
    part.width = a.width + b.width;
    part.reach = Longer(a.reach, b.reach);
    part.alignments = Longer(a.alignments, b.alignments);
    part.broadClass = SameClass(a.broadClass, b.broadClass);
    part.shortest = Shorter(a.shortest, b.shortest);
    part.longest = Longer(a.longest, b.longest);
    // Single characters to choose from are walked as a class is.
    if (part.reach == 0 && part.longest == 1) {
        part.reach = 1;
        part.width = 1;
        part.followClosuresByFollow = 1;
        part.broadClass = -1;
    }
    for (int i = 0; i < NearBuckets; i++)
        part.near[i] = a.near[i] + b.near[i];
    part.near[0] += 1;
    return Bounded(part);
}

// A star node: what it repeats is followed by the star's own closure, so
// the follow of `a` is the star, `a`'s entry and what follows the star.
OUT_OF_LINE Part Star(Scan& scan, const Part& a)
{
    scan.built += 1;
    Part part;
    part.nodes = a.nodes + 1;
    part.nullable = 1;
    part.present = 1;
    part.entry = 1 + a.entry;
    part.closures = (1 + a.closuresByFollow) * part.entry + a.closures;
    part.closuresByFollow = 1 + a.closuresByFollow;
    part.entryClosures = part.entry + a.entryClosures + a.entryClosuresByFollow * part.entry;
    part.entryClosuresByFollow = 1 + a.entryClosuresByFollow;
    double loopEntryClosures = part.entryClosures;
    part.anchorNodes = a.anchorNodes + a.anchorNodesByEntry * part.entry;
    part.anchorNodesByEntry = a.anchorNodesByEntry;
    part.entryForks = 1 + a.entryForks;
    part.entryWalk = 1 + a.entryWalk;
    part.anchorForks = a.anchorForks + a.anchorForksByEntry * part.entryForks;
    part.anchorForksByEntry = a.anchorForksByEntry;
    part.anchorClosures = a.anchorClosures + a.anchorClosuresByEntry * part.entry +
                          a.anchorClosuresByEntryClosures * loopEntryClosures;
    part.anchorClosuresByEntry = a.anchorClosuresByEntry + a.anchorClosuresByEntryClosures * part.entryClosuresByFollow;
    part.anchorClosuresByEntryClosures = a.anchorClosuresByEntryClosures;
    // Every epsilon path through `a` comes back to the star: a loop. An
    // anchor on such a loop has regcomp copy closures without end in sight.
    if (a.nullable && a.anchors > 0)
        scan.anchorOnLoop = 1;
    double intoLoop = a.loopPaths + a.paths;
    part.paths = 1;
    part.loopPaths = intoLoop;
    part.walks = (1 + a.pathsFromNodes) * intoLoop + a.walks;
    part.walkEntries = (1 + a.pathsFromNodes) * intoLoop * part.entry + a.walkEntries;
    part.tailEntry = part.entry;
    part.pathsFromNodes = 1 + a.pathsFromNodes;
    part.regionPaths = Longer(part.pathsFromNodes, a.regionPaths);
    part.anchors = a.anchors;
    // The star is the loop: what it repeats runs from it back to it.
    part.lead = part.trail = 0;
    part.through = -1;
    part.leadNodes = part.trailNodes = 0;
    part.throughNodes = -1;
    part.longestWindow =
        Longer(Longer(a.longestWindow, a.leadNodes), Longer(a.throughNodes, a.trailNodes));
    part.windowStates = a.windowStates;
    part.narrowWindows = a.narrowWindows;
    AddWindow(part, a.lead);
    AddWindow(part, a.through);
    AddWindow(part, a.trail);
    part.followClosures = a.followClosures + a.followClosuresByFollow * part.entry;
    part.followClosuresByFollow = a.followClosuresByFollow;
    // Turns of a part of one length keep step; others overlap anywhere.
    part.width = Lengths(a) == 1 || a.reach == 0 ? a.width : Longer(a.width, a.nodes);
    part.reach = a.reach > 0 ? Unbounded : 0;
    part.alignments = a.alignments;
    part.broadClass = a.broadClass;
    part.shortest = 0;
    part.longest = Unbounded;
    memcpy(part.near, a.near, sizeof part.near);
    part.near[0] += 1;
    return Bounded(part);
}

Part Copy(Scan& scan, const Part& a)
{
    scan.built = Bounded(scan.built + a.nodes);
    if (scan.built > BuildLimit)
        scan.refused = 1;
    return a;
}

// "x{min,max}" as regcomp writes it out: min copies, then for a bounded
// interval (x(x(x)?)?)? up to max, for an open one a starred copy; "+" is
// {1,} and "?" {0,1}. Part of the copying is left undone once the limit is
// passed: the pattern is refused then.
OUT_OF_LINE Part Repetition(Scan& scan, const Part& x, long min, long max)
{
    scan.repetitions++;
    if (!x.present)
        return x;
    scan.repeatedAnchors += x.anchors * ((max < 0 ? min + 1 : max) - 1);
    if (min == 0 && max == 0) {
        // Thrown away, but only once it was built.
        Part nothing = Empty();
        nothing.nodes = x.nodes;
        return nothing;
    }
    Part whole = x;
    for (long i = 2; i <= min && !scan.refused; i++)
        whole = Concatenation(whole, Copy(scan, x));
    if (min == max)
        return whole;
    Part tail = min > 0 ? Copy(scan, x) : x;
    if (max < 0)
        return min > 0 ? Concatenation(whole, Star(scan, tail)) : Star(scan, tail);
    tail = Alternative(scan, tail, Empty());
    for (long i = min + 2; i <= max && !scan.refused; i++)
        tail = Alternative(scan, Concatenation(tail, Copy(scan, x)), Empty());
    Part repeated = min > 0 ? Concatenation(whole, tail) : tail;
    // Classes or dots optional over more than a game text's length leave
    // as many alignments behind as a loop would: a window begins after it.
    if (repeated.longest - repeated.shortest >= TextCharacters && repeated.through >= 1 && x.through >= 1) {
        repeated.trail = Longer(repeated.trail, 0);
        repeated.trailNodes = Longer(repeated.trailNodes, 0);
    }
    return repeated;
}

Part Alternation(Scan& scan);

// "()" keeps its opening and closing nodes.
OUT_OF_LINE Part EmptyGroup(Scan& scan, const Part& inside)
{
    return Concatenation(inside, Concatenation(Passage(scan), Passage(scan)));
}

void SkipBracket(Scan& scan)
{
    scan.at++;
    if (*scan.at == '^')
        scan.at++;
    if (*scan.at == ']')
        scan.at++;
    while (*scan.at != '\0' && *scan.at != ']') {
        unsigned char kind = scan.at[1];
        if (*scan.at == '[' && (kind == ':' || kind == '.' || kind == '=')) {
            scan.at += 2;
            while (*scan.at != '\0' && !(scan.at[0] == kind && scan.at[1] == ']'))
                scan.at++;
            if (*scan.at != '\0')
                scan.at += 2;
        } else {
            scan.at++;
        }
    }
    if (*scan.at == ']')
        scan.at++;
}

int IsEscapedAnchor(unsigned char c)
{
    return c == 'b' || c == 'B' || c == '<' || c == '>' || c == '`' || c == '\'';
}

// How many kinds of place the condition of "^", "$" or an escaped anchor
// tells apart: "\`" and "\'" are the text's ends, the others word
// boundaries.
double AnchorContexts(unsigned char c)
{
    if (c == '^' || c == '`')
        return StartContexts;
    if (c == '$' || c == '\'')
        return EndContexts;
    return WordContexts;
}

int IsClassEscape(unsigned char c) { return c == 'w' || c == 'W' || c == 's' || c == 'S'; }

// Whatever cannot be read as an operator is taken as a character: that
// never costs less than what regcomp makes of it, or of its error.
Part Atom(Scan& scan)
{
    const unsigned char* from = scan.at;
    switch (*scan.at) {
    case '(': {
        scan.at++;
        if (++scan.depth > DepthLimit) {
            scan.refused = 1;
            return Empty();
        }
        Part inside = Alternation(scan);
        scan.depth--;
        if (*scan.at == ')')
            scan.at++;
        if (!inside.present)
            inside = EmptyGroup(scan, inside);
        return inside;
    }
    case '[':
        SkipBracket(scan);
        return BroadLeaf(scan, from);
    case '^':
    case '$':
        scan.at++;
        return Anchor(scan, AnchorContexts(scan.at[-1]));
    case '\\':
        scan.at++;
        if (*scan.at == '\0')
            return Leaf(scan, 0);
        scan.at++;
        if (scan.at[-1] >= '1' && scan.at[-1] <= '9')
            scan.backReferences++;
        if (scan.at[-1] == 'b' || scan.at[-1] == 'B') {
            // Either side of a word: two anchors, one on each branch.
            scan.wordAnchors = 1;
            Part first = Anchor(scan, WordContexts);
            return Alternative(scan, first, Anchor(scan, WordContexts));
        }
        if (IsEscapedAnchor(scan.at[-1])) {
            scan.wordAnchors = 1;
            return Anchor(scan, AnchorContexts(scan.at[-1]));
        }
        return IsClassEscape(scan.at[-1]) ? BroadLeaf(scan, from) : Leaf(scan, 0);
    default:
        scan.at++;
        return scan.at[-1] == '.' ? BroadLeaf(scan, from) : Leaf(scan, 0);
    }
}

int IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A count of an interval; -1 for none, LargestCount + 1 for one too large.
long ReadCount(Scan& scan)
{
    if (!IsDigit(*scan.at))
        return -1;
    long count = 0;
    while (IsDigit(*scan.at)) {
        count = count * 10 + (*scan.at - '0');
        if (count > LargestCount)
            count = LargestCount + 1;
        scan.at++;
    }
    return count;
}

// Reads "{n}", "{n,}", "{,m}" or "{n,m}"; 0 when what stands there is no
// interval, and then nothing is consumed.
int ReadInterval(Scan& scan, long& min, long& max)
{
    const unsigned char* start = scan.at;
    scan.at++;
    min = ReadCount(scan);
    max = min;
    if (*scan.at == ',') {
        scan.at++;
        max = ReadCount(scan);
        if (min < 0)
            min = 0;
    } else if (min < 0) {
        scan.at = start;
        return 0;
    }
    if (*scan.at != '}') {
        scan.at = start;
        return 0;
    }
    scan.at++;
    return 1;
}

int IsRepetition(unsigned char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// An atom and the repetitions after it, each repeating all before it.
Part Piece(Scan& scan)
{
    // Every title with two words has a space.
    int space = *scan.at == ' ';
    int start = *scan.at == '^' && !scan.readAny;
    double optionalBefore = scan.optionalEntry;
    Part part = Atom(scan);
    if (start && !IsRepetition(*scan.at))
        scan.startAnchored = 1;
    while (!scan.refused && IsRepetition(*scan.at)) {
        long min = 0, max = -1;
        switch (*scan.at) {
        case '*': scan.at++; break;
        case '+': scan.at++; min = 1; break;
        case '?': scan.at++; max = 1; break;
        default:
            if (!ReadInterval(scan, min, max))
                return part;
            // regcomp gives up here, and builds nothing more.
            if (min > LargestCount || max > LargestCount || (max >= 0 && max < min)) {
                while (*scan.at != '\0')
                    scan.at++;
                return part;
            }
        }
        part = Repetition(scan, part, min, max);
    }
    // A text must spell a literal to get past it: few get that far.
    if (part.width >= WideState)
        scan.wide = 1;
    else if (!part.nullable && part.reach == 0 && !space)
        scan.wide = 0;
    if (!part.nullable && part.reach > 0)
        scan.broadRead = 1;
    if (!part.nullable)
        scan.atEntry = 0;
    scan.readAny = 1;
    scan.optionalEntry = part.nullable ? optionalBefore + part.entry : 0;
    return part;
}

Part Branch(Scan& scan)
{
    Part part = Empty();
    while (!scan.refused && *scan.at != '\0' && *scan.at != '|' && !(*scan.at == ')' && scan.depth > 0))
        part = Concatenation(part, Piece(scan));
    return part;
}

// Each branch starts from what stands before the alternation; what follows
// it may come after any of them.
// What a branch has read so far, as the flags of the scan say it.
struct Path {
    int wide, broadRead, atEntry, readAny, startAnchored;
    double optionalEntry;
};

Path PathOf(const Scan& scan)
{
    Path path = { scan.wide, scan.broadRead, scan.atEntry, scan.readAny, scan.startAnchored, scan.optionalEntry };
    return path;
}

void SetPath(Scan& scan, const Path& path)
{
    scan.wide = path.wide;
    scan.broadRead = path.broadRead;
    scan.atEntry = path.atEntry;
    scan.readAny = path.readAny;
    scan.startAnchored = path.startAnchored;
    scan.optionalEntry = path.optionalEntry;
}

// After one branch or another: what any of them leaves, and the start
// anchored only when all of them are.
void JoinPath(Path& joined, const Path& branch)
{
    joined.wide = joined.wide || branch.wide;
    joined.broadRead = joined.broadRead || branch.broadRead;
    joined.atEntry = joined.atEntry || branch.atEntry;
    joined.readAny = joined.readAny || branch.readAny;
    joined.startAnchored = joined.startAnchored && branch.startAnchored;
    joined.optionalEntry = Longer(joined.optionalEntry, branch.optionalEntry);
}

Part Alternation(Scan& scan)
{
    Path before = PathOf(scan);
    Part part = Branch(scan);
    Path after = PathOf(scan);
    while (!scan.refused && *scan.at == '|') {
        scan.at++;
        SetPath(scan, before);
        Part branch = Branch(scan);
        JoinPath(after, PathOf(scan));
        part = Alternative(scan, part, branch);
    }
    SetPath(scan, after);
    return part;
}

}

PatternCost EstimatePatternCost(const char* pattern)
{
    Scan scan;
    scan.at = reinterpret_cast<const unsigned char*>(pattern);
    scan.depth = 0;
    scan.built = 0;
    scan.refused = 0;
    scan.backReferences = 0;
    scan.repetitions = 0;
    scan.repeatedAnchors = 0;
    scan.anchorOnLoop = 0;
    scan.wordAnchors = 0;
    scan.wide = 0;
    scan.contexts = 1;
    scan.broadRead = 0;
    scan.startAfterBroad = 0;
    scan.endAfterWide = 0;
    scan.startAnchored = 0;
    scan.atEntry = 1;
    scan.readAny = 0;
    scan.copiesAtEveryStart = 0;
    scan.optionalEntry = 0;
    scan.endClosure = 0;
    // The end node follows everything.
    Part read = Alternation(scan);
    Part whole = Concatenation(read, Leaf(scan, 0));
    PatternCost cost;
    double anchorDoubling = scan.repeatedAnchors < 400 ? pow(2.0, scan.repeatedAnchors) - 1 : Unbounded;
    cost.nodes = Bounded(scan.built + whole.anchorNodes + anchorDoubling);
    cost.closures = Bounded(whole.closures + whole.anchorClosures);
    cost.loopWalks = whole.walks;
    cost.loopWalkEntries = whole.walkEntries;
    cost.anchorCopies = Bounded(whole.anchorNodes + anchorDoubling);
    // Copies of a loop of nothing are loops too, walked again as the
    // original is: a bound, as which copies hold a loop is not followed.
    if (cost.loopWalks > 0) {
        cost.loopWalks = Bounded(cost.loopWalks * (1 + cost.anchorCopies));
        cost.loopWalkEntries = Bounded(cost.loopWalkEntries * (1 + cost.anchorCopies));
    }
    double anchorForks = Bounded(whole.anchorForks + anchorDoubling);
    cost.backReferences = scan.backReferences;
    cost.repetitions = scan.repetitions;
    AddWindow(whole, whole.trail);
    double narrowStates = 2 * whole.narrowWindows;
    double states = whole.windowStates + (narrowStates < TextCharacters ? narrowStates : TextCharacters);
    cost.matchStates = states < TextStates ? states : TextStates;
    // A run from each place of a text goes through a state for each
    // character it reads, each of those with as many variants as the
    // loops leave; each holds no more nodes than the widest place and
    // merges no more closures than all the nodes' followers have.
    double running = Shorter(whole.reach, TextCharacters) + 1;
    double behind = Shorter(Longer(Longer(whole.longestWindow, whole.trailNodes), 0), TextCharacters);
    double alignments = scan.startAnchored ? 1 : whole.alignments;
    double built = Shorter(whole.windowStates + (1 + behind) * running * alignments, TextStates);
    // Only the nodes a text can reach count, the followers' closures in
    // proportion.
    double near = 0;
    for (int i = 0; i < NearBuckets; i++)
        near += whole.near[i];
    double width = Shorter(whole.width, near);
    double followClosures = whole.nodes > 0 ? whole.followClosures * Shorter(near / whole.nodes, 1) : 0;
    cost.matchEntries = Bounded(built * (width + followClosures) * scan.contexts);
    double stateNodes = Bounded(built * width);
    double steps = scan.startAnchored ? CatalogueGames * Shorter(running, TextLength)
                                      : CatalogueGames * TextLength * Shorter(running, TextLength) / 2;
    if (scan.startAfterBroad)
        steps *= 1 + near / NodesPerStep;
    else if (scan.endAfterWide)
        steps *= 1 + width / NodesPerStep;
    double starts = scan.startAnchored ? CatalogueGames : CatalogueGames * TextLength;
    // The search sets off from each place with the whole entry's closure.
    double startCopies = starts * ((scan.copiesAtEveryStart ? cost.anchorCopies + whole.entry : 0) + scan.endClosure);
    // What matches the empty text without a condition matches every game
    // where the search begins, before any state is built.
    if (read.nullable && read.anchors == 0)
        cost.matchStates = cost.matchEntries = stateNodes = steps = 0;
    if (scan.refused || scan.anchorOnLoop)
        cost.nodes = cost.closures = cost.loopWalks = cost.loopWalkEntries = Unbounded;
    // The library finds a state again by a hash table with one bucket per
    // character of the pattern, rounded up to a power of two.
    double buckets = 1;
    while (buckets <= (double)strlen(pattern))
        buckets *= 2;
    double bytesPerState = scan.wordAnchors ? BytesPerWordState : BytesPerState;
    cost.bytes = Bounded(BaseBytes + BytesPerNode * cost.nodes + BytesPerClosureEntry * cost.closures +
                         bytesPerState * cost.matchStates + BytesPerStateNode * stateNodes);
    cost.seconds = Bounded(ConsoleSlowdown * (BaseSeconds + SecondsPerNode * cost.nodes +
                                              SecondsPerClosureEntry * cost.closures + SecondsPerWalk * cost.loopWalks +
                                              SecondsPerWalkEntry * cost.loopWalkEntries +
                                              SecondsPerAnchorForkAndCopy * anchorForks * cost.anchorCopies +
                                              SecondsPerState * cost.matchStates +
                                              SecondsPerStateEntry * cost.matchEntries +
                                              SecondsPerStep * steps + SecondsPerStartCopy * startCopies +
                                              SecondsPerStateLookup * cost.matchStates * cost.matchStates / buckets));
    return cost;
}

namespace {

// Matching a back-reference tries every way the repetitions before it could
// have split the text: seconds per game on long names.
int SearchesEveryMatch(const PatternCost& cost) { return cost.backReferences > 0 && cost.repetitions > 0; }

void DescribeBytes(double bytes, char* text, int size)
{
    if (bytes >= 1e9)
        snprintf(text, size, "%s", "over 1 GB");
    else
        snprintf(text, size, "about %.0f MB", bytes / 1e6);
}

void DescribeSeconds(double seconds, char* text, int size)
{
    if (seconds >= 86400)
        snprintf(text, size, "%s", "over a day");
    // Past 100 of a unit the next one, so that it never reads "1 minutes".
    else if (seconds >= 6000)
        snprintf(text, size, "about %.0f hours", seconds / 3600);
    else if (seconds >= 100)
        snprintf(text, size, "about %.0f minutes", seconds / 60);
    else if (seconds >= 10)
        snprintf(text, size, "about %.0f s", seconds);
    else
        snprintf(text, size, "about %.1f s", seconds);
}

}

int PatternTooCostly(const char* pattern)
{
    PatternCost cost = EstimatePatternCost(pattern);
    return SearchesEveryMatch(cost) || cost.bytes > MemoryBudget || cost.seconds > TimeBudget;
}

void DescribePatternCost(const char* pattern, char* reason, int size)
{
    PatternCost cost = EstimatePatternCost(pattern);
    char bytes[32], seconds[32];
    DescribeBytes(cost.bytes, bytes, sizeof bytes);
    DescribeSeconds(cost.seconds, seconds, sizeof seconds);
    const char* const by = "compiling or matching with it would take the console";
    if (SearchesEveryMatch(cost))
        snprintf(reason, size, "%s", "a back-reference after a repetition makes matching each game a search");
    else if (cost.bytes > MemoryBudget && cost.seconds > TimeBudget)
        snprintf(reason, size, "%s %s of memory and %s, where a filter may take %.0f MB and %.0f s", by, bytes,
                 seconds, MemoryBudget / 1e6, TimeBudget);
    else if (cost.bytes > MemoryBudget)
        snprintf(reason, size, "%s %s of memory, where a filter may take %.0f MB", by, bytes, MemoryBudget / 1e6);
    else if (cost.seconds > TimeBudget)
        snprintf(reason, size, "%s %s, where a filter may take %.0f s", by, seconds, TimeBudget);
    else if (size > 0)
        reason[0] = '\0';
}
