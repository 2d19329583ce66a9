// BlitAddSat and BlitKeyAddSat instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitAddSatInstances = blit_detail::MakeInstanceTables<BlitAddSat>();
constinit const BlitInstanceTables kBlitKeyAddSatInstances = blit_detail::MakeInstanceTables<BlitKeyAddSat>();

} // namespace orvascoEngine
