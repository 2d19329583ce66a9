// The plain loops built with the flags of the engine's AVX-512 rows (bench/CMakeLists.txt).
#define VDR_PLAIN_LOOPS_TABLE kPlainLoopsAvx512
#include "bench/arith_plain_loops_body.h"
