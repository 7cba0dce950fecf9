/*
 * Collects the time of each benchmark while the library reports its runs, then prints a table of
 * ratios after the last one. CMedianReporter stores the times by cleaned-up name; CRatioReporter
 * reads them in Finalize, pairing names that differ only in their last part. A ratio below 1 means
 * that the side named as ours took less time.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Keeps the time of every run: the median of the repetitions with --benchmark_repetitions, else the
// single run, by run name without "/real_time" or "/manual_time".
class CMedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            // Other aggregates, such as mean and stddev, are passed over below.
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !isMedian)) {
                continue;
            }
            std::string name = run.run_name.str();
            for (const std::string suffix : {"/real_time", "/manual_time"}) {
                // Turns "ReadOneModule/4/1/ours/real_time" into "ReadOneModule/4/1/ours", so the
                // side is the last part of the name.
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    name.resize(name.size() - suffix.size());
                }
            }
            // A median replaces what single runs stored, and no single run replaces a median.
            // Without a median the last run counts.
            if (isMedian || m_medians.count(name) == 0) {
                // Time per iteration in the run's own time unit, so rows compared with each other
                // need the same unit.
                m_times[name] = run.GetAdjustedRealTime();
            }
            if (isMedian) {
                m_medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

protected:
    const std::map<std::string, double>& times() const { return m_times; }

private:
    // Sorted by name, which also sets the order of the table rows.
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
};

// Prints at the end the time of each run named "<what>/<size>/<threads>/<ours>" over the time of the runs
// named with the others' suffixes instead, one row per <what>/<size>/<threads>.
class CRatioReporter : public CMedianReporter
{
public:
    // others: {suffix, column heading}.
    CRatioReporter(std::string title, std::string firstHeading, std::string ours,
                   std::vector<std::pair<std::string, std::string>> others)
        : m_title(std::move(title)), m_firstHeading(std::move(firstHeading)), m_ours(std::move(ours)),
          m_others(std::move(others))
    {
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n%-24s %-10s %-7s", m_title.c_str(), m_firstHeading.c_str(), "size", "threads");
        for (const auto& other : m_others) {
            std::printf(" %16s", other.second.c_str());
        }
        std::printf("\n");
        const std::string suffix = "/" + m_ours;
        for (const auto& [key, ours] : times()) {
            // The size test comes first because the unsigned subtraction would wrap around for a
            // key shorter than the suffix.
            if (key.size() < suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            const std::string base = key.substr(0, key.size() - suffix.size());
            // For "ReadOneModule/4/1" a is 13 and b is 15, which gives the columns
            // "ReadOneModule", "4" and "1".
            const std::size_t a = base.find('/');
            const std::size_t b = base.find('/', a + 1);
            std::printf("%-24s %-10s %-7s", base.substr(0, a).c_str(), base.substr(a + 1, b - a - 1).c_str(),
                        base.substr(b + 1).c_str());
            for (const auto& other : m_others) {
                const auto it = times().find(base + "/" + other.first);
                // A missing partner, for instance one filtered out on the command line, shows as
                // "-". The text is cut, not rounded: 0.987654 becomes 0.987.
                const std::string ratio = it == times().end() ? "-" : std::to_string(ours / it->second).substr(0, 5);
                std::printf(" %16s", ratio.c_str());
            }
            std::printf("\n");
        }
    }

private:
    std::string m_title;
    std::string m_firstHeading;
    std::string m_ours;
    std::vector<std::pair<std::string, std::string>> m_others;
};
