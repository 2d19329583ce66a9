// The AVX-512 form of the wide arithmetic rows. This file alone is compiled for AVX-512 and
// calls nothing inline that other files share, so no AVX-512 code can stand in for theirs.
// The vector type first: the kernels call its intrinsics too.
#include "engine/draw/vector_avx512.h"

#include "engine/draw/arith_rows_kernels.h"

namespace orvascoEngine {

ArithRowFn FindArithRowAvx512(int kind, int src, int dst);

ArithRowFn FindArithRowAvx512(int kind, int src, int dst)
{
    return arith_kernels::Pick<Avx512>(kind, src, dst, nullptr);
}

} // namespace orvascoEngine
