// A console reporter that, after the usual table, prints the ratio of two
// benchmarks' times per iteration from the same run, beside its goal: the
// medians when the run has repetitions, else the single runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct RatioLine {
    std::string what;   // the line's title
    std::string a, b;   // benchmark names: a's time over b's
    double goal = 1.0;  // a / b at most this
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioLine> lines) : lines_(std::move(lines)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0) continue;
            const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians_[name] = t;
            } else if (r.run_type == Run::RT_Iteration) {
                seconds_[name] = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const RatioLine& l : lines_) {
            const double x = Time(l.a), y = Time(l.b);
            if (x <= 0 || y <= 0) continue;
            std::printf("%-44s %10.1f us / %10.1f us = %5.2f (goal <= %.1f)\n", l.what.c_str(), x * 1e6, y * 1e6,
                        x / y, l.goal);
        }
    }

protected:
    // The time per iteration of one benchmark of this run (0 when it did not run).
    double Time(const std::string& name) {
        const auto m = medians_.find(name);
        return m != medians_.end() ? m->second : seconds_[name];
    }

private:
    std::vector<RatioLine> lines_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> seconds_;
};
