// The map-script compiler: the body of a script function into commands.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/script_player.h"

namespace VDR {

class CSlgWorld;
class CSlgBattleData;

// "<cond" sections that pass may nest this deep; a deeper one ends the compile (logged).
constexpr int kMaxCondSectionDepth = 64;

// A new list with the commands compiled up to the first place the text does not match (where
// *stop then points); the caller appends the END command.
orvascoEngine::ref_ptr<CCommandList> ScriptParse(CSlgWorld& world, CSlgBattleData& data, const std::string& text,
                                                 std::size_t* stop = nullptr);

} // namespace VDR
