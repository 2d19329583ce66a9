// BlitCopy and BlitKeyCopy instances, generated from the rows.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTables kBlitCopyInstances = blit_detail::MakeInstanceTables<BlitCopy>();
constinit const BlitInstanceTables kBlitKeyCopyInstances = blit_detail::MakeInstanceTables<BlitKeyCopy>();

} // namespace orvascoEngine
