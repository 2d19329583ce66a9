/*
 * Reads numbers, colours, words and fields out of zero-terminated text, and formats or rewrites
 * strings. The readers share the caller's cursor and build on the two skippers, so each call
 * resumes where the last one stopped. The number readers return 0 for success, whereas the
 * skippers return 1 once the text has ended.
 */
#include "engine/core/text_util.h"

#include <cctype>
#include <vector>

namespace orvascoEngine {
namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsSeparator(char c) { return c == '\t' || c == ',' || c == '/'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

int SkipBlanks(const char** cursor)
{
    const char* p = *cursor;
    while (IsBlank(*p))
        ++p;
    *cursor = p;
    return *p == '\0' ? 1 : 0;
}

int SkipSeparators(const char** cursor)
{
    const char* p = *cursor;
    while (IsBlank(*p) || *p == ',')
        ++p;
    *cursor = p;
    return *p == '\0' ? 1 : 0;
}

// Returns -1 at the end of the text, leaving *out alone, and 1 when no digit follows; in that case
// *out becomes 0 and a sign, if there was one, is already consumed.
int ReadIntToken(const char** cursor, std::int32_t* out)
{
    if (SkipBlanks(cursor))
        return -1;
    const char* p = *cursor;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic lets an overlong number wrap modulo 2^32 without undefined behaviour:
    // 4294967295 is stored as -1.
    std::uint32_t value = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
        digits = true;
        ++p;
    }
    *cursor = p;
    *out = static_cast<std::int32_t>(negative ? 0u - value : value);
    return digits ? 0 : 1;
}

// Accepts a quoted hexadecimal colour such as "#112233". A missing opening or closing quote gives
// 3 and leaves *out unchanged; no digits between the marks gives 1 and stores 0.
int ReadColorToken(const char** cursor, std::int32_t* out)
{
    if (SkipBlanks(cursor))
        return -1;
    const char* p = *cursor;
    if (p[0] != '"' || p[1] != '#')
        return 3;
    p += 2;
    std::uint32_t value = 0;
    bool digits = false;
    for (int h; (h = HexValue(*p)) >= 0; ++p) {
        value = (value << 4) | static_cast<std::uint32_t>(h);
        digits = true;
    }
    if (*p != '"') {
        *cursor = p;
        return 3;
    }
    *cursor = p + 1;
    // Exchanges the lowest and third bytes and keeps the other two in place: 0x112233 becomes
    // 0x332211.
    std::uint32_t swapped = (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
    *out = static_cast<std::int32_t>(swapped);
    return digits ? 0 : 1;
}

// With emptyGivesNought each separator counts, so "7,,9" reads as 7, 0, 9; without it runs of
// commas and blanks collapse and the same text reads as 7, 9. At the end of the text the first
// mode returns 2 and the second 1.
int ReadCsvInt(const char** cursor, std::int32_t* out, bool emptyGivesNought)
{
    if (!emptyGivesNought) {
        if (SkipSeparators(cursor))
            return 1;
        return ReadIntToken(cursor, out) == 0 ? 0 : 2;
    }
    // Tested before any blank is skipped, because a tab is itself a separator here and would
    // otherwise be lost as a blank.
    if (IsSeparator(**cursor)) {
        ++*cursor;
        *out = 0;
        return 0;
    }
    int r = ReadIntToken(cursor, out);
    // Takes just one separator, so that a second one directly behind it still marks an empty field
    // for the next call.
    if (IsSeparator(**cursor))
        ++*cursor;
    return r == 0 ? 0 : 2;
}

std::string ReadWord(const char** cursor)
{
    const char* p = *cursor;
    const char* start = p;
    // No lead-byte test is needed: CP932 trail bytes start at 0x40, above every byte that stops
    // this loop.
    while (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\0')
        ++p;
    *cursor = p;
    return std::string(start, p);
}

// Empty fields vanish, since separators are skipped on both sides: "a,,b" gives "a", then "b". A
// slash ends the field but stays under the cursor, and a further call there returns an empty
// string without moving.
std::string ReadField(const char** cursor)
{
    SkipSeparators(cursor);
    const char* p = *cursor;
    const char* start = p;
    while (*p != ',' && *p != '/' && *p != '\0')
        ++p;
    std::string field(start, p);
    *cursor = p;
    SkipSeparators(cursor);
    return field;
}

char* UnescapeNewlines(char* text)
{
    // The text can only shrink, so the write position never overtakes the read position and one
    // buffer is enough.
    char* dst = text;
    for (const char* src = text; *src;) {
        if (IsSjisLeadByte(static_cast<unsigned char>(src[0])) && src[1]) {
            // A double-byte character: its trail byte may be 0x5C without being a backslash.
            *dst++ = *src++;
            *dst++ = *src++;
        } else if (src[0] == '\\' && src[1] == 'n') {
            *dst++ = '\n';
            src += 2;
        } else {
            *dst++ = *src++;
        }
    }
    *dst = '\0';
    return dst;
}

// Skips no leading blanks, takes no plus sign and ignores whatever follows the digits. Returns 1
// with *out set to 0 when there are none.
int ParseInt64(const char* text, std::int64_t* out)
{
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    std::uint64_t value = 0;
    bool digits = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10u + static_cast<std::uint64_t>(*text - '0');
        digits = true;
    }
    *out = static_cast<std::int64_t>(negative ? 0u - value : value);
    return digits ? 0 : 1;
}

void Int64ToString(std::int64_t value, std::string* out)
{
    // Work on the magnitude as unsigned, so the most negative value prints correctly.
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are reversed below; testing at the end makes zero print
    // as "0".
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude);
    out->clear();
    if (value < 0)
        out->push_back('-');
    while (n > 0)
        out->push_back(digits[--n]);
}

// The result has exactly width characters, keeping the rightmost ones: 7 at width 3 gives "007",
// 1234 at width 2 gives "34". A width of zero or less gives an empty string.
void Int64ToStringPadded(std::int64_t value, std::string* out, int width)
{
    Int64ToString(value, out);
    if (width < 0)
        width = 0;
    size_t w = static_cast<size_t>(width);
    if (out->size() < w)
        out->insert(0, w - out->size(), '0');
    else if (out->size() > w)
        out->erase(0, out->size() - w);
}

void ReplaceAll(std::string* text, const std::string& search, const std::string& replacement,
                bool caseSensitive)
{
    if (text->empty() || search.empty())
        return;
    // Matches are all found in the unmodified text before the result is built, so replacement text
    // is never searched again, even when it contains the search string.
    const std::string& s = *text;
    auto matchesAt = [&](size_t pos) {
        if (pos + search.size() > s.size())
            return false;
        if (caseSensitive)
            return s.compare(pos, search.size(), search) == 0;
        bool afterLead = false;
        for (size_t i = 0; i < search.size(); ++i) {
            unsigned char a = static_cast<unsigned char>(s[pos + i]);
            unsigned char b = static_cast<unsigned char>(search[i]);
            // A trail byte must match exactly: it may equal an ASCII letter, and folding its case
            // would equate two different characters.
            if (afterLead) {
                if (a != b)
                    return false;
                afterLead = false;
                continue;
            }
            if (std::toupper(a) != std::toupper(b))
                return false;
            afterLead = IsSjisLeadByte(a);
        }
        return true;
    };
    std::vector<size_t> matches;
    for (size_t pos = 0; pos < s.size();) {
        if (matchesAt(pos)) {
            matches.push_back(pos);
            pos += search.size();
            continue;
        }
        // A lead byte cut off at the end pushes pos one past the size, which the loop condition
        // still handles.
        pos += IsSjisLeadByte(static_cast<unsigned char>(s[pos])) ? 2 : 1;
    }
    if (matches.empty())
        return;
    std::string result;
    result.reserve(s.size() + matches.size() * replacement.size());
    size_t from = 0;
    for (size_t m : matches) {
        result.append(s, from, m - from);
        result.append(replacement);
        from = m + search.size();
    }
    result.append(s, from, std::string::npos);
    *text = std::move(result);
}

void CNameTable::Add(const std::string& name, std::int32_t number)
{
    m_map.emplace(name, number);
}

std::int32_t CNameTable::Find(const std::string& name) const
{
    auto it = m_map.find(name);
    return it == m_map.end() ? -1 : it->second;
}

} // namespace orvascoEngine
