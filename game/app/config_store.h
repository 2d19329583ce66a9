// The key table: "data1/config.xml" names each data file (and a few other values) under a
// key, and every loader asks the table for the path under its key.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/text_util.h"

namespace VDR {

class CConfigStore {
public:
    CConfigStore() = default;
    ~CConfigStore() { Clear(); }

    // The value stored for key, or an empty string.
    std::string Get(const std::string& key) const;
    // The value stored under a key number, or an empty string.
    std::string GetById(std::int32_t id) const;

    // Used by the key-file grammar: key numbers run in file order from 0, and a key already
    // present keeps its first number.
    void AddKey(const std::string& key, std::int32_t id) { m_names.Add(key, id); }
    void SetValue(std::int32_t id, const std::string& value) { m_values[id] = value; }
    void Clear();

private:
    std::map<std::int32_t, std::string> m_values;
    orvascoEngine::CNameTable m_names;
};

// The game's key table, empty until LoadConfig fills it at start.
CConfigStore& ConfigStore();

// Reads the key file and parses it into table. Entries before a syntax error stay, and the
// error is logged once with the file's name, the line and column where the reading stopped
// and the word there; a missing file leaves the table as it was. Nothing is returned.
void LoadConfig(CConfigStore* table, const std::string& fileName);
// The parse over joined text (the part of LoadConfig after reading); true when the whole
// file matched.
bool ParseConfig(CConfigStore* table, const std::string& text);

} // namespace VDR
