// The one way a Japanese text of the source reaches the system: SJIS("...") turns the
// UTF-8 literal into CP932 bytes the first time the expression runs and keeps the result.
#pragma once

#include <string>

namespace orvascoEngine {

// Converts a UTF-8 text to CP932. Prefer SJIS() for literals, which converts once.
std::string Utf8ToSjis(const char* utf8);

} // namespace orvascoEngine

#define SJIS(utf8Literal)                                                                      \
    ([]() -> const std::string& {                                                              \
        static const std::string converted = ::orvascoEngine::Utf8ToSjis(utf8Literal);         \
        return converted;                                                                      \
    }())
