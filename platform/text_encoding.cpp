#include "platform/text_encoding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Set when the thread's converters are gone: a thread's own objects go before the process's
// statics when it ends the process, and a static's destructor may still convert a text.
thread_local bool t_convertersGone = false;

// The conversion descriptors a thread has opened, kept for its later conversions: opening
// one looks the character sets up again, and the text renderer converts a character at a
// time. A descriptor is reset to its initial state before each use.
class CThreadConverters {
public:
    CThreadConverters() = default;
    CThreadConverters(const CThreadConverters&) = delete;
    CThreadConverters& operator=(const CThreadConverters&) = delete;
    ~CThreadConverters()
    {
        for (const Open& open : m_open)
            iconv_close(open.cd);
        t_convertersGone = true;
    }

    // (iconv_t)-1 when the pair cannot be converted.
    iconv_t Get(const char* to, const char* from)
    {
        for (const Open& open : m_open) {
            if (open.to == to && open.from == from) {
                iconv(open.cd, nullptr, nullptr, nullptr, nullptr);
                return open.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1))
            m_open.push_back({to, from, cd});
        return cd;
    }

private:
    struct Open {
        std::string to, from;
        iconv_t cd;
    };
    std::vector<Open> m_open;
};

thread_local CThreadConverters t_converters;

// The descriptor for one conversion: the thread's kept one, or, once those are gone, one of
// its own closed after the conversion.
class CConverterUse {
public:
    CConverterUse(const char* to, const char* from)
        : m_own(t_convertersGone), m_cd(m_own ? iconv_open(to, from) : t_converters.Get(to, from))
    {
    }
    CConverterUse(const CConverterUse&) = delete;
    CConverterUse& operator=(const CConverterUse&) = delete;
    ~CConverterUse()
    {
        if (m_own && m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    iconv_t Get() const { return m_cd; }

private:
    bool m_own;
    iconv_t m_cd;
};

// Runs iconv over the whole input; an invalid or unconvertible sequence is replaced and
// skipped (one byte of input for an invalid sequence, one character for a missing mapping).
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t invalidStep)
{
    std::string out;
    CConverterUse use(to, from);
    iconv_t cd = use.Get();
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
    return out;
}

// The character set the environment's locale names (LC_ALL, LC_CTYPE, LANG), read without
// changing the process's locale; empty when the environment names no usable locale.
std::string EnvironmentCodeset()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return std::string();
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

// A plain ASCII locale ("C", "POSIX", or none set) says nothing of the terminal.
bool IsAsciiCodeset(const std::string& codeset)
{
    return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

} // namespace

void PreferUtf8Locale()
{
    const char* all = std::getenv("LC_ALL");
    if (all && *all)
        return;
    if (IsAsciiCodeset(EnvironmentCodeset()))
        setenv("LC_CTYPE", "C.UTF-8", 1);
}

std::string Cp932ToTerminal(std::string_view cp932)
{
    static const std::string codeset = [] {
        std::string found = EnvironmentCodeset();
        return IsAsciiCodeset(found) ? std::string("UTF-8") : found;
    }();
    std::string out = codeset == "UTF-8" ? Cp932ToUtf8(cp932) : Convert((codeset + "//TRANSLIT").c_str(), "CP932", cp932, "?", 1);
    // In CP932 the path separator is this byte; on this system it is '/'. After a conversion
    // into a set whose multi-byte characters have no ASCII bytes, it stands only for itself.
    const bool shiftJis = codeset.find("JIS") != std::string::npos || codeset.find("932") != std::string::npos;
    if (!shiftJis)
        for (char& c : out)
            if (c == '\\')
                c = '/';
    return out;
}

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
