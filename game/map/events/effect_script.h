// The effect-script language inside map scripts: numbered map effects loaded from symbols,
// attached to the screen, a cell or a unit, shown, hidden, waited for and deleted; background
// and cell graphics changes, view scrolls, help topics and frame skipping.
//
//   <effect>
//     <load no="1" symbol="BEACON" effect="COMMON"/>
//     <addevent no="1" target="MAP" index="12" x="0" y="-8"/>
//     <wait no="1"/><del no="1"/>
//     <scroll type="TWEEN" x="100" frame="30" edging="50"/>
//     <help type="SLG_START"/>
//   </effect>
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace VDR {

struct CDefinitionPlace;

class CCommandList;
class CScriptCommand;
class CSlgWorld;
class CSlgBattleData;

// Map states the effect commands call.
namespace effect_state {
enum : int { kEffectWait = 65, kViewScroll = 72 };
}

// The command that opens a help topic (it pops the topic); empty or null: "<help" compiles to
// nothing.
using HelpCommandMaker = std::function<CScriptCommand*()>;

// Appends the commands of text to list, element by element; stops at the first element that
// does not match (*stop: where), which the log names by the text's place in its file when
// place is given. Unit and effect symbol names resolve through data (null: the world's battle
// data), common symbol names through the world's symbols.
void EffectScriptParse(CSlgWorld& world, CCommandList* list, const std::string& text,
                       const HelpCommandMaker& help = {}, std::size_t* stop = nullptr,
                       const CDefinitionPlace* place = nullptr, const CSlgBattleData* data = nullptr);

} // namespace VDR
