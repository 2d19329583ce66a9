// Panels of the intermission's screens, made from its definition file.
#pragma once

namespace VDR {

class CGuiDef;
class CPanel;

// A new panel of the definition name; null (logged) without definitions or when the name makes
// no panel.
CPanel* MakeInterPanel(CGuiDef* defs, const char* name);

} // namespace VDR
