// Repetitions of a case reported as their median with the fastest and the slowest beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vdr_bench {

inline benchmark::internal::Benchmark* WithSpread(benchmark::internal::Benchmark* b, int repetitions = 9)
{
    return b->Repetitions(repetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}

} // namespace vdr_bench
