// A console reporter that, after the usual table, prints the ratio of two
// benchmarks' times per iteration from the same run, beside its goal: the
// medians when the run has repetitions, else the single runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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

// A benchmark of alternating rounds and the title of its summary line.
struct RoundsLine {
    std::string name;   // benchmark name
    std::string label;  // its summary line's title
};

// A console reporter for two benchmarks registered in alternating rounds (one
// iteration each, so that a machine whose load changes weighs on both alike):
// after the usual table, each one's median and minimum and the ratio of the
// second to the first, beside its goal.
class RoundsReporter : public benchmark::ConsoleReporter {
public:
    RoundsReporter(std::string title, RoundsLine base, RoundsLine measured, double goal)
        : title_(std::move(title)), base_(std::move(base)), measured_(std::move(measured)), goal_(goal) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds_[r.run_name.function_name].push_back(r.real_accumulated_time / r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<double> base = seconds_[base_.name], measured = seconds_[measured_.name];
        if (base.empty() || measured.empty()) return;
        std::sort(base.begin(), base.end());
        std::sort(measured.begin(), measured.end());
        const double bMed = base[base.size() / 2], mMed = measured[measured.size() / 2];
        const int width = static_cast<int>(std::max(base_.label.size(), measured_.label.size())) + 1;
        std::printf("\n%s, %zu alternating rounds each\n", title_.c_str(), base.size());
        std::printf("%-*s median %.0f ms, min %.0f ms\n", width, (base_.label + ":").c_str(), bMed * 1000,
                    base.front() * 1000);
        std::printf("%-*s median %.0f ms, min %.0f ms\n", width, (measured_.label + ":").c_str(), mMed * 1000,
                    measured.front() * 1000);
        std::printf("ratio: median %.3f, min %.3f (goal <= %.2f)\n", mMed / bMed, measured.front() / base.front(), goal_);
    }

private:
    std::string title_;
    RoundsLine base_, measured_;
    double goal_;
    std::map<std::string, std::vector<double>> seconds_;
};

// A console reporter that keeps each benchmark's time per iteration under its
// full name ("BM_Repaint/1000"; the last run's when it runs more than once),
// for the summary a subclass prints in Finalize.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    std::map<std::string, double> seconds_;
};
