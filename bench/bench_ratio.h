// Peer time / engine time over every repetition of a run, for the benchmark programs that set
// the engine beside its peers. Cases are named "<case>/<who>", the engine's "<case>/engine".
//
// Use: run with --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true, so
// that the repetitions of engine and peer alternate in time); pass a CRatioReporter to
// RunSpecifiedBenchmarks and call Print afterwards. Each repetition's CPU time per iteration is
// kept (the machine may be shared: CPU time is what the blits themselves cost), also when the
// display shows aggregates only; the k-th repetitions of engine and peer form one ratio, and
// the median, minimum and maximum of those ratios are printed (above 1: the engine is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vdr_bench {

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    // engineOf maps a peer case's name to the engine case it is set beside, when that is not
    // "<same case>/engine" (e.g. a copy peer beside a keyed engine case).
    std::map<std::string, std::string> engineOf;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                m_times[CaseName(run)].push_back(run.GetAdjustedCPUTime());
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (!m_aggregatesOnly || run.run_type == Run::RT_Aggregate)
                shown.push_back(run);
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // Shows only the aggregates on the console (the ratios still use every repetition). Run
    // with --benchmark_repetitions and without --benchmark_report_aggregates_only.
    void ShowAggregatesOnly(bool on) { m_aggregatesOnly = on; }

    void Print() const
    {
        std::printf("\npeer time / engine time, CPU, over every repetition (above 1: the engine is faster)\n");
        std::printf("  %-40s %-12s %7s %7s %7s %5s\n", "case", "peer", "median", "min", "max", "reps");
        for (const auto& [name, times] : m_times) {
            // "<case>/<who>[/<arguments>]": the engine's run has the same case and arguments.
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const auto next = name.find('/', slash + 1);
            const std::string rest = next == std::string::npos ? std::string() : name.substr(next);
            const std::string group = name.substr(0, slash) + rest;
            const std::string who = name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
            if (who == "engine")
                continue;
            auto mapped = engineOf.find(name);
            const std::string engineName = mapped != engineOf.end() ? mapped->second : name.substr(0, slash) + "/engine" + rest;
            auto engine = m_times.find(engineName);
            if (engine == m_times.end())
                continue;
            const std::size_t n = std::min(times.size(), engine->second.size());
            std::vector<double> ratios;
            for (std::size_t i = 0; i < n; ++i)
                if (engine->second[i] > 0)
                    ratios.push_back(times[i] / engine->second[i]);
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            const std::size_t m = ratios.size();
            const double median = m % 2 ? ratios[m / 2] : (ratios[m / 2 - 1] + ratios[m / 2]) / 2;
            std::printf("  %-40s %-12s %7.2f %7.2f %7.2f %5zu\n", group.c_str(), who.c_str(), median, ratios.front(),
                        ratios.back(), m);
        }
    }

    // The median CPU time per iteration of a case, or 0.
    double Median(const std::string& name) const
    {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }

private:
    static std::string CaseName(const Run& run)
    {
        std::string name = run.run_name.str();
        const auto repeats = name.find("/repeats:");
        return repeats == std::string::npos ? name : name.substr(0, repeats);
    }

    std::map<std::string, std::vector<double>> m_times;
    bool m_aggregatesOnly = false;
};

} // namespace vdr_bench
