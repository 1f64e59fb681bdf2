/*
 * Splits a line by running one scanner twice, first with an output that only counts and then with
 * one that stores. Split sizes a single block from the counts, and the second pass fills it with
 * the field pointers followed by the characters. Both passes must therefore see the same line and
 * options, or the block would not fit. The scanner reads from a static lookup table that is
 * rebuilt when the delimiter, quote or escape changes.
 */
#include "data/stringparser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// All four take double quotes, have no escape character and ignore a trailing delimiter. Only the
// space set collapses runs: two spaces between a and b give two fields, two commas give three.
const CParseOptions TabDelimitedOptions('\t', '"', 0, 0, 1, 0);
const CParseOptions SemicolonDelimitedOptions(';', '"', 0, 0, 1, 0);
const CParseOptions SpaceDelimitedOptions(' ', '"', 0, 1, 1, 0);
const CParseOptions CommaDelimitedOptions(',', '"', 0, 0, 1, 0);

namespace {

// The counting pass's output: only the counts move.
struct FieldCounter {
    int nPointers;
    int nBytes;

    // Starts at 1 for the null pointer that ends the array, so a,b counts 3 pointers and 4 bytes.
    FieldCounter() : nPointers(1), nBytes(0) {}
    void Begin() { nPointers++; }
    void Copy(unsigned char) { nBytes++; }
    // Moves past the characters up to the next special one.
    const unsigned char* CopyRun(const unsigned char* from, const unsigned char* special)
    {
        const unsigned char* to = from;
        // Needs no length check, because NUL is marked special and stops the run.
        while (!special[*to])
            to++;
        nBytes += (int)(to - from);
        return to;
    }
    void End() { nBytes++; }
    void Finish() {}
};

// The filling pass's output: the pointers and the characters too.
struct FieldFiller {
    char** argv;
    char* next;

    FieldFiller(char** pointers, char* characters) : argv(pointers), next(characters) {}
    void Begin() { *argv++ = next; }
    void Copy(unsigned char c) { *next++ = (char)c; }
    // A byte at a time: runs are a few bytes long.
    const unsigned char* CopyRun(const unsigned char* from, const unsigned char* special)
    {
        unsigned char c = *from;
        char* to = next;
        while (!special[c]) {
            *to++ = (char)c;
            c = *++from;
        }
        next = to;
        return from;
    }
    void End() { *next++ = '\0'; }
    void Finish() { *argv = NULL; }
};

// The characters that the rules of Scan act on, as a table: runs of all
// the others are copied whole. Kept for the options of the last call, as
// one file's lines are all split alike.
const unsigned char* SpecialCharacters(const CParseOptions& options)
{
    static unsigned char special[256];
    static unsigned char delimiter = 0, quote = 0, escape = 0;
    // Entry 0 is zero only before the first fill, so it also tells whether the table was ever
    // built.
    if (special[0] != 0 && options.m_delimiter == delimiter && options.m_quote == quote &&
        options.m_escape == escape)
        return special;
    memset(special, 0, sizeof special);
    delimiter = options.m_delimiter;
    quote = options.m_quote;
    escape = options.m_escape;
    special[0] = 1;
    // An option that is switched off is 0 and just marks the NUL entry again.
    special[delimiter] = 1;
    special[quote] = 1;
    special[escape] = 1;
    return special;
}

// Both passes run the same rules; only their output differs.
template <class Output>
void Scan(const unsigned char* text, const CParseOptions& options, Output& out)
{
    const unsigned char quote = options.m_quote;
    const unsigned char escape = options.m_escape;
    const unsigned char delimiter = options.m_delimiter;
    const unsigned char* special = SpecialCharacters(options);
    int quoted = 0;
    const unsigned char* at = text;
    out.Begin();
    for (;;) {
        unsigned char c = *at;
        if (!special[c]) {
            at = out.CopyRun(at, special);
            c = *at;
        }
        if (escape != 0 && c == escape) {
            // Escapes count only in front of a quote, where each pair gives one escape character.
            // With a backslash as escape, three and a quote give one backslash and a plain quote;
            // two and a quote give one backslash, and the quote then opens or closes a section.
            int run = 0;
            while (*at == escape) {
                run++;
                at++;
            }
            c = *at;
            if (quote != 0 && c == quote) {
                for (int i = 0; i < run / 2; i++)
                    out.Copy(escape);
                if (run % 2 != 0) {
                    // An escaped quote is plain data.
                    out.Copy(quote);
                    at++;
                    continue;
                }
            } else {
                for (int i = 0; i < run; i++)
                    out.Copy(escape);
            }
        }
        if (quote != 0 && c == quote) {
            // Inside a quoted section a doubled quote stands for one quote and the section goes
            // on.
            if (quoted && at[1] == quote) {
                out.Copy(quote);
                at += 2;
                continue;
            }
            quoted = !quoted;
            if (options.m_keepQuotes)
                out.Copy(quote);
            at++;
            continue;
        }
        // Tested whether quoted or not, so an unclosed quote ends with the line.
        if (c == '\0') {
            out.End();
            break;
        }
        if (!quoted && c == delimiter) {
            out.End();
            at++;
            if (options.m_collapseDelimiters) {
                while (*at == delimiter)
                    at++;
            }
            // With the trailing delimiter ignored, a, gives one field, but a,, still gives two,
            // the second empty.
            if (*at == '\0') {
                if (!options.m_ignoreTrailingDelimiter) {
                    out.Begin();
                    out.End();
                }
                break;
            }
            out.Begin();
            continue;
        }
        // Delimiters inside quotes end up here as plain data, as does the character after a run of
        // escapes.
        out.Copy(c);
        at++;
    }
    out.Finish();
}

}

