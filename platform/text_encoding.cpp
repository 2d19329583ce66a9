#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// Runs iconv over the whole input; an invalid or unconvertible sequence is replaced and
// skipped (one byte of input for an invalid sequence, one character for a missing mapping).
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t invalidStep)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: an invalid, unmappable or truncated sequence.
        out.append(replacement);
        size_t step = invalidStep;
        if (errno == EILSEQ && invalidStep == 0) {
            // Step over one whole UTF-8 character.
            unsigned char c = static_cast<unsigned char>(*src);
            step = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
        if (step == 0 || step > srcLeft)
            step = srcLeft > 0 ? 1 : 0;
        src += step;
        srcLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    return Convert("CP932", "UTF-8", utf8, "?", 0);
}

bool Cp932ToUtf8Exact(std::string_view cp932, std::string* utf8)
{
    std::string converted = Cp932ToUtf8(cp932);
    if (Utf8ToCp932(converted) != cp932)
        return false;
    *utf8 = std::move(converted);
    return true;
}

} // namespace platform
