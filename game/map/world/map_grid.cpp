#include "game/map/world/map_grid.h"

namespace VDR {

void CMapTerrain::Serialize(orvascoEngine::ISaveArchive* ar)
{
    ar->SerializeInt(&moveCost);
    ar->SerializeInt(&height);
    ar->SerializeInt(&hpChange);
    ar->SerializeInt(&enChange);
    ar->SerializeInt(&hitCorrection);
    ar->SerializeInt(&defenceCorrection);
    for (std::int32_t& l : links)
        ar->SerializeInt(&l);
}

} // namespace VDR
