// BlitSubSat and BlitKeySubSat instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitSubSatInstances = blit_detail::MakeInstanceTables<BlitSubSat>();
constinit const BlitInstanceTables kBlitKeySubSatInstances = blit_detail::MakeInstanceTables<BlitKeySubSat>();

} // namespace orvascoEngine
