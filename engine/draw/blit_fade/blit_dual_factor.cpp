// BlitDualFactor and BlitKeyDualFactor instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitDualFactorInstances = blit_detail::MakeInstanceTables<BlitDualFactor>();
constinit const BlitInstanceTables kBlitKeyDualFactorInstances = blit_detail::MakeInstanceTables<BlitKeyDualFactor>();

} // namespace orvascoEngine
