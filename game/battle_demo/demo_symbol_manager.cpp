#include "game/battle_demo/demo_symbol_manager.h"

#include "engine/core/error_log.h"
#include "game/battle_demo/demo_commands.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/gui/movie_clip.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A reserved name counts as it stands in for the opponent's symbol.
VDR_KEYWORD_FAMILY(g_reservedNameWords, KeywordGroup::BattleAnimation, "reserved symbol", DemoReservedNames);

} // namespace

CDemoSymbolManager::CDemoSymbolManager()
{
    for (int i = kDemoReservedCount - 1; i >= 0; --i)
        RegisterName(DemoReservedNames[static_cast<size_t>(i)], -(i + 1));
}

std::int32_t CDemoSymbolManager::FindDemoSymbolId(const std::string& name) const
{
    // -1 from the table is only "DEF_HIT" when that is the name asked for.
    std::int32_t id = FindSymbolId(name);
    if (id == -1 && name != DemoReservedNames[0])
        return kDemoNoSymbol;
    return id;
}

CGuiObject* CDemoSymbolManager::CreateInstance(std::int32_t id)
{
    if (!IsDemoReservedId(id))
        return CSymbolManager::CreateInstance(id);
    if (!m_opponent)
        return nullptr;
    VDR_KEYWORD_HIT(g_reservedNameWords, -id - 1);
    // Only the opponent's own symbols: its reserved names would lead on to a further opponent.
    std::int32_t target = m_opponent->FindDemoSymbolId(DemoOpponentSymbols[static_cast<size_t>(-id - 1)]);
    if (target == kDemoNoSymbol || IsDemoReservedId(target))
        return nullptr;
    return m_opponent->CreateInstance(target);
}

CGuiObject* CDemoSymbolManager::CreateInstanceByName(const std::string& name)
{
    std::int32_t id = FindDemoSymbolId(name);
    return id == kDemoNoSymbol ? nullptr : CreateInstance(id);
}

CGuiObject* CDemoSymbolManager::CreateCommand(int type, const CKeyframeDef& def)
{
    switch (type) {
    case ScriptBackVelocity:
        return new CDemoBackSpeedCommand(def.draw.x);
    case ScriptBackVisible:
        return new CDemoBackLayerCommand(def.draw.x == 1, def.draw.y);
    case ScriptMessage: {
        // The quote is fixed now, from the list chosen before this clip was built.
        int index = -1;
        const CDemoQuote* quote = m_quoteList ? m_quoteList->Get(def.draw.x) : nullptr;
        if (m_quoteList && (def.draw.x < 0 || def.draw.x >= m_quoteList->Size()) &&
            m_pastEndLogged.insert({m_quoteList, def.draw.x}).second)
            orvascoEngine::CErrorLog::Instance().Out("battle animation: quote %d of list \"%s\" is past its end (size "
                                                     "%d); the window shows no quote",
                                                     def.draw.x, m_quoteList->Name().c_str(), m_quoteList->Size());
        if (quote && m_window)
            index = m_window->AddQuote(quote);
        return new CDemoQuoteCommand(index);
    }
    case ScriptGauge:
        return new CDemoGaugeCommand(def.draw.x);
    default:
        return CSymbolManager::CreateCommand(type, def);
    }
}

CMovieClip* CDemoSymbolManager::CreateDemoClip(std::int32_t id, const std::string& what)
{
    auto* clip = new CMovieClip(ClipDemo);
    const auto* def = dynamic_cast<const CMovieClipDef*>(FindDef(id));
    // An empty what: the caller has said why the step is empty.
    if (def && def->kind == SymbolMovieClip)
        AttachLayers(clip, *def);
    else if (what.empty())
        return clip;
    else if (id == kDemoNoSymbol)
        // Its name was not found: logged with the name when the definition was read.
        orvascoEngine::CErrorLog::Instance().Out("battle animation %s: its symbol was not found, the step is empty",
                                                 what.c_str());
    else
        orvascoEngine::CErrorLog::Instance().Out("battle animation %s: no movie clip (id %d), the step is empty",
                                                 what.c_str(), id);
    return clip;
}

} // namespace VDR
