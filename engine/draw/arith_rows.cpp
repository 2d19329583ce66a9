// The SSE2 form of the wide arithmetic rows, and the rows of each processor form.
#include "engine/draw/arith_rows.h"

#if defined(__SSE2__)
#include "engine/draw/vector_sse2.h"

#include "engine/draw/arith_rows_kernels.h"
#endif

namespace orvascoEngine {

#if defined(__x86_64__) && defined(__GNUC__)
// arith_rows_avx2.cpp and arith_rows_avx512.cpp, each compiled for its form; only called where
// the processor has it.
ArithRowFn FindArithRowAvx2(int kind, int src, int dst);
ArithRowFn FindArithRowAvx512(int kind, int src, int dst);
#endif

#if defined(__SSE2__)
namespace {

ArithRowFn FindArithRowSse2(int kind, int src, int dst)
{
    return arith_kernels::Pick<Sse2>(kind, src, dst, nullptr);
}

} // namespace
#endif

ArithRowFn FindArithRowOf(int kind, int src, int dst, BlitCpu cpu)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (cpu == BlitCpu::Avx512)
        return FindArithRowAvx512(kind, src, dst);
    if (cpu == BlitCpu::Avx2)
        return FindArithRowAvx2(kind, src, dst);
#endif
#if defined(__SSE2__)
    if (cpu != BlitCpu::Portable)
        return FindArithRowSse2(kind, src, dst);
#endif
    (void)kind;
    (void)src;
    (void)dst;
    return nullptr;
}

} // namespace orvascoEngine
