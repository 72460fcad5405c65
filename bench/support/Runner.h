#pragma once
// How every benchmark runs: ours and the floor (the bare database or bare painting doing the
// same work) interleaved, repetition by repetition, so that a change of the machine's load hits
// both sides; then per pair the medians with their spread and whether the target ratio holds on
// the median. `--smoke` (what `make test` runs) uses tiny data and one iteration: it keeps the
// benchmarks working, its figures mean nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kvbench {

// Read from the command line itself, so that data sizes can be constants set before main().
inline bool Smoke()
{
    static const bool smoke = [] {
        std::ifstream f("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        for (size_t at = 0; at < all.size();) {
            const size_t end = all.find('\0', at);
            const std::string arg = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (arg == "--smoke")
                return true;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return false;
    }();
    return smoke;
}

inline int Sized(int full, int smoke) { return Smoke() ? smoke : full; }

struct Pair {
    std::string name;                   // registered as "<name>/Ours" and "<name>/Floor"
    void (*ours)(benchmark::State&);
    void (*floor)(benchmark::State&);
    double target;                      // ours/floor that must hold on the median
    int iterations = 0;                 // 0: at least one second per repetition
    bool realTime = false;              // time the wall clock (work that waits on the engine or disk)
};

namespace detail {

struct Sample {
    double cpu = 0, wall = 0; // seconds per iteration
};

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<Sample>> samples;
    std::vector<std::string> failures;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                failures.push_back(r.benchmark_name() + ": " + r.error_message);
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                samples[r.benchmark_name()].push_back(
                    {r.cpu_accumulated_time / double(r.iterations), r.real_accumulated_time / double(r.iterations)});
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Benchmark names as registered: "<name>/Ours" gets a suffix from the library for fixed
// iterations ("/iterations:3", "/real_time"); the pair is found by prefix.
inline const std::vector<Sample>* Find(const Collector& c, const std::string& prefix)
{
    for (const auto& [name, s] : c.samples)
        if (name == prefix || name.rfind(prefix + "/", 0) == 0)
            return &s;
    return nullptr;
}

inline void PrintSide(const char* what, const std::vector<Sample>& s, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample& x : s)
        v.push_back(x.*field * 1e3);
    std::printf("  %-6s %-5s median %10.3f ms  (%.3f – %.3f, n=%zu)\n", what, field == &Sample::cpu ? "CPU" : "wall",
                Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
}

} // namespace detail

// Options of our own: --smoke (see above) and --repetitions=N (default 5). Everything else goes
// to Google Benchmark (e.g. --benchmark_filter).
inline int RunPairs(int argc, char** argv, std::vector<Pair> pairs)
{
    int repetitions = Smoke() ? 1 : 5;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke")
            continue;
        if (a.rfind("--repetitions=", 0) == 0) {
            repetitions = std::max(1, std::stoi(a.substr(14)));
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    rest.push_back(nullptr);

    for (int rep = 0; rep < repetitions; ++rep) {
        for (const Pair& p : pairs) {
            for (auto [side, fn] : {std::pair{"/Ours", p.ours}, std::pair{"/Floor", p.floor}}) {
                auto* b = benchmark::RegisterBenchmark((p.name + side).c_str(), fn)->Unit(benchmark::kMillisecond);
                if (Smoke())
                    b->Iterations(1);
                else if (p.iterations > 0)
                    b->Iterations(p.iterations);
                else
                    b->MinTime(1);
                if (p.realTime)
                    b->UseRealTime();
            }
        }
    }
    const std::string loadBefore = detail::LoadAverage();
    benchmark::Initialize(&restCount, rest.data());
    detail::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nLoad average before: %s, after: %s\n", loadBefore.c_str(), detail::LoadAverage().c_str());
    if (Smoke())
        std::printf("Smoke run (tiny data, one iteration): figures mean nothing.\n");
    for (const Pair& p : pairs) {
        const auto* ours = detail::Find(collector, p.name + "/Ours");
        const auto* floor = detail::Find(collector, p.name + "/Floor");
        if (!ours || !floor || ours->empty() || floor->empty())
            continue; // filtered out
        std::printf("\n%s (target ours/floor <= %.2f on the median)\n", p.name.c_str(), p.target);
        for (double detail::Sample::*field : {&detail::Sample::cpu, &detail::Sample::wall}) {
            detail::PrintSide("ours", *ours, field);
            detail::PrintSide("floor", *floor, field);
            std::vector<double> o, f, ratios;
            for (size_t i = 0; i < std::min(ours->size(), floor->size()); ++i)
                ratios.push_back((*ours)[i].*field / (*floor)[i].*field);
            for (const auto& x : *ours)
                o.push_back(x.*field);
            for (const auto& x : *floor)
                f.push_back(x.*field);
            const double ratio = detail::Median(o) / detail::Median(f);
            std::printf("  ratio %-4s %.3f (pairs %.3f – %.3f): %s\n", field == &detail::Sample::cpu ? "CPU" : "wall",
                        ratio, *std::min_element(ratios.begin(), ratios.end()),
                        *std::max_element(ratios.begin(), ratios.end()),
                        Smoke() ? "smoke run" : (ratio <= p.target ? "met" : "NOT met"));
        }
    }
    for (const std::string& f : collector.failures)
        std::fprintf(stderr, "failed: %s\n", f.c_str());
    return collector.failures.empty() ? 0 : 1;
}

} // namespace kvbench
