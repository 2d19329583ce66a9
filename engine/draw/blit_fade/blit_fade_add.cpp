// BlitFadeAddSat and BlitKeyFadeAddSat instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitFadeAddSatInstances = blit_detail::MakeInstanceTables<BlitFadeAddSat>();
constinit const BlitInstanceTables kBlitKeyFadeAddSatInstances = blit_detail::MakeInstanceTables<BlitKeyFadeAddSat>();

} // namespace orvascoEngine
