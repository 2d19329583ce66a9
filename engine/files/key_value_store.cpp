/*
 * Keeps string pairs in one sorted map that every getter, setter, file and archive method works
 * on. Numbers are stored as decimal text and parsed again at each numeric read, so a value may be
 * set as text and read as a number. Load and Serialize touch the map only once their input has
 * been accepted, while Save writes it out in key order.
 */
#include "engine/files/key_value_store.h"

#include "engine/core/text_util.h"
#include "engine/files/data_file.h"

namespace orvascoEngine {

void CKeyValueStore::SetInt64(const std::string& key, std::int64_t value)
{
    std::string text;
    Int64ToString(value, &text);
    Set(key, text);
}

void CKeyValueStore::Set(const std::string& key, const std::string& value)
{
    m_map[key] = value;
}

void CKeyValueStore::Append(const std::string& key, const std::string& text)
{
    m_map[key] += text;
}

int CKeyValueStore::GetInt64(const std::string& key, std::int64_t* out) const
{
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        *out = 0;
        return -1;
    }
    return ParseInt64(it->second.c_str(), out);
}

int CKeyValueStore::Get(const std::string& key, std::string* out) const
{
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        out->clear();
        return -1;
    }
    *out = it->second;
    return 0;
}

std::string CKeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_map.find(key);
    // An empty value counts as absent here, whereas Get reports it as found.
    return it == m_map.end() || it->second.empty() ? defaultValue : it->second;
}

std::int32_t CKeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const
{
    std::int64_t value = 0;
    if (GetInt64(key, &value) != 0)
        return defaultValue;
    // Going through the unsigned type keeps the low 32 bits: a stored 4294967297 gives 1, and
    // 4294967295 gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int64_t CKeyValueStore::GetInt64(const std::string& key, std::int64_t defaultValue) const
{
    std::int64_t value = 0;
    // The pointer argument selects the overload that returns a status, so this does not call
    // itself.
    return GetInt64(key, &value) == 0 ? value : defaultValue;
}

bool CKeyValueStore::Erase(const std::string& key)
{
    return m_map.erase(key) != 0;
}

void CKeyValueStore::Clear()
{
    m_map.clear();
}

int CKeyValueStore::Load(const std::string& fileName)
{
    CDataFile file;
    file.SetSizeLimit(kMaxTextFileBytes);
    int result = file.Read(fileName);
    if (result != 0)
        return result;
    // Cleared only after the read succeeded; a readable file without pairs therefore leaves the
    // store empty.
    m_map.clear();
    std::string line;
    while (file.ReadLine(&line) == 0) {
        if (line.empty() || line[0] != '#')
            continue;
        const char* cursor = line.c_str() + 1;
        if (SkipBlanks(&cursor) != 0)
            continue;
        std::string key = ReadWord(&cursor);
        if (SkipBlanks(&cursor) != 0)
            continue;
        std::string value = ReadWord(&cursor);
        // A key that occurs twice keeps its last value, since Set overwrites.
        if (!value.empty())
            Set(key, value);
    }
    return 0;
}

int CKeyValueStore::Save(const std::string& fileName) const
{
    std::vector<std::string> lines;
    lines.reserve(m_map.size());
    // Each string carries its own LF because WriteLines adds no separator.
    for (const auto& [key, value] : m_map)
        lines.push_back("#" + key + " " + value + "\n");
    // A save cut short (a full disk) leaves the old pairs in place.
    CDataFile file;
    return file.WriteLines(fileName, lines);
}

void CKeyValueStore::ReplaceKeys(std::string* text, bool caseSensitive) const
{
    // Each pass works on the result of the one before: with a=b and b=c, the text "a" ends as "c".
    for (const auto& [key, value] : m_map)
        ReplaceAll(text, key, value, caseSensitive);
}

void CKeyValueStore::Serialize(ISaveArchive* archive)
{
    if (archive->IsStoring()) {
        std::int32_t count = static_cast<std::int32_t>(m_map.size());
        archive->SerializeInt(&count);
        for (const auto& [key, value] : m_map) {
            // SerializeString takes a pointer to a modifiable string, which the map's const keys
            // cannot give, hence the copies.
            std::string k = key;
            std::string v = value;
            archive->SerializeString(&k).SerializeString(&v);
        }
        return;
    }
    std::int32_t count = 0;
    archive->SerializeInt(&count);
    // Each pair takes at least its two 0 bytes.
    if (!archive->CheckCount(count, 2))
        return;
    std::map<std::string, std::string> loaded;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        archive->SerializeString(&key).SerializeString(&value);
        // Unlike Set, emplace keeps the first of two equal keys.
        loaded.emplace(std::move(key), std::move(value));
    }
    if (!archive->Failed())
        m_map.swap(loaded);
}

} // namespace orvascoEngine
