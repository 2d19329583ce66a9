// Keyword tables and value parsers shared by the definition-file grammars. Every table is a
// Spirit symbols<int> filled from one list, the words numbered 0, 1, 2 ... in list order.
// Include this after (or instead of) skip_comment.h in a grammar's translation unit.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/defs/skip_comment.h"

#include <boost/spirit/include/classic_actor.hpp>
#include <boost/spirit/include/classic_symbols.hpp>

namespace VDR {

// A keyword table numbered by the order of its list.
struct KeywordTable : boost::spirit::classic::symbols<int> {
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
};

// "true" 1, "false" 0.
struct BoolKeywords : boost::spirit::classic::symbols<int> {
    BoolKeywords() { add("false", 0)("true", 1); }
};

// A string value's text, trimmed at its end (the skipper has dropped its start).
inline std::string DefinitionValue(const char* first, const char* last)
{
    std::string value(first, last);
    TrimValueEnd(&value);
    return value;
}

} // namespace VDR
