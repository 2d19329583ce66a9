// BlitFadeSubSat and BlitKeyFadeSubSat instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitFadeSubSatInstances = blit_detail::MakeInstanceTables<BlitFadeSubSat>();
constinit const BlitInstanceTables kBlitKeyFadeSubSatInstances = blit_detail::MakeInstanceTables<BlitKeyFadeSubSat>();

} // namespace orvascoEngine
