#include "engine/core/sjis_text.h"

#include "platform/text_encoding.h"

namespace orvascoEngine {

std::string Utf8ToSjis(const char* utf8)
{
    return platform::Utf8ToCp932(utf8 ? utf8 : "");
}

namespace {

// The length of the UTF-8 character at line[i] (1 for ASCII), or 0 when the bytes there are no
// well-formed UTF-8 (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8Length(std::string_view line, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + n > line.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

} // namespace

std::size_t FindUtf8NotCp932(std::string_view line)
{
    std::size_t first = std::string_view::npos;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = Utf8Length(line, i);
        if (n == 0)
            return std::string_view::npos;
        if (n > 1 && first == std::string_view::npos)
            first = i;
        i += n;
    }
    if (first == std::string_view::npos)
        return first;
    // Valid UTF-8 that is also valid CP932 is taken as the CP932 it may well be. CP932 has no
    // replacement character of its own: one in the conversion marks bytes that are no CP932.
    const bool cp932 = platform::Cp932ToUtf8(line).find("\xEF\xBF\xBD") == std::string::npos;
    return cp932 ? std::string_view::npos : first;
}

std::string Utf8WordAsSjis(std::string_view line, std::size_t at, std::size_t maxCharacters)
{
    std::size_t end = at, characters = 0;
    while (end < line.size() && characters < maxCharacters) {
        const std::size_t n = Utf8Length(line, end);
        if (n <= 1)
            break;
        end += n;
        ++characters;
    }
    return platform::Utf8ToCp932(line.substr(at, end - at));
}

} // namespace orvascoEngine
