// The plain loops built with the compiler's default flags for the processor family (SSE2 on
// x86-64), as the engine's SSE2 rows are.
#define VDR_PLAIN_LOOPS_TABLE kPlainLoopsBase
#include "bench/arith_plain_loops_body.h"
