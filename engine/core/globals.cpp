/*
 * Forces each first-use construction through its accessor; repeated calls build nothing.
 */
#include "engine/core/globals.h"

namespace orvascoEngine {

void InitGlobals()
{
    CErrorLog::Instance();
    CMtRandom::Shared();
    TrigTables();
}

} // namespace orvascoEngine
