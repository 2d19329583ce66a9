// The one way a Japanese text of the source reaches the system: SJIS("...") turns the
// UTF-8 literal into CP932 bytes the first time the expression runs and keeps the result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvascoEngine {

// Converts a UTF-8 text to CP932. Prefer SJIS() for literals, which converts once.
std::string Utf8ToSjis(const char* utf8);

// A line of a data file that shows the file was saved as UTF-8 rather than CP932: where its
// first character of two or more UTF-8 bytes starts, when the whole line is valid UTF-8 holding
// such a character and is not valid CP932; npos otherwise. Real CP932 text whose bytes happen
// to form UTF-8 still reads as CP932, so it is never taken for UTF-8.
std::size_t FindUtf8NotCp932(std::string_view line);
// The UTF-8 characters from at up to the next ASCII byte (at most maxCharacters), in CP932:
// the words a UTF-8 line meant, as the log shows them.
std::string Utf8WordAsSjis(std::string_view line, std::size_t at, std::size_t maxCharacters);

} // namespace orvascoEngine

#define SJIS(utf8Literal)                                                                      \
    ([]() -> const std::string& {                                                              \
        static const std::string converted = ::orvascoEngine::Utf8ToSjis(utf8Literal);         \
        return converted;                                                                      \
    }())
