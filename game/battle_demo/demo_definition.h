// A battle animation definition: an actor's symbols, the four reaction sections whose symbol
// variants a step picks by roll, the quote file and the named groups of quote conditions.
//
//   <?xml version="1.0"?>
//   <demodef>
//     <symboldef src="hero_demo_symbols.xml"/>
//     <attack><symbol name="SLASH_1" ratio="60"/><symbol name="SLASH_2" ratio="100"/></attack>
//     <hit> ... </hit><defence> ... </defence><avoid> ... </avoid>
//     <msgdef src="hero_quotes.xml"/>
//     <msg_cond name="ON_ATTACK"><cond type="HP" cond="50" rand="80" msg="ATTACK_CALM"/>
//       <cond type="CHARA" cond="RIVAL" msg="ATTACK_RIVAL"/></msg_cond>
//     <include src="hero_common.xml"/>
//   </demodef>
//
// Every part is optional but the order is fixed. Ratios are cumulative thresholds: the first
// variant whose ratio reaches the roll (1..100) is taken, the first variant when none does.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/battle_demo/demo_symbol_manager.h"
#include "game/defs/definition_reader.h"

namespace VDR {

class CMapUnit;
class CMovieClip;
class CSceneContext;

inline constexpr int kDemoSectionAttack = 0;
inline constexpr int kDemoSectionHit = 1;
inline constexpr int kDemoSectionDefence = 2;
inline constexpr int kDemoSectionAvoid = 3;
inline constexpr int kDemoSectionCount = 4;
inline constexpr std::array<const char*, kDemoSectionCount> DemoSectionNames = {"ATTACK", "HIT", "DEFENCE", "AVOID"};

// "type=" of a quote condition.
inline constexpr std::array<const char*, 3> DemoQuoteCondKeywords = {"HP", "CHARA", "RANDOM"};

// The section of a step name (whole, case-sensitive); -1 for any other name.
int GetDemoSectionIndex(const std::string& name);

struct CDemoSymbolEntry {
    std::int32_t ratio = 100;
    std::int32_t symbolId = kDemoNoSymbol;
};

class CDemoDefinition {
public:
    CDemoDefinition();
    ~CDemoDefinition();
    CDemoDefinition(const CDemoDefinition&) = delete;
    CDemoDefinition& operator=(const CDemoDefinition&) = delete;

    // The symbol id of a section's variant for a roll; kDemoNoSymbol for an empty section or a
    // section number outside 0..3.
    std::int32_t PickSectionSymbol(int section, int roll) const;
    // A new DEMO clip for a step, owned by the caller: the section pick for a section name, the
    // symbol of that name otherwise. Never null: a step without a clip finishes at once.
    CMovieClip* SelectSymbol(const std::string& stepName, int roll);
    // Chooses the quote list of the actor (by list name, or through the condition group of that
    // name) and hands it to the symbol manager; none when nothing is chosen. unit is the
    // speaker (its HP less damage is tested), other the unit whose character is tested.
    void ChooseQuote(const std::string& name, std::int64_t damage, CMapUnit* unit, CMapUnit* other,
                     CSceneContext& ctx, bool byName);

    CDemoSymbolManager& Symbols() { return *m_symbols; }
    const orvascoEngine::ref_ptr<CDemoSymbolManager>& SymbolsRef() const { return m_symbols; }
    CDemoQuoteSet& Quotes() { return m_quotes; }
    const std::vector<CDemoSymbolEntry>& Section(int section) const { return m_sections[static_cast<size_t>(section)]; }
    // The group of a name; null when absent.
    const CDemoQuoteCondList* FindGroup(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<CDemoQuoteCondList>>& Groups() const { return m_groups; }
    const std::string& FileName() const { return m_file; }

    // Used by the reader.
    std::vector<CDemoSymbolEntry>& SectionList(int section) { return m_sections[static_cast<size_t>(section)]; }
    // A new empty group: filed under name, or, when the name is taken, kept where no name
    // reaches it.
    CDemoQuoteCondList* AddGroup(const std::string& name);
    CIncludeChain& Chain() { return m_chain; }
    void SetFileName(const std::string& name) { m_file = name; }
    // A section the file read leaves out: where it would stand ("battle animation file \"x\",
    // line l, column c") and the tag there. The first file's note is kept.
    void NoteMissingSection(int section, const std::string& where, const std::string& before);

private:
    std::array<std::vector<CDemoSymbolEntry>, kDemoSectionCount> m_sections;
    orvascoEngine::ref_ptr<CDemoSymbolManager> m_symbols;
    std::map<std::string, std::unique_ptr<CDemoQuoteCondList>> m_groups;
    std::vector<std::unique_ptr<CDemoQuoteCondList>> m_unreachedGroups;
    CDemoQuoteSet m_quotes;
    CIncludeChain m_chain;
    std::string m_file;
    // By section: where a left-out section would stand and the tag there (empty: not noted).
    std::array<std::pair<std::string, std::string>, kDemoSectionCount> m_missing;
};

// Reads one definition file (and what it includes) into the definition. An unreadable file, a
// stopped parse and a refused include are logged; what was read stays.
void LoadDemoDefinition(CDemoDefinition& def, const std::string& name, CSceneContext& ctx);
// The definition grammar over text (up to its first 0 byte); true when it read up to its
// closing tag (text after it is not looked at).
// file and lineStarts (of the joined text) place the messages of names that resolve to nothing.
bool ParseDemoDefinitionText(CDemoDefinition& def, const std::string& text, CSceneContext& ctx, std::size_t* stop,
                             const std::string& file = {}, const std::vector<std::size_t>* lineStarts = nullptr);

} // namespace VDR
