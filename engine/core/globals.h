// Engine objects set up once for the whole process. Each is created on first use and
// lives until exit: the error log, the shared generator and the trigonometric tables.
#pragma once

#include "engine/core/error_log.h"
#include "engine/core/mt_random.h"
#include "engine/core/trig_table.h"

namespace orvascoEngine {

// Builds every engine global now, so that none is first created while worker threads run.
void InitGlobals();

} // namespace orvascoEngine
