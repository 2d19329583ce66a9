// The scenario table: the story's chapters with their steps (adventure scenes, a map battle,
// endings, the end notice), read from the scenario file at boot.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text_util.h"

namespace VDR {

class CIncludeChain;

enum ScenarioStepKind : std::int32_t { kStepAdventure = 0, kStepMap = 1, kStepEnding = 2, kStepEndingReturn = 3, kStepEnd = 4 };

struct CScenarioStep {
    std::int32_t kind = 0;
    std::int32_t number = 0;
    friend bool operator==(const CScenarioStep&, const CScenarioStep&) = default;
};

class CScenarioEntry {
public:
    // The file of a step number; empty when the number has none.
    std::string GetStepFile(std::int32_t number) const;

    std::int32_t id = -1;
    std::int32_t chapter = 0;
    std::string title;
    // Expert values; INT_MAX when the scenario has none.
    std::int32_t normal = INT_MAX;
    std::int32_t hard = INT_MAX;
    // The chapter's threshold that a proficiency reaches (IsValueReached): the normal value.
    std::int32_t GetLimit() const { return normal; }
    // In file order; step numbers run 0, 1, 2 ... within the scenario.
    std::vector<CScenarioStep> steps;
    // The step the story runs next (steps.size() at the end); the scenario runner moves it.
    std::size_t stepCursor = 0;
    std::map<std::int32_t, std::string> stepFiles;
    std::set<std::int32_t> eventCharacters;
};

class CScenarioTable {
public:
    CScenarioTable() = default;
    CScenarioTable(const CScenarioTable&) = delete;
    CScenarioTable& operator=(const CScenarioTable&) = delete;
    ~CScenarioTable() { Clear(); }

    CScenarioEntry* Find(std::int32_t id) const;
    // Chapter number and title; 0 and empty for an id not in the table.
    std::int32_t GetNumberField(std::int32_t id) const;
    std::string GetTitle(std::int32_t id) const;
    // Scenario id of a name, -1 when absent.
    std::int32_t FindId(const std::string& name) const { return m_names.Find(name); }
    // The entry of the chapter named name; null when the name or its entry is absent.
    CScenarioEntry* FindByName(const std::string& name) const { return Find(FindId(name)); }
    void Clear();

    // Used by the reader: the name's number (the table's size when new) and its entry, filed
    // unless the number has one already (then the returned entry is not filed).
    std::int32_t AddName(const std::string& name);
    // Files entry under its id unless the id has one; returns whether it was filed.
    bool Insert(std::unique_ptr<CScenarioEntry>& entry);

    const std::map<std::int32_t, std::unique_ptr<CScenarioEntry>>& Entries() const { return m_entries; }
    const orvascoEngine::CNameTable& Names() const { return m_names; }

private:
    std::map<std::int32_t, std::unique_ptr<CScenarioEntry>> m_entries;
    orvascoEngine::CNameTable m_names;
};

// Reads and parses the scenario file; "<include" re-enters it. 0, 1 unreadable, 2 stopped
// (an include that the chain refuses gives 1). A missing file leaves the table
// as it was; a syntax error keeps what came before it and is logged with file and offset.
int LoadScenarioFile(CScenarioTable* table, const std::string& path);
int LoadScenarioFileIn(CScenarioTable* table, const std::string& path, CIncludeChain* chain);
bool ParseScenarioText(CScenarioTable* table, const std::string& text, CIncludeChain* chain = nullptr,
                       size_t* stop = nullptr);

} // namespace VDR
