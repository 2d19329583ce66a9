// The one reporter of a definition-file parse that stopped short, for every grammar.
//
// A grammar's failure leaves Spirit's stop wherever the last backtracking left it, which is the
// start of the enclosing element, not the word that was wrong. So while a parse runs under a
// CParseWatch, the primitives a grammar is written with (str_p, ch_p, int_p and the keyword
// tables) note each place they fail, with what they would have accepted; the furthest such place
// is where the grammar failed, and the notes there say what it expected. The watched primitives
// below shadow Spirit's for every grammar inside namespace VDR (a grammar's "using namespace" of
// Spirit is looked up after VDR's own names), so a grammar needs no change to be reported well.
// The skipper keeps Spirit's own primitives: its failures are not the author's.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "game/defs/spirit_classic.h"

namespace VDR {

// What a primitive would have accepted where it failed.
struct CParseExpect {
    enum Kind { Literal, Char, Number, Words };
    Kind kind = Literal;
    const char* first = nullptr;  // Literal: the text; Words: the list, words joined by ", "
    const char* last = nullptr;
    char ch = 0;  // Char
};

// Where a parse under a watch stopped and why; filled only for a parse that did not match to
// its end.
struct CParseStop {
    std::size_t offset = 0;  // of the place the grammar failed, from the text's start
    std::string word;        // the text there, up to white space, a quote or a bracket; empty at the end
    std::string expected;    // what the grammar would have accepted there ("a number or \"/>\"")
    bool openComment = false;  // a "<!--" there has no "-->" after it
    bool byteOrderMark = false;  // a UTF-8 byte-order mark stands there: the file is no CP932
    // The elements after the stop that the reading never reached, at the level of the one the
    // stop is in or above it ("<flag>, <id> and 6 <fun>"); empty when none follow.
    std::string unread;
};

// Notes the failures of the watched primitives inside one text while it lives, on its own
// thread. Watches nest: a file included from inside a parse is read under its own watch, and a
// piece of text parsed apart (a copy of a script's body) is not noted by a watch of another text.
class CParseWatch {
public:
    CParseWatch(const char* first, const char* last);
    // Over a text that ends at its first 0 byte.
    explicit CParseWatch(const std::string& text);
    ~CParseWatch();
    CParseWatch(const CParseWatch&) = delete;
    CParseWatch& operator=(const CParseWatch&) = delete;

    // A watched primitive failed at at (called through NoteParseFailure).
    void Note(const char* at, const CParseExpect& expect);
    // Where the parse of the text failed (the furthest failure noted, at least Spirit's own
    // stop, an offset from the text's start) and what was expected there.
    CParseStop Stop(std::size_t spiritStop) const;

    static CParseWatch* Current();

private:
    CParseWatch* m_outer;
    const char* m_first;
    const char* m_last;
    const char* m_furthest = nullptr;
    std::vector<CParseExpect> m_expected;  // at m_furthest, the first few, no repeats
    bool m_more = false;                   // more than those were expected there
};

// A list of words kept for the life of the program, so that a note can point into it after the
// grammar that listed them is gone.
const std::string& KeepWordList(const std::string& words);

inline void NoteParseFailure(const char* at, const CParseExpect& expect)
{
    if (CParseWatch* watch = CParseWatch::Current())
        watch->Note(at, expect);
}

// A primitive that notes where it failed and what it expected.
template <class SubjectT>
struct watched_parser : boost::spirit::classic::parser<watched_parser<SubjectT>> {
    typedef watched_parser<SubjectT> self_t;
    template <class ScannerT>
    struct result {
        typedef typename boost::spirit::classic::parser_result<SubjectT, ScannerT>::type type;
    };

    watched_parser(const SubjectT& subject, const CParseExpect& expect) : subject(subject), expect(expect) {}

    template <class ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        // A skipping scanner steps over white space and comments here, so the note names the
        // word that failed, not the space before it.
        scan.at_end();
        const typename ScannerT::iterator_t at = scan.first;
        auto hit = subject.parse(scan);
        if (!hit) {
            // A literal matched in part leaves the scanner inside the word; back to its start,
            // so that a parse stopping here stops at the word.
            scan.first = at;
            if constexpr (std::is_convertible_v<typename ScannerT::iterator_t, const char*>)
                NoteParseFailure(at, expect);
        }
        return hit;
    }

    SubjectT subject;
    CParseExpect expect;
};

inline watched_parser<boost::spirit::classic::strlit<const char*>> str_p(const char* text)
{
    const char* end = text;
    while (*end)
        ++end;
    return {boost::spirit::classic::strlit<const char*>(text, end), {CParseExpect::Literal, text, end, 0}};
}

inline watched_parser<boost::spirit::classic::strlit<const char*>> str_p(const char* first, const char* last)
{
    return {boost::spirit::classic::strlit<const char*>(first, last), {CParseExpect::Literal, first, last, 0}};
}

inline watched_parser<boost::spirit::classic::chlit<char>> ch_p(char c)
{
    return {boost::spirit::classic::chlit<char>(c), {CParseExpect::Char, nullptr, nullptr, c}};
}

inline const watched_parser<boost::spirit::classic::int_parser<int>> int_p{
    boost::spirit::classic::int_parser<int>(), {CParseExpect::Number, nullptr, nullptr, 0}};

} // namespace VDR
