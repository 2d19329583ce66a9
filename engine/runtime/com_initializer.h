// Per-thread counted entry into the component system. This platform has no such system to
// enter, so only the per-thread counts are kept; holders still pair Enter with Leave.
#pragma once

namespace orvascoEngine {

class CComInitializer {
public:
    // 0 on success, 1 on failure.
    static int Enter();
    // 1 when the calling thread has not entered.
    static int Leave();
    // The calling thread's count.
    static int GetCount();
};

} // namespace orvascoEngine
