#pragma once
// The reporter of the small benchmark programs (text, present): it passes every run on to the display
// reporter that the standard flags choose (--benchmark_format) and keeps each run's time per iteration
// by name for the program's summary of goals. The summary follows console text on standard output and
// goes to standard error after JSON or CSV, so that those stay whole.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RunTimes : public benchmark::BenchmarkReporter {
public:
    RunTimes() : mpDisplay(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& r) override { return mpDisplay->ReportContext(r); }
    void ReportRuns(const std::vector<Run>& rRuns) override {
        for (const Run& r : rRuns)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                maTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
        mpDisplay->ReportRuns(rRuns);
    }
    void Finalize() override { mpDisplay->Finalize(); }

    // The time per iteration of the run named rName; false when this run did not include it.
    bool Get(const std::string& rName, double& rTime) const {
        auto it = maTimes.find(rName);
        if (it == maTimes.end())
            return false;
        rTime = it->second;
        return true;
    }
    // Where the summary goes, flushed of what the runs printed before it.
    std::FILE* SummaryStream() const {
        std::fflush(stdout);
        return dynamic_cast<const benchmark::ConsoleReporter*>(mpDisplay.get()) ? stdout : stderr;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> mpDisplay;
    std::map<std::string, double> maTimes;
};
