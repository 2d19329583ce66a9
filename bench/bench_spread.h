// Repetitions of a case reported as their median with the fastest and the slowest beside it:
// BENCHMARK(Case)->Apply(vdr_bench::Spread).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vdr_bench {

inline void Spread(benchmark::internal::Benchmark* b)
{
    b->Repetitions(9)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}

} // namespace vdr_bench
