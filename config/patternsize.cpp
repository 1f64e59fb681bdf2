#include "config/patternsize.h"

namespace {

// In atoms, each counted once per copy regcomp makes of it, and in levels of
// repetitions nested inside repetitions.
const long SizeLimit = 300;
const int NestingLimit = 2;
const int DepthLimit = 100;

struct Cost {
    long size;
    int nesting;
};

struct Scan {
    const unsigned char* at;
    int depth;
};

Cost TooLarge()
{
    Cost cost = { SizeLimit + 1, NestingLimit + 1 };
    return cost;
}

long Capped(long size) { return size > SizeLimit ? SizeLimit + 1 : size; }

// Both parts one after the other, or as alternatives: their sizes add up.
Cost Joined(Cost a, Cost b)
{
    Cost cost = { Capped(a.size + b.size), a.nesting > b.nesting ? a.nesting : b.nesting };
    return cost;
}

Cost Alternation(Scan& scan);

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

Cost Atom(Scan& scan)
{
    Cost one = { 1, 0 };
    switch (*scan.at) {
    case '(': {
        scan.at++;
        if (++scan.depth > DepthLimit)
            return TooLarge();
        Cost inside = Alternation(scan);
        scan.depth--;
        if (*scan.at == ')')
            scan.at++;
        return Joined(inside, one);
    }
    case '[':
        SkipBracket(scan);
        return one;
    case '\\':
        scan.at++;
        if (*scan.at != '\0')
            scan.at++;
        return one;
    default:
        scan.at++;
        return one;
    }
}

long ReadCount(Scan& scan)
{
    long count = 0;
    while (*scan.at >= '0' && *scan.at <= '9') {
        count = Capped(count * 10 + (*scan.at - '0'));
        scan.at++;
    }
    return count;
}

// How many copies an interval "{n}", "{n,}" or "{n,m}" makes; 0 when what
// stands there is no interval, and then nothing is consumed.
long Interval(Scan& scan)
{
    const unsigned char* start = scan.at;
    scan.at++;
    if (*scan.at < '0' || *scan.at > '9') {
        scan.at = start;
        return 0;
    }
    long copies = ReadCount(scan);
    if (*scan.at == ',') {
        scan.at++;
        if (*scan.at >= '0' && *scan.at <= '9')
            copies = ReadCount(scan);
    }
    if (*scan.at != '}') {
        scan.at = start;
        return 0;
    }
    scan.at++;
    return copies + 1;
}

int IsDuplication(unsigned char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// An atom and what repeats it. Every operator adds a node; "+" copies what
// it repeats once more and an interval as often as it counts. Two
// repetitions in a row mean nothing in an extended expression, and the C
// library takes them as the most expensive nesting of all: too large.
Cost Piece(Scan& scan)
{
    Cost cost = Atom(scan);
    int repeated = 0;
    for (;;) {
        unsigned char c = *scan.at;
        if (!IsDuplication(c))
            return cost;
        long copies = 1;
        if (c == '{') {
            copies = Interval(scan);
            if (copies == 0)
                return cost;
        } else {
            scan.at++;
            if (c == '+')
                copies = 2;
        }
        if (repeated)
            return TooLarge();
        repeated = 1;
        cost.size = Capped(cost.size * copies + 1);
        cost.nesting++;
    }
}

Cost Branch(Scan& scan)
{
    Cost cost = { 0, 0 };
    while (*scan.at != '\0' && *scan.at != '|' && *scan.at != ')')
        cost = Joined(cost, Piece(scan));
    return cost;
}

Cost Alternation(Scan& scan)
{
    Cost cost = Branch(scan);
    while (*scan.at == '|') {
        scan.at++;
        cost = Joined(cost, Branch(scan));
    }
    return cost;
}

}

int PatternTooLarge(const char* pattern)
{
    Scan scan;
    scan.at = reinterpret_cast<const unsigned char*>(pattern);
    scan.depth = 0;
    Cost cost = { 0, 0 };
    while (*scan.at != '\0') {
        cost = Joined(cost, Alternation(scan));
        // A ")" without its "(" stands for itself.
        if (*scan.at == ')')
            scan.at++;
    }
    return cost.size > SizeLimit || cost.nesting > NestingLimit;
}
