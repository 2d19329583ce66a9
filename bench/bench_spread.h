// Repetitions of a case reported as their median with the fastest and the slowest beside it:
// BENCHMARK(Case)->Apply(vdr_bench::Spread).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vdr_bench {

// The test command runs every benchmark once to see that it builds, runs and passes its
// checks (VDR_BENCH_SHORT set): a case that fixes its own repetitions or iterations for a
// measurement then runs one of each. Counts(n) is n, or 1 in that run.
inline bool ShortRun() { return std::getenv("VDR_BENCH_SHORT") != nullptr; }
inline int Counts(int n) { return ShortRun() ? 1 : n; }

inline void Spread(benchmark::internal::Benchmark* b)
{
    b->Repetitions(Counts(9))
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}

} // namespace vdr_bench
