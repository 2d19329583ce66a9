/*
 * Holds the numbered quote lists, chooses among them and loads them from file. LoadDemoQuoteFile
 * reads the text and passes it to the parser, which fills the set through AddList and each list
 * through Put. At battle time Choose turns the HP percentage, the other character and chance into
 * a list number, which Find resolves to a list.
 */
#include "game/battle_demo/demo_quotes.h"

#include <limits>

#include "engine/core/error_log.h"
#include "engine/core/mt_random.h"
#include "game/data/chara_database.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/defs/definition_reader.h"

#include "game/battle_demo/demo_definition.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A quote condition counts its type as it is tested.
VDR_KEYWORD_FAMILY(g_quoteCondWords, KeywordGroup::BattleAnimation, "quote condition", DemoQuoteCondKeywords);

} // namespace

const CDemoQuote* CDemoQuoteList::Get(int slot) const
{
    if (slot < 0 || slot >= Size())
        return nullptr;
    return m_slots[static_cast<size_t>(slot)].get();
}

bool CDemoQuoteList::Put(int slot, std::unique_ptr<CDemoQuote> quote)
{
    if (slot < 0 || slot >= Size())
        return false;
    m_slots[static_cast<size_t>(slot)] = std::move(quote);
    return true;
}

const CDemoQuoteList* CDemoQuoteSet::Find(std::int32_t number) const
{
    auto it = m_lists.find(number);
    return it == m_lists.end() ? nullptr : it->second.get();
}

// A name used for lists 0 and 3 keeps leading to 0; list 3 is still stored but can be reached only
// by its number.
CDemoQuoteList* CDemoQuoteSet::AddList(std::int32_t number, const std::string& name)
{
    m_names.Add(name, number);
    auto [it, added] = m_lists.try_emplace(number);
    if (!added)
        return nullptr;
    it->second = std::make_unique<CDemoQuoteList>();
    it->second->SetName(name);
    return it->second.get();
}

std::int32_t CDemoQuoteCondList::Choose(std::int32_t hpPercent, std::int32_t otherChara, CSceneContext& ctx) const
{
    // Damage beyond the remaining HP gives a negative percentage; raised to 0, it still meets an
    // HP condition of value 0.
    if (hpPercent < 0)
        hpPercent = 0;
    auto roll = [] { return static_cast<std::int32_t>(orvascoEngine::CMtRandom::Shared().Get() % 100u) + 1; };
    // One r1 serves the whole group, so conditions of equal rand pass or fail this gate together.
    // With r1 at 70, a condition of rand 60 is skipped and one of rand 80 goes on to its test.
    // Drawing both rolls up front advances the shared generator by two whatever the conditions
    // are.
    const std::int32_t r1 = roll();
    const std::int32_t r2 = roll();
    IGameDataRoot* data = GameDataOf(ctx);
    for (const CDemoQuoteCondition& cond : conditions) {
        if (cond.rand < r1)
            continue;
        bool holds = false;
        VDR_KEYWORD_HIT(g_quoteCondWords, cond.type);
        switch (cond.type) {
        case kDemoCondHp:
            // The first condition that holds wins, so higher thresholds belong first: at 40
            // percent, value 50 fails and a following value 0 is taken, but with 0 in front the 50
            // would never be reached.
            holds = hpPercent >= cond.value;
            break;
        case kDemoCondChara:
            // Negative ids are ruled out first, or an unset character and an absent other unit,
            // both -1, would count as equal.
            holds = cond.value >= 0 && otherChara >= 0 &&
                    (otherChara == cond.value || (data && data->Characters().IsSameOrDescendant(otherChara, cond.value)));
            break;
        default:
            // Covers RANDOM and any type without its own case: a value of 30 holds for r2 from 1
            // to 30.
            holds = cond.value >= r2;
            break;
        }
        if (holds)
            return cond.listNumber;
    }
    return -1;
}

// With 80 HP, 30 damage and an HP value of 120 the result is 5000 / 120 = 41. Damage above the
// current HP gives a negative result, which Choose raises to 0.
std::int32_t DemoHpPercent(std::int64_t currentHp, std::int64_t damage, std::int64_t hpValue)
{
    if (hpValue <= 0)
        return 0;
    // The operands are int values, so the product stays well inside 64 bits.
    std::int64_t percent = (currentHp - damage) * 100 / hpValue;
    // A small HP value can push the result out of range: 100000000 current HP over an HP value of
    // 1 gives 10000000000, which is cut to the int32 maximum instead of wrapping in the cast.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(percent < lo ? lo : percent > hi ? hi : percent);
}

void LoadDemoQuoteFile(CDemoQuoteSet& set, const std::string& name, CSceneContext& ctx)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("quote file \"%s\" cannot be read", name.c_str());
        return;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    // A stopped parse is only logged; the lists read up to that point stay usable in the set.
    if (!ParseDemoQuoteText(set, text, ctx, &stop, name, &lineStarts))
        LogDefinitionStop("quote", name, lineStarts, watch.Stop(stop));
}

} // namespace VDR
