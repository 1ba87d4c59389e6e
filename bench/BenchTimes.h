// A console reporter that also keeps each benchmark's real time per iteration, in the unit
// the benchmark reports in, so that a benchmark program can print its figure against the
// baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) times_[NameOf(r)] = r.GetAdjustedRealTime();
    }
    // By the benchmark's name and its arguments, without what the run was asked for (its
    // iterations, its timing): "boot_to_main_map", "Redraw/refresh". 0 when it did not run.
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    static std::string NameOf(const Run& r) {
        const std::string& args = r.run_name.args;
        return r.run_name.function_name + (args.empty() ? "" : "/" + args);
    }
    std::map<std::string, double> times_;
};
