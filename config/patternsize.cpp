#include "config/patternsize.h"

namespace {

// In atoms, each counted once per copy regcomp makes of it.
const long SizeLimit = 1000;
const int DepthLimit = 100;

struct Scan {
    const unsigned char* at;
    int depth;
};

long Capped(long size) { return size > SizeLimit ? SizeLimit + 1 : size; }

long Alternation(Scan& scan);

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

long Atom(Scan& scan)
{
    switch (*scan.at) {
    case '(': {
        scan.at++;
        if (++scan.depth > DepthLimit)
            return SizeLimit + 1;
        long size = Alternation(scan);
        scan.depth--;
        if (*scan.at == ')')
            scan.at++;
        return Capped(size + 1);
    }
    case '[':
        SkipBracket(scan);
        return 1;
    case '\\':
        scan.at++;
        if (*scan.at != '\0')
            scan.at++;
        return 1;
    default:
        scan.at++;
        return 1;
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

long Piece(Scan& scan)
{
    long size = Atom(scan);
    for (;;) {
        unsigned char c = *scan.at;
        if (c == '*' || c == '?') {
            scan.at++;
        } else if (c == '+') {
            scan.at++;
            size = Capped(size * 2);
        } else if (c == '{') {
            long copies = Interval(scan);
            if (copies == 0)
                return size;
            size = Capped(size * copies);
        } else {
            return size;
        }
    }
}

long Branch(Scan& scan)
{
    long size = 0;
    while (*scan.at != '\0' && *scan.at != '|' && *scan.at != ')')
        size = Capped(size + Piece(scan));
    return size;
}

long Alternation(Scan& scan)
{
    long size = Branch(scan);
    while (*scan.at == '|') {
        scan.at++;
        size = Capped(size + Branch(scan));
    }
    return size;
}

}

int PatternTooLarge(const char* pattern)
{
    Scan scan;
    scan.at = reinterpret_cast<const unsigned char*>(pattern);
    scan.depth = 0;
    long size = 0;
    while (*scan.at != '\0') {
        size = Capped(size + Alternation(scan));
        // A ")" without its "(" stands for itself.
        if (*scan.at == ')')
            scan.at++;
    }
    return size > SizeLimit;
}
