// The table of plain loops for each processor form.
#include "bench/arith_plain_loops.h"

namespace vdr_bench {

extern const PlainLoops kPlainLoopsBase;
#if defined(__x86_64__)
extern const PlainLoops kPlainLoopsAvx2;
extern const PlainLoops kPlainLoopsAvx512;
#endif

const PlainLoops* PlainLoopsOf(orvascoEngine::BlitCpu cpu)
{
#if defined(__x86_64__)
    if (cpu == orvascoEngine::BlitCpu::Avx512)
        return &kPlainLoopsAvx512;
    if (cpu == orvascoEngine::BlitCpu::Avx2)
        return &kPlainLoopsAvx2;
#endif
    (void)cpu;
    return &kPlainLoopsBase;
}

} // namespace vdr_bench
