/*
 * Passes the ints of each small value record to the archive one by one in member order, which
 * makes that order the stored layout.
 */
#include "game/data/chara_values.h"

namespace VDR {

void CIdValue::Serialize(orvascoEngine::ISaveArchive* archive)
{
    archive->SerializeInt(&id);
    archive->SerializeInt(&value);
}

void CFundValues::Serialize(orvascoEngine::ISaveArchive* archive)
{
    for (std::int32_t& x : v)
        archive->SerializeInt(&x);
}

void CBattleValues::Serialize(orvascoEngine::ISaveArchive* archive)
{
    for (std::int32_t& x : v)
        archive->SerializeInt(&x);
}

} // namespace VDR
