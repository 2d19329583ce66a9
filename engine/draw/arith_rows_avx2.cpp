// The AVX2 form of the wide arithmetic rows. This file alone is compiled for AVX2 and calls
// nothing inline that other files share, so no AVX2 code can stand in for theirs.
// The vector type first: the kernels call its intrinsics too.
#include "engine/draw/vector_avx2.h"

#include "engine/draw/arith_rows_kernels.h"

namespace orvascoEngine {

ArithRowFn FindArithRowAvx2(int kind, int src, int dst);

ArithRowFn FindArithRowAvx2(int kind, int src, int dst) { return arith_kernels::Pick<Avx2>(kind, src, dst, nullptr); }

} // namespace orvascoEngine
