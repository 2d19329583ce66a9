#include "game/map/state_table.h"

namespace VDR {

orvascoEngine::ref_ptr<IGuiContainer> CreateCoreState(int id, CSlgWorld& world) { return {}; }

} // namespace VDR
