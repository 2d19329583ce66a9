// Small text helpers shared by the list-file readers and the screens. Text is CP932 bytes;
// every scan steps over double-byte characters with IsSjisLeadByte.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orvascoEngine {

// True for the first byte of a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
inline bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Cursor readers: each advances *cursor past what it consumed. Text ends at a 0 byte.
int SkipBlanks(const char** cursor);
int SkipSeparators(const char** cursor);
int ReadIntToken(const char** cursor, std::int32_t* out);
int ReadColorToken(const char** cursor, std::int32_t* out);
int ReadCsvInt(const char** cursor, std::int32_t* out, bool emptyGivesNought);
std::string ReadWord(const char** cursor);
std::string ReadField(const char** cursor);

// Turns every backslash-n into a newline byte in place; returns the final 0 byte's position.
char* UnescapeNewlines(char* text);

int ParseInt64(const char* text, std::int64_t* out);
void Int64ToString(std::int64_t value, std::string* out);
void Int64ToStringPadded(std::int64_t value, std::string* out, int width);

// Replaces every occurrence of search; a match never starts on a trail byte.
void ReplaceAll(std::string* text, const std::string& search, const std::string& replacement,
                bool caseSensitive);

// Name-to-number table filled by the definition-file loaders.
class CNameTable {
public:
    CNameTable() = default;
    // Inserts name with number; a name already present keeps its number.
    void Add(const std::string& name, std::int32_t number);
    // The number of name, or -1 when absent.
    std::int32_t Find(const std::string& name) const;
    // Files name with number, replacing the number of a name already present.
    void Set(const std::string& name, std::int32_t number) { m_map[name] = number; }
    void Clear() { m_map.clear(); }
    size_t Size() const { return m_map.size(); }
    const std::map<std::string, std::int32_t>& Entries() const { return m_map; }

private:
    std::map<std::string, std::int32_t> m_map;
};

// True when value has reached the limit (signed comparison).
template <class HasLimit>
bool IsValueReached(const HasLimit& object, std::int32_t value)
{
    return value >= object.GetLimit();
}

} // namespace orvascoEngine
