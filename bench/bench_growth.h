// Cost by size, for the benchmark programs that time one walk or one phase on worlds of growing
// size: each repetition's CPU time per iteration is kept by case name (with repetitions only the
// aggregates are shown), and a row gives a case's cost over a reference case's, paired
// repetition by repetition (run with --benchmark_enable_random_interleaving=true, so that the
// repetitions of the sizes alternate in time).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vdr_bench {

class CGrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                m_times[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // The columns of PrintRow after the row's own label.
    static const char* Columns() { return "   median  reference   ratio     min     max  reps"; }
    // label, then the case's median CPU time, the reference's, and the ratio's median, minimum and
    // maximum over the repetitions both have; nothing when either case has none.
    void PrintRow(const std::string& label, const std::string& name, const std::string& reference) const
    {
        auto it = m_times.find(name);
        auto ref = m_times.find(reference);
        if (it == m_times.end() || ref == m_times.end())
            return;
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(it->second.size(), ref->second.size()); ++i)
            if (ref->second[i] > 0)
                ratios.push_back(it->second[i] / ref->second[i]);
        if (ratios.empty())
            return;
        std::sort(ratios.begin(), ratios.end());
        std::printf("%s %9.3f %9.3f %7.2f %7.2f %7.2f %5zu\n", label.c_str(), Median(it->second), Median(ref->second),
                    Median(ratios), ratios.front(), ratios.back(), ratios.size());
    }

private:
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace vdr_bench
