// Keyword tables and value parsers shared by the definition-file grammars. Every table is a
// Spirit symbols<int> filled from one list, the words numbered 0, 1, 2 ... in list order.
// Include this after (or instead of) skip_comment.h in a grammar's translation unit.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "game/defs/skip_comment.h"

#include <boost/spirit/include/classic_actor.hpp>
#include <boost/spirit/include/classic_symbols.hpp>

namespace VDR {

// A keyword table numbered by the order of its list. A Spirit symbol table that, where it fails
// under a CParseWatch, notes the words it would have taken, so a misspelt keyword is reported
// with its list.
struct KeywordTable : boost::spirit::classic::parser<KeywordTable> {
    typedef KeywordTable self_t;
    typedef const KeywordTable& embed_t;
    template <class ScannerT>
    struct result {
        typedef typename boost::spirit::classic::match_result<ScannerT, boost::reference_wrapper<int>>::type type;
    };

    KeywordTable() = default;
    KeywordTable(std::initializer_list<const char*> words)
    {
        int value = 0;
        for (const char* word : words)
            add(word, value++);
    }
    template <std::size_t N>
    explicit KeywordTable(const std::array<const char*, N>& words)
    {
        int value = 0;
        for (const char* word : words)
            add(word, value++);
    }

    KeywordTable(const KeywordTable& other) : m_table(other.m_table), m_words(other.m_words) {}
    KeywordTable& operator=(const KeywordTable& other)
    {
        m_table = other.m_table;
        m_words = other.m_words;
        m_kept = nullptr;
        return *this;
    }

    KeywordTable& add(const char* word, int value)
    {
        m_kept = nullptr;
        m_table.add(word, value);
        m_words += m_words.empty() ? "" : ", ";
        m_words += word;
        return *this;
    }

    template <class ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        scan.at_end();  // a skipping scanner steps to the word first
        const typename ScannerT::iterator_t at = scan.first;
        auto hit = m_table.parse(scan);
        if constexpr (std::is_convertible_v<typename ScannerT::iterator_t, const char*>) {
            if (!hit && CParseWatch::Current()) {
                // The grammar may be gone when the note is read: the list is kept for good.
                if (!m_kept)
                    m_kept = &KeepWordList(m_words);
                NoteParseFailure(at, {CParseExpect::Words, m_kept->data(), m_kept->data() + m_kept->size(), 0});
            }
        }
        return hit;
    }

private:
    boost::spirit::classic::symbols<int> m_table;
    std::string m_words;  // the list, joined by ", "
    mutable const std::string* m_kept = nullptr;  // the same, kept for good once a failure is noted
};

// "true" 1, "false" 0.
struct BoolKeywords : KeywordTable {
    BoolKeywords() : KeywordTable{"false", "true"} {}
};

// A string value's text, trimmed at its end (the skipper has dropped its start).
inline std::string DefinitionValue(const char* first, const char* last)
{
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

} // namespace VDR