CStringParser::CStringParser() : m_buffer(NULL), m_argv(NULL), m_argc(0) {}

CStringParser::~CStringParser() { Clear(); }

void CStringParser::Clear()
{
    if (m_buffer == NULL)
        return;
    free(m_buffer);
    m_buffer = NULL;
    m_argv = NULL;
    m_argc = 0;
}

int CStringParser::Split(const char* line, const CParseOptions& options)
{
    // Frees the old block before the line is read, so the line must not point into the previous
    // result.
    Clear();
    if (line == NULL)
        return 0;
    int nPointers = 0, nBytes = 0;
    Parse(line, options, nPointers, nBytes, NULL, NULL);
    // The pointers come first, where malloc's alignment suits them; the characters can start at
    // any address.
    void* block = malloc((size_t)nBytes + (size_t)nPointers * sizeof(char*));
    if (block == NULL)
        return 0;
    m_buffer = block;
    m_argv = static_cast<char**>(block);
    Parse(line, options, nPointers, nBytes, m_argv, reinterpret_cast<char*>(m_argv + nPointers));
    m_argc = nPointers - 1;
    return m_argc;
}

void CStringParser::Parse(const char* line, const CParseOptions& options, int& nPointers, int& nBytes,
                          char** argv, char* args)
{
    assert((argv == NULL) == (args == NULL));
    const unsigned char* text = reinterpret_cast<const unsigned char*>(line);
    FieldCounter counter;
    if (argv == NULL) {
        // Scan begins a field before it looks at the text, so an empty line is kept from it and
        // gives no fields.
        if (line != NULL && line[0] != '\0')
            Scan(text, options, counter);
        nPointers = counter.nPointers;
        nBytes = counter.nBytes;
        return;
    }
    FieldFiller filler(argv, args);
    if (line == NULL || line[0] == '\0')
        filler.Finish();
    else
        Scan(text, options, filler);
    // Finish stores the null pointer without stepping past it, hence the + 1.
    nPointers = (int)(filler.argv - argv) + 1;
    nBytes = (int)(filler.next - args);
}

void CStringParser::Dump() const
{
    printf("Count of args = %d\n", m_argc);
    for (int i = 0; i < m_argc; i++)
        printf("Arg[%d] = <%s>\n", i, m_argv[i]);
}
