// BlitCopy and BlitKeyCopy instances, generated from the pair tables.
#include "engine/draw/blit_instances.h"

namespace orvascoEngine {

constinit const BlitInstanceTable kBlitCopyInstances = blit_detail::MakeInstanceTable<BlitCopy>();
constinit const BlitInstanceTable kBlitKeyCopyInstances = blit_detail::MakeInstanceTable<BlitKeyCopy>();

} // namespace orvascoEngine
