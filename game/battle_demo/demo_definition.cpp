/*
 * Holds a loaded battle animation and answers what a step shows and which quotes go with it.
 * LoadDemoDefinition reads a file and hands its text to the parser, which fills the sections,
 * quote groups and notes on absent sections, and calls back here for each include. Later,
 * SelectSymbol turns a step name and a roll into a clip, and ChooseQuote sets the symbol manager's
 * current quote list.
 */
#include "game/battle_demo/demo_definition.h"

#include <cctype>

#include "engine/core/error_log.h"
#include "game/gui/movie_clip.h"
#include "game/map/world/map_unit.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A section step counts as the animation picks its symbol.
VDR_KEYWORD_FAMILY(g_sectionWords, KeywordGroup::BattleAnimation, "step section", DemoSectionNames);

} // namespace

// The comparison is exact, including case. A result of -1 makes SelectSymbol treat the name as a
// symbol's own name.
int GetDemoSectionIndex(const std::string& name)
{
    for (int i = 0; i < kDemoSectionCount; ++i) {
        if (name == DemoSectionNames[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

CDemoDefinition::CDemoDefinition() : m_symbols(new CDemoSymbolManager(), true) {}

CDemoDefinition::~CDemoDefinition() = default;

std::int32_t CDemoDefinition::PickSectionSymbol(int section, int roll) const
{
    if (section < 0 || section >= kDemoSectionCount)
        return kDemoNoSymbol;
    const std::vector<CDemoSymbolEntry>& entries = m_sections[static_cast<size_t>(section)];
    if (entries.empty())
        return kDemoNoSymbol;
    // Ratios act as running upper limits, tried in file order. With 30, 70 and 100, a roll of 45
    // skips the first and takes the second. A roll above every ratio falls back to the first
    // entry.
    for (const CDemoSymbolEntry& entry : entries) {
        if (entry.ratio >= roll)
            return entry.symbolId;
    }
    return entries.front().symbolId;
}

CMovieClip* CDemoDefinition::SelectSymbol(const std::string& stepName, int roll)
{
    int section = GetDemoSectionIndex(stepName);
    VDR_KEYWORD_HIT(g_sectionWords, section);
    // Both conditions matter: a section left out of one file may have been filled by another, and
    // then the note is ignored.
    if (section >= 0 && m_sections[static_cast<size_t>(section)].empty() &&
        !m_missing[static_cast<size_t>(section)].first.empty()) {
        // The file leaves the section out: said once, where it would stand, however many
        // exchanges play the step.
        std::string tag = DemoSectionNames[static_cast<size_t>(section)];
        for (char& c : tag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto& [where, before] = m_missing[static_cast<size_t>(section)];
        orvascoEngine::LogTextOnce(where + ": no <" + tag + "> section (it would stand before \"" + before +
                                   "\"); the " + stepName + " step of this animation shows nothing");
        return m_symbols->CreateDemoClip(kDemoNoSymbol, std::string());
    }
    // Steps that are not sections name their symbol directly, and the roll plays no part.
    std::int32_t id = section >= 0 ? PickSectionSymbol(section, roll) : m_symbols->FindDemoSymbolId(stepName);
    return m_symbols->CreateDemoClip(id, "\"" + m_file + "\" step " + stepName);
}

void CDemoDefinition::NoteMissingSection(int section, const std::string& where, const std::string& before)
{
    // The first note for a section is kept. An included file finishes parsing before the file that
    // includes it, so its note comes first.
    if (section < 0 || section >= kDemoSectionCount || !m_missing[static_cast<size_t>(section)].first.empty())
        return;
    m_missing[static_cast<size_t>(section)] = {where, before};
}

const CDemoQuoteCondList* CDemoDefinition::FindGroup(const std::string& name) const
{
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second.get();
}

// The first group of a name is the one FindGroup returns. A repeated one is still stored apart,
// because the parser goes on writing conditions through the returned pointer.
CDemoQuoteCondList* CDemoDefinition::AddGroup(const std::string& name)
{
    auto group = std::make_unique<CDemoQuoteCondList>();
    CDemoQuoteCondList* raw = group.get();
    auto [it, added] = m_groups.try_emplace(name);
    if (added)
        it->second = std::move(group);
    else
        m_unreachedGroups.push_back(std::move(group));
    return raw;
}

void CDemoDefinition::ChooseQuote(const std::string& name, std::int64_t damage, CMapUnit* unit,
                                  CMapUnit* other, CSceneContext& ctx, bool byName)
{
    // Stays -1 when no group has the name, which clears the current quote list below.
    std::int32_t number = -1;
    if (byName) {
        number = m_quotes.FindNumber(name);
    } else if (const CDemoQuoteCondList* group = FindGroup(name)) {
        std::int32_t percent = 0;
        if (unit) {
            CMapUnitStatus& status = unit->status;
            percent = DemoHpPercent(status.GetHp(), damage, status.battle[CBattleValues::kHp]);
        }
        // A missing opponent is passed as id -1, and a missing unit leaves the percentage at 0.
        number = group->Choose(percent, other ? other->status.id : -1, ctx);
    }
    // The range check also turns a failed choice into a null list, so quotes from an earlier step
    // do not linger.
    m_symbols->SetCurrentQuoteList(number >= 0 && number < m_quotes.ListCount() ? m_quotes.Find(number) : nullptr);
}

void LoadDemoDefinition(CDemoDefinition& def, const std::string& name, CSceneContext& ctx)
{
    CIncludeScope scope(def.Chain(), "battle animation", name);
    if (!scope.Entered())
        return;
    // Includes come through here with the same definition, so only the outermost file gives it its
    // name. It is set before reading, so even an unreadable file is named in later messages.
    if (def.FileName().empty())
        def.SetFileName(name);
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("battle animation file \"%s\" cannot be read%s", name.c_str(),
                                                 scope.IncludedAt().c_str());
        return;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    // A failed parse is only logged; whatever was read before the stop remains in the definition.
    if (!ParseDemoDefinitionText(def, text, ctx, &stop, name, &lineStarts))
        LogDefinitionStop("battle animation", name, lineStarts, watch.Stop(stop));
}

} // namespace VDR
