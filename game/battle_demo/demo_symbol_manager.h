// The symbol manager of one battle animation definition: a symbol manager whose table also
// holds the reserved names that stand for the opponent's body ("DEF_HIT" ...), which makes the
// clips of the animation's steps (DEMO clips, played once) and which keeps the quote list the
// actor speaks from.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "engine/core/ref_ptr.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

class CMovieClip;
class CDemoMessageWindow;
class CDemoQuoteList;

// A name that neither a symbol nor a reserved name uses; it makes no instance. Distinct from -1,
// which is "DEF_HIT" in this manager.
inline constexpr std::int32_t kDemoNoSymbol = -2147483647 - 1;

// Reserved name i has the id -(i + 1) and stands for the opponent's symbol of the same index.
inline constexpr int kDemoReservedCount = 16;
inline constexpr std::array<const char*, kDemoReservedCount> DemoReservedNames = {
    "DEF_HIT",          "DEF_AVOID",          "DEF_DEFENCE",          "DEF_DEFAULT",
    "DEF_HIT_SIZE",     "DEF_AVOID_SIZE",     "DEF_DEFENCE_SIZE",     "DEF_DEFAULT_SIZE",
    "DEF_HIT_ROTATE",   "DEF_AVOID_ROTATE",   "DEF_DEFENCE_ROTATE",   "DEF_DEFAULT_ROTATE",
    "DEF_HIT_MORPH",    "DEF_AVOID_MORPH",    "DEF_DEFENCE_MORPH",    "DEF_DEFAULT_MORPH"};
inline constexpr std::array<const char*, kDemoReservedCount> DemoOpponentSymbols = {
    "HIT",          "AVOID",          "DEFENCE",          "DEFAULT",
    "HIT_SIZE",     "AVOID_SIZE",     "DEFENCE_SIZE",     "DEFAULT_SIZE",
    "HIT_ROTATE",   "AVOID_ROTATE",   "DEFENCE_ROTATE",   "DEFAULT_ROTATE",
    "HIT_MORPH",    "AVOID_MORPH",    "DEFENCE_MORPH",    "DEFAULT_MORPH"};

constexpr bool IsDemoReservedId(std::int32_t id) { return id >= -kDemoReservedCount && id <= -1; }

class CDemoSymbolManager : public CSymbolManager {
public:
    // Registers the reserved names, "DEF_DEFAULT_MORPH" (-16) first and "DEF_HIT" (-1) last.
    CDemoSymbolManager();

    // Reserved ids make the opponent's symbol of that name (null without an opponent, or when
    // the opponent lacks it); any other id as in the base.
    CGuiObject* CreateInstance(std::int32_t id) override;
    // A name this manager does not know makes nothing (it does not fall back on "DEF_HIT").
    CGuiObject* CreateInstanceByName(const std::string& name) override;
    // The background, quote and gauge commands of the battle animation; the rest as the base.
    // A quote command registers its quote in the message window while the clip is built.
    CGuiObject* CreateCommand(int type, const CKeyframeDef& def) override;

    // The character definition's manager whose symbols the reserved names stand for.
    void SetOpponent(const orvascoEngine::ref_ptr<CDemoSymbolManager>& opponent) { m_opponent = opponent; }
    // The window quote commands register their quotes in (not owned; null: quotes show nothing).
    void SetMessageWindow(CDemoMessageWindow* window) { m_window = window; }

    // The id of a name in this manager: a symbol's id, a reserved name's negative id, or
    // kDemoNoSymbol when the table lacks the name.
    std::int32_t FindDemoSymbolId(const std::string& name) const;

    // A new DEMO clip, owned by the caller, with the layers of the movie-clip symbol id. An id
    // that names no movie clip of this manager gives an empty DEMO clip, which finishes in its
    // first update; that is logged with what (the file and step it was asked for), unless what
    // is empty (the caller has said why).
    CMovieClip* CreateDemoClip(std::int32_t id, const std::string& what);

    // The quote list the actor's clips show quotes from; null when the actor says nothing.
    const CDemoQuoteList* CurrentQuoteList() const { return m_quoteList; }
    void SetCurrentQuoteList(const CDemoQuoteList* list) { m_quoteList = list; }

private:
    const CDemoQuoteList* m_quoteList = nullptr;
    // The quote numbers past their list's end already logged: each is said once.
    std::set<std::pair<const CDemoQuoteList*, int>> m_pastEndLogged;
    orvascoEngine::ref_ptr<CDemoSymbolManager> m_opponent;
    CDemoMessageWindow* m_window = nullptr;
};

} // namespace VDR
