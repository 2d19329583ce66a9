// Spirit symbol tables made from the keyword tables; included by grammar sources only.
#pragma once

#include <array>
#include <cstdint>

#include "game/defs/definition_keywords.h"

#include <boost/spirit/include/classic_symbols.hpp>

namespace VDR {

// Fills a symbol table with the words of table, each worth its position. Matching picks the longest
// word at the current position, case-sensitively.
template <size_t N>
void FillKeywordSymbols(boost::spirit::classic::symbols<std::int32_t>& symbols,
                        const std::array<const char*, N>& table)
{
    for (size_t i = 0; i < N; ++i)
        symbols.add(table[i], static_cast<std::int32_t>(i));
}

template <size_t N>
void FillKeywordSymbols(KeywordTable& symbols, const std::array<const char*, N>& table)
{
    for (size_t i = 0; i < N; ++i)
        symbols.add(table[i], static_cast<std::int32_t>(i));
}

} // namespace VDR
