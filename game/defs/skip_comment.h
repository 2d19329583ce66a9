// The skipper of every definition-file grammar: one step consumes a white-space byte (space,
// tab, LF, VT, FF, CR) or a comment from "<!--" to the first following "-->"; steps repeat
// until neither applies. An unterminated comment is not skipped, so the parse fails there.
//
// Also the shared treatment of string values: white space and comments at the start of a
// value are skipped by the skipper, those at its end by TrimValueEnd.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/defs/spirit_classic.h"
#include "game/defs/parse_watch.h"

namespace VDR {

// Written out rather than as a grammar: Spirit runs the skipper before every token, and a grammar
// object looks its definition up (a counted pointer taken and released) at each run. Spirit's
// own kind of primitive: the skipper's failures are not the author's (parse_watch.h).
struct skip_comment : boost::spirit::classic::parser<skip_comment> {
    typedef skip_comment self_t;

    template <class ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        typedef typename ScannerT::iterator_t iterator_t;
        const iterator_t first = scan.first;
        if (first == scan.last)
            return scan.no_match();
        const char c = *first;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            ++scan.first;
            return scan.create_match(1, boost::spirit::classic::nil_t(), first, scan.first);
        }
        iterator_t at = first;
        for (const char* open = "<!--"; *open; ++open, ++at)
            if (at == scan.last || *at != *open)
                return scan.no_match();
        for (std::ptrdiff_t length = 4; at != scan.last; ++at, ++length) {
            iterator_t end = at;
            int matched = 0;
            for (const char* close = "-->"; *close && end != scan.last && *end == *close; ++close, ++end)
                ++matched;
            if (matched == 3) {
                scan.first = end;
                return scan.create_match(length + 3, boost::spirit::classic::nil_t(), first, end);
            }
        }
        return scan.no_match();
    }
};

// Runs a definition grammar over [first, last) with the comment skipper. Blanks and comments may
// stand after the last token as between any two: a parse that matched up to them alone is whole,
// and its stop is the end. (Spirit's phrase parse does not skip after the last token.)
template <class GrammarT>
boost::spirit::classic::parse_info<const char*> ParseDefinition(const char* first, const char* last,
                                                                const GrammarT& grammar)
{
    namespace sp = boost::spirit::classic;
    sp::parse_info<const char*> info = sp::parse(first, last, grammar, skip_comment());
    if (info.hit && !info.full) {
        const char* rest = sp::parse(info.stop, last, *skip_comment()).stop;
        if (rest == last) {
            info.stop = rest;
            info.full = true;
        }
    }
    return info;
}

// The same over a text that ends at its first 0 byte.
template <class GrammarT>
boost::spirit::classic::parse_info<const char*> ParseDefinition(const char* text, const GrammarT& grammar)
{
    const char* last = text;
    while (*last)
        ++last;
    return ParseDefinition(text, last, grammar);
}

// Drops the white space and comments that end a string value (the text up to its closing
// quote); white space and comments inside the value stay.
inline void TrimValueEnd(std::string* value)
{
    // skipsToEnd[q]: skip steps from q reach the end of the value. Filled from the right with
    // the position of the first "-->" at or after each place, so the pass stays linear.
    const size_t n = value->size();
    const std::string& v = *value;
    std::vector<size_t> closeAt(n + 1, std::string::npos);
    std::vector<char> skipsToEnd(n + 1, 0);
    skipsToEnd[n] = 1;
    for (size_t q = n; q-- > 0;) {
        closeAt[q] = v.compare(q, 3, "-->") == 0 ? q : closeAt[q + 1];
        char c = v[q];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            skipsToEnd[q] = skipsToEnd[q + 1];
        } else if (v.compare(q, 4, "<!--") == 0 && closeAt[q + 4] != std::string::npos) {
            skipsToEnd[q] = skipsToEnd[closeAt[q + 4] + 3];
        }
    }
    for (size_t q = 0; q <= n; ++q) {
        if (skipsToEnd[q]) {
            value->resize(q);
            return;
        }
    }
}

} // namespace VDR
