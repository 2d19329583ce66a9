// A string-keyed set of string values with typed getters, a text file form ("#key value", one
// pair per line) and a save-archive form. The sound stream factory keeps its table of file
// extensions to stream classes in one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/files/save_archive.h"

namespace orvascoEngine {

class IKeyValueStore {
public:
    virtual void SetInt64(const std::string& key, std::int64_t value) = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Append(const std::string& key, const std::string& text) = 0;
    virtual int GetInt64(const std::string& key, std::int64_t* out) const = 0;
    virtual int Get(const std::string& key, std::string* out) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const = 0;
    virtual std::int64_t GetInt64(const std::string& key, std::int64_t defaultValue) const = 0;
    virtual bool Erase(const std::string& key) = 0;
    virtual void Clear() = 0;
    virtual int Load(const std::string& fileName) = 0;
    virtual int Save(const std::string& fileName) const = 0;
    virtual void ReplaceKeys(std::string* text, bool caseSensitive) const = 0;
    virtual const std::map<std::string, std::string>& GetMap() const = 0;
    virtual ~IKeyValueStore() = default;
};

class CKeyValueStore : public IKeyValueStore, public IArchivable {
public:
    // Stores the decimal text of value.
    void SetInt64(const std::string& key, std::int64_t value) override;
    // Inserts the pair or replaces the value.
    void Set(const std::string& key, const std::string& value) override;
    // Appends text to the value; inserts the pair when the key is absent.
    void Append(const std::string& key, const std::string& text) override;
    // -1 absent (out 0); 0 a number; 1 the value does not begin with one.
    int GetInt64(const std::string& key, std::int64_t* out) const override;
    // 0 with the value; -1 absent (out emptied).
    int Get(const std::string& key, std::string* out) const override;
    // The value; defaultValue when absent or empty.
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    // The number (low 32 bits); defaultValue when absent or not a number.
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const override;
    std::int64_t GetInt64(const std::string& key, std::int64_t defaultValue) const override;
    bool Erase(const std::string& key) override;
    void Clear() override;
    // Reads the text form: 0, or the read result (the store is then unchanged).
    int Load(const std::string& fileName) override;
    // Writes the text form, replacing the file only once it is complete: 0; 1 cannot create
    // (or replace) it; 2 a write failed.
    int Save(const std::string& fileName) const override;
    // For every pair in key order, replaces the key by the value in text.
    void ReplaceKeys(std::string* text, bool caseSensitive) const override;
    const std::map<std::string, std::string>& GetMap() const override { return m_map; }

    // The pair count, then each key and value. A damaged stream leaves the store unchanged.
    void Serialize(ISaveArchive* archive) override;

private:
    std::map<std::string, std::string> m_map;
};

} // namespace orvascoEngine
