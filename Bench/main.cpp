// Benchmark entry: every benchmark runs at least 5 repetitions, randomly interleaved, unless the
// command line says otherwise; after the usual output a summary gives each benchmark's median
// with its spread (fastest and slowest repetition) and the ratios against their baselines, all
// from this one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    // A figure compared with the baseline measured in the same run.
    struct Ratio
    {
        const char* what;
        // Both names must equal the ones ReportRuns builds, arguments included, as in
        // "BM_SceneLoad/entities:3000". A row whose name matches no recorded run is left out of
        // the output without a message.
        const char* measured;
        const char* baseline;
        // The same counter is looked up on both sides, so both benchmarks have to set it.
        const char* counter; // "": the real time per iteration
        double goal;         // at most; 0: none
    };

    // A goal is an upper limit on measured divided by baseline: 1.5 allows half as much time
    // again, while 0.5 asks for at most half the baseline's time.
    const Ratio RATIOS[] = {
        {"dispatch, 25 systems x 3,000 entities", "BM_FrameDispatch", "BM_FrameDispatchSeparateVectors",
         "per_entity_system", 1.5},
        {"dispatch against one plain loop", "BM_FrameDispatch", "BM_FrameDispatchPlainLoop", "per_entity_system", 0.0},
        {"dispatch reading a component", "BM_FrameDispatchReadComponent", "BM_FrameDispatchReadComponentPlainLoop",
         "per_entity_system", 1.5},
        {"animation frame, idle", "BM_AnimationFrame_Idle", "BM_AnimationFrame_PlainComponentLoop", "per_entity", 2.5},
        {"animation frame, 10% switching", "BM_AnimationFrame_TenPercentSwitching", "BM_AnimationFrame_PlainComponentLoop",
         "per_entity", 5.0},
        {"component add + remove", "BM_ComponentAddRemovePair", "BM_ComponentConstructDestroyInBuffer", "per_op", 2.0},
        {"entity create + destroy", "BM_EntityManagerCreateDestroy", "BM_RingBufferPopPush", "per_op", 3.0},
        {"scene load, 3,000 entities", "BM_SceneLoad/entities:3000", "BM_SceneBareParse/entities:3000", "", 2.0},
        {"per-frame writes, free-list", "BM_PerFrameWrites/freelist", "BM_PerFrameWrites/malloc", "", 0.0},
        {"per-frame writes, linear", "BM_PerFrameWrites/linear", "BM_PerFrameWrites/malloc", "", 0.0},
        {"load 1,000, oldest first, free-list", "BM_LoadMixedSizes/freelist/allocs:1000/newestFirst:0",
         "BM_LoadMixedSizes/malloc/allocs:1000/newestFirst:0", "", 0.0},
        {"load 4,000, oldest first, free-list", "BM_LoadMixedSizes/freelist/allocs:4000/newestFirst:0",
         "BM_LoadMixedSizes/malloc/allocs:4000/newestFirst:0", "", 0.0},
        {"load 1,000, newest first, free-list", "BM_LoadMixedSizes/freelist/allocs:1000/newestFirst:1",
         "BM_LoadMixedSizes/malloc/allocs:1000/newestFirst:1", "", 0.0},
        {"load 4,000, newest first, free-list", "BM_LoadMixedSizes/freelist/allocs:4000/newestFirst:1",
         "BM_LoadMixedSizes/malloc/allocs:4000/newestFirst:1", "", 0.0},
        {"load 1,000, linear (vs oldest first)", "BM_LoadMixedSizes/linear/allocs:1000",
         "BM_LoadMixedSizes/malloc/allocs:1000/newestFirst:0", "", 0.0},
        {"load 4,000, linear (vs oldest first)", "BM_LoadMixedSizes/linear/allocs:4000",
         "BM_LoadMixedSizes/malloc/allocs:4000/newestFirst:0", "", 0.0},
        {"timelines, 1,000 entities x 3 x 16 keys", "BM_TimelineFrame", "BM_TimelineFramePlainLoop", "per_entity", 3.0},
        {"gameplay scripts of a level frame", "BM_GameplayScriptsFrame", "BM_GameplayScenePhysicsStep", "", 1.0},
        {"load to the main menu, default workers", "LoadRequestToMainMenu/workers:0", "LoadRequestToMainMenu/workers:1",
         "", 0.5},
    };

    // The figure each benchmark is summarised by: its first per-operation counter, else time.
    const char* const FIGURE_COUNTERS[] = {"per_entity_system", "per_op", "per_entity", "per_change"};

    struct Samples
    {
        std::string counter;            // "" for time
        std::vector<double> nanoseconds; // one per repetition
    };

    // Takes a copy because sorting would otherwise reorder the caller's samples. Five values give
    // the third smallest; {4, 1, 3, 2} gives 0.5 × (2 + 3) = 2.5; an empty list gives 0.
    double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
    }

    // Keeps the library's console output and gathers samples beside it: ReportRuns files the
    // figures of each repetition in _samples, and Finalize reads them once the runs are over.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        // Colours only on a terminal, so that a saved output stays plain text.
        SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OutputOptions(OO_Tabular | OO_Color) : OO_Tabular) {}

        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
            {
                // With repetitions the library also reports aggregates such as mean and median.
                // They are skipped here, as they would otherwise count as extra repetitions;
                // failed runs and runs without iterations carry no usable time.
                if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                    continue;
                // Only the function name and the arguments go into the key. The library's full
                // name can add parts such as the repetition count, which would keep the names in
                // RATIOS from matching.
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty())
                    name += "/" + run.run_name.args;
                // The adjusted time is per iteration in the benchmark's own unit, so 2.5 in
                // milliseconds is stored as 2.5e6. Figure relies on this "" entry being written
                // for each recorded name.
                Record(name, "", run.GetAdjustedRealTime() * ToNanoseconds(run.time_unit));
                // All counters are stored, including ones like "bytes" that are no time; they do
                // no harm to the tables, because Figure and RATIOS pick counters by name.
                for (const auto& [counterName, counter] : run.counters)
                    Record(name, counterName, counter.value * 1e9); // per-operation counters are in seconds
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf("\nSummary: median per operation, with the fastest and slowest repetition\n");
            std::printf("%-52s %14s %14s %14s %8s %5s\n", "Benchmark", "median (ns)", "min (ns)", "max (ns)",
                        "max/min", "reps");
            // The map is sorted by name, so the table is alphabetical whatever order the
            // interleaved repetitions ran in.
            for (const auto& [name, byCounter] : _samples)
            {
                const std::vector<double>& values = Figure(byCounter);
                if (values.empty())
                    continue;
                // minmax_element returns iterators that are dereferenced below, which needs the
                // check for an empty list above.
                const auto [low, high] = std::minmax_element(values.begin(), values.end());
                std::printf("%-52s %14.4g %14.4g %14.4g %8.3f %5zu\n", name.c_str(), Median(values), *low, *high,
                            *low > 0 ? *high / *low : 0.0, values.size());
            }
            std::printf("\nRatios of medians against the baseline of the same run\n");
            for (const Ratio& ratio : RATIOS)
            {
                // Unlike Figure, this has no fallback: the ratio uses exactly the counter its row
                // names, or the time for "".
                const std::vector<double>* measured = Find(ratio.measured, ratio.counter);
                const std::vector<double>* baseline = Find(ratio.baseline, ratio.counter);
                // A command-line filter may have left out either side; such a row is skipped. The
                // test on the median also prevents a division by zero.
                if (measured == nullptr || baseline == nullptr || Median(*baseline) <= 0)
                    continue;
                // Medians keep one disturbed repetition from shifting the ratio. Medians of 30 ns
                // and 20 ns print as 1.50 x, which still meets a goal of 1.5.
                const double value = Median(*measured) / Median(*baseline);
                // This is the spread of the measured side alone; the summary table lists the
                // baseline's own figures when its row uses the same counter.
                const auto [low, high] = std::minmax_element(measured->begin(), measured->end());
                std::printf("%-40s %7.2f x %-40s (measured spread %.4g-%.4g ns)", ratio.what, value, ratio.baseline,
                            *low, *high);
                // The verdict is only printed. A goal that is not met leaves the exit code at 0.
                if (ratio.goal > 0)
                    std::printf("  goal <= %.1f: %s", ratio.goal, value <= ratio.goal ? "met" : "NOT met");
                std::printf("\n");
            }
        }

    private:
        // The default covers nanoseconds, which need no scaling.
        static double ToNanoseconds(benchmark::TimeUnit unit)
        {
            switch (unit)
            {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1.0;
            }
        }

        void Record(const std::string& name, const std::string& counter, double nanoseconds)
        {
            // operator[] creates missing entries on the way, and each gets a value at once, so a
            // list found in _samples is never empty.
            _samples[name][counter].push_back(nanoseconds);
        }

        // The order of FIGURE_COUNTERS decides when a benchmark sets several of them. One with
        // none, such as a benchmark that sets only "ns_per_voice_sample", is summarised by its
        // time per iteration. The result refers into the map passed in.
        static const std::vector<double>& Figure(const std::map<std::string, std::vector<double>>& byCounter)
        {
            for (const char* counter : FIGURE_COUNTERS)
                if (const auto found = byCounter.find(counter); found != byCounter.end())
                    return found->second;
            return byCounter.at("");
        }

        // Returns null if either the benchmark or the counter is unknown. It uses find because
        // operator[] would insert empty entries and is not available on a const map.
        const std::vector<double>* Find(const std::string& name, const std::string& counter) const
        {
            const auto benchmarkFound = _samples.find(name);
            if (benchmarkFound == _samples.end())
                return nullptr;
            const auto counterFound = benchmarkFound->second.find(counter);
            return counterFound == benchmarkFound->second.end() ? nullptr : &counterFound->second;
        }

        // Benchmark name, then counter name ("" for real time), then one value per repetition,
        // scaled to nanoseconds.
        std::map<std::string, std::map<std::string, std::vector<double>>> _samples;
    };
}

int main(int argc, char** argv)
{
    // Defaults first: flags given on the command line come later and win.
    std::vector<char*> args;
    // The library expects the program name in the first place and reads flags from the second on.
    args.push_back(argv[0]);
    // Initialize takes char**, so the flags are writable arrays instead of string literals.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions);
    args.push_back(interleaving);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    // Removes the flags it knows from args and lowers count to match, so what remains after the
    // program name is unrecognised.
    benchmark::Initialize(&count, args.data());
    // A mistyped flag ends the program here, before any time is spent on measuring.
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
