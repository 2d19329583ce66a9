// What the two dictionary grammars share: the file frame and the text rule of an element.
// Included only by the grammars' own translation units.
#pragma once

#include <cstring>
#include <string>

#include "engine/core/error_log.h"
#include "game/defs/definition_reader.h"
#include "game/defs/skip_comment.h"

namespace VDR::Dict {

namespace sp = boost::spirit::classic;

// The text of an element: everything between its opening and its closing tag, less white space
// and comments right after the one and right before the other (the skipper takes those at the
// start, TrimValueEnd those at the end). The setter gets the text once the closing tag is read.
template <class Setter>
auto TextElement(const char* open, const char* close, Setter setter)
{
    const std::size_t closeLength = std::strlen(close);
    auto store = [setter, closeLength](const char* first, const char* last) {
        std::string text(first, last - closeLength);
        TrimValueEnd(&text);
        setter(text);
    };
    return str_p(open) >> (sp::lexeme_d[*(sp::anychar_p - sp::str_p(close))] >> str_p(close))[store];
}

// Parses text with grammar and the comment skipper, never reading past the text; a fault is
// logged with source, the line and column where the grammar failed and what it expected there
// (lineStarts: where the file's joined lines start; null, the text's own line feeds).
template <class Grammar>
bool ParseDictionary(const std::string& text, const Grammar& grammar, const char* kind, const std::string& source,
                     const std::vector<std::size_t>* lineStarts)
{
    const char* first = text.data();
    const char* last = first + text.size();
    CParseWatch watch(first, last);
    sp::parse_info<const char*> info = ParseDefinition(first, last, grammar);
    if (!info.full) {
        const std::vector<std::size_t> lines = lineStarts ? *lineStarts : TextLineStarts(text);
        LogParseStop(kind, CDefinitionPlace{source, &lines, 0}, watch.Stop(static_cast<std::size_t>(info.stop - first)));
    }
    return info.full;
}

} // namespace VDR::Dict
