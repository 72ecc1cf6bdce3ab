// The threaded asset load of a generated tree: 200 ".sprite", 200 ".anim" and 200 ".timeline"
// files (plus 100 ".png" files the workers only count), and apart from them 400 ".DDS"
// textures, each loaded with 1 worker and with the machine's default worker count in the same
// run. Every iteration loads into fresh managers through the real loader (scan, split, workers,
// join, the loader's own steps). The DDS cases need a display (run under Xvfb); uploads take the
// one OpenGL context one at a time, so they are reported apart from the JSON files. Three cases
// explain the figures rather than measure the goal: the workers with their threads made
// beforehand, the workers' timeline, and the same thread group running plain arithmetic (what the
// machine allows at the moment of the run).

#include "BenchWindow.h"
#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceManagers.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Platform/Threads.h"
#include "Platform/WGL.h"
#include "Platform/Window.h"
#include "Support/AssetTreeFixture.h"
#include "Support/HeadlessCore.h"
#include "Support/ImageFixtures.h"
#include "WinFramework/GLContextGlobals.h"
#include "WinFramework/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <shared_mutex>
#include <string>
#include <vector>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
    constexpr int JSON_FILES_PER_KIND = 200;
    constexpr int PNG_FILES = 100;
    constexpr int DDS_FILES = 400;
    constexpr std::uint64_t POOL_BYTES = 64u << 20;

    // A generated tree below the system's temporary folder, removed at exit.
    struct GeneratedTree
    {
        explicit GeneratedTree(const std::string& name) : root(fs::temp_directory_path() / name)
        {
            fs::remove_all(root);
        }
        ~GeneratedTree() { fs::remove_all(root); }
        std::string Root() const { return root.string() + "/"; }
        fs::path root;
    };

    const GeneratedTree& JsonTree()
    {
        static const GeneratedTree tree = [] {
            GeneratedTree made("brevitane-bench-json");
            for (int i = 0; i < JSON_FILES_PER_KIND; ++i)
            {
                const std::string n = std::to_string(i);
                TestSupport::WriteAsset(made.root, "SpritesMetaData/Set" + std::to_string(i % 8) + "/Sheet" + n + ".sprite",
                                        TestSupport::SpriteText("Sheet" + n + ".DDS", 8));
                TestSupport::WriteAsset(made.root, "Animation/Clip" + n + ".anim", TestSupport::ClipText(12, true));
                TestSupport::WriteAsset(made.root, "Timelines/Timeline_" + n + ".timeline",
                                        TestSupport::TimelineText("Track" + n));
            }
            fs::create_directories(made.root / "Sprites");
            for (int i = 0; i < PNG_FILES; ++i)
                TestSupport::WritePng(made.root / "Sprites" / ("Image" + std::to_string(i) + ".png"), 2, 2, 4,
                                      TestSupport::SolidPixels(2, 2, {1, 2, 3, 255}));
            return made;
        }();
        return tree;
    }

    const GeneratedTree& DdsTree()
    {
        static const GeneratedTree tree = [] {
            GeneratedTree made("brevitane-bench-dds");
            for (int i = 0; i < DDS_FILES; ++i)
            {
                const fs::path path = made.root / "Sprites" / ("Set" + std::to_string(i % 8)) /
                                      ("Texture" + std::to_string(i) + ".DDS");
                fs::create_directories(path.parent_path());
                TestSupport::WriteDds(path, "DXT5", 64, 64, 7,
                                      {{static_cast<std::uint8_t>(i), 64, 128, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
                                       {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}});
            }
            return made;
        }();
        return tree;
    }

    // The game window and its context, made once for the DDS cases; null without a display.
    struct BenchWindow : BenchSupport::EngineWindow
    {
        BenchWindow()
        {
            settings.pixelsPerUnit = 256.0f;
            std::string error;
            ready = OpenEngineWindow(L"Main Window Class", L"Brevitane", 1280, 720, error);
            if (!ready)
                return;
            MainDeviceContext = &dc;
            MainGLContext = &context;
        }
        bool ready = false;
    };

    BenchWindow* Window()
    {
        static BenchWindow* window = new BenchWindow(); // kept to the end of the process
        return window->ready ? window : nullptr;
    }

    double ClockUs(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
    }

    // CPU time of every thread of the process so far, in milliseconds: taken over the timed part
    // it shows what a load costs in all, a figure the machine's load barely moves.
    double ProcessCpuMs() { return ClockUs(CLOCK_PROCESS_CPUTIME_ID) / 1e3; }

    // The scanned entries of the generated JSON tree, as the loader has them once its scan is done.
    std::vector<FileInfo> JsonTreeEntries() { return ResourceFileinfoManager(JsonTree().Root()).ScanAssetTree(); }

    // Every thread of the group, joined in order as the loader joins them.
    void JoinAll(Platform::ThreadGroup& group, std::size_t count)
    {
        std::string error;
        for (std::size_t i = 0; i < count; ++i)
            group.Join(i, error);
    }

    // The workers argument; 0 stands for the machine's default worker count.
    std::uint64_t WorkersArg(const benchmark::State& state)
    {
        return state.range(0) == 0 ? ComputeAssetWorkerCount(std::thread::hardware_concurrency())
                                   : static_cast<std::uint64_t>(state.range(0));
    }

    // One whole load of root into fresh managers; the managers are ended outside the timing.
    void LoadTree(benchmark::State& state, const std::string& root, std::uint64_t workers, BenchWindow* window)
    {
        TestSupport::HeadlessCore ecs;
        std::size_t entries = 0;
        // The loader's progress lines go nowhere while it is timed.
        std::fflush(stdout);
        const int savedStdout = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        double cpuMs = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            MemoryManager memory(POOL_BYTES);
            MemoryManager::SetInstance(&memory);
            void* place = memory.GetLinearAllocator().Allocate(sizeof(ResourceFileinfoManager), 8);
            ResourceFileinfoManager::SetInstance(new (place) ResourceFileinfoManager(root));
            CreateResourceManagers();
            state.ResumeTiming();

            const double cpuBefore = ProcessCpuMs();
            LoadAssetsWithWorkers(workers);
            cpuMs += ProcessCpuMs() - cpuBefore;

            state.PauseTiming();
            entries = ResourceFileinfoManager::Get()->GetEntryCount();
            if (window != nullptr)
                Platform::wglMakeCurrent(window->dc, window->context);
            ShutdownResourceManagers();
            memory.CleanUp();
            MemoryManager::SetInstance(nullptr);
            state.ResumeTiming();
        }
        std::fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
        close(devNull);
        state.counters["workers"] = static_cast<double>(workers);
        state.counters["entries"] = static_cast<double>(entries);
        state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    }

    void BM_AssetLoadJson(benchmark::State& state)
    {
        const std::uint64_t workers = WorkersArg(state);
        LoadTree(state, JsonTree().Root(), workers, nullptr);
    }

    // Fresh managers and one task per worker over the scanned entries, for one timed round of
    // the workers; End shuts the managers down again.
    struct WorkerRound
    {
        MemoryManager memory{POOL_BYTES};
        AssetLoadResults results;
        std::atomic<std::size_t> nextClaim{0};
        std::shared_mutex gate;
        std::vector<AssetLoadTask> tasks;

        WorkerRound(const std::vector<FileInfo>& entries, std::uint64_t workers)
        {
            MemoryManager::SetInstance(&memory);
            void* place = memory.GetLinearAllocator().Allocate(sizeof(ResourceFileinfoManager), 8);
            ResourceFileinfoManager::SetInstance(new (place) ResourceFileinfoManager(JsonTree().Root()));
            CreateResourceManagers();
            const bool privateDescriptors = AssetWorkersMayOwnDescriptors(entries);
            for (std::uint64_t i = 0; i < workers; ++i)
                tasks.push_back(AssetLoadTask{results, entries, i, nextClaim, gate, privateDescriptors});
        }

        void End()
        {
            ShutdownResourceManagers();
            memory.CleanUp();
            MemoryManager::SetInstance(nullptr);
        }
    };

    // The workers' part alone (making the threads and running them to the join) over the
    // scanned JSON tree, into fresh managers each iteration.
    void BM_AssetWorkersJson(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        const std::uint64_t workers = WorkersArg(state);
        const std::vector<FileInfo> entries = JsonTreeEntries();
        double cpuMs = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            WorkerRound round(entries, workers);
            std::vector<AssetLoadTask>& tasks = round.tasks;
            state.ResumeTiming();

            // The entries are there, so the gate is open: as in the loader once its scan is done,
            // each worker starts as soon as it exists.
            const double cpuBefore = ProcessCpuMs();
            {
                Platform::ThreadGroup group;
                group.Start(tasks.size(), [&tasks](std::size_t i) { LoadAssetEntries(tasks[i]); });
                JoinAll(group, tasks.size());
            }
            cpuMs += ProcessCpuMs() - cpuBefore;
            state.PauseTiming();
            round.End();
            state.ResumeTiming();
        }
        state.counters["workers"] = static_cast<double>(workers);
        state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    }

    // Explains the workers' part: the same work with the threads made beforehand and waiting at
    // the closed gate; timed from the gate's opening to the join, so it leaves out thread creation.
    void BM_AssetWorkersJsonMadeBefore(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        const std::uint64_t workers = WorkersArg(state);
        const std::vector<FileInfo> entries = JsonTreeEntries();
        double cpuMs = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            WorkerRound round(entries, workers);
            std::vector<AssetLoadTask>& tasks = round.tasks;
            round.gate.lock();
            std::atomic<std::size_t> arrived{0};
            {
                Platform::ThreadGroup group;
                group.Start(tasks.size(), [&](std::size_t i) {
                    arrived.fetch_add(1);
                    LoadAssetEntries(tasks[i]);
                });
                while (arrived.load() < tasks.size())
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // all asleep at the gate
                state.ResumeTiming();

                const double cpuBefore = ProcessCpuMs();
                round.gate.unlock();
                JoinAll(group, tasks.size());
                cpuMs += ProcessCpuMs() - cpuBefore;
                state.PauseTiming();
            }
            round.End();
            state.ResumeTiming();
        }
        state.counters["workers"] = static_cast<double>(workers);
        state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    }

    // The serial part of every load: the sorted walk of the JSON tree into a fresh index.
    void BM_AssetIndexScan(benchmark::State& state)
    {
        const std::string root = JsonTree().Root();
        for (auto _ : state)
        {
            ResourceFileinfoManager index(root);
            benchmark::DoNotOptimize(index.ScanAssetTree().size());
        }
    }

    void BM_AssetLoadDds(benchmark::State& state)
    {
        BenchWindow* window = Window();
        if (window == nullptr)
        {
            state.SkipWithError("needs a display (run under Xvfb)");
            return;
        }
        const std::uint64_t workers = WorkersArg(state);
        LoadTree(state, DdsTree().Root(), workers, window);
    }
}

namespace
{
    // Explains the workers' part: the same round as BM_AssetWorkersJson, with when the first and
    // the last worker started, when the last one finished and when the last join returned (from
    // the group's start, microseconds), and the workers' own CPU time added up.
    void BM_AssetWorkersJsonTimeline(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        const std::uint64_t workers = WorkersArg(state);
        const std::vector<FileInfo> entries = JsonTreeEntries();
        double firstStart = 0, lastStart = 0, lastEnd = 0, joined = 0, workerCpu = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            WorkerRound round(entries, workers);
            std::vector<AssetLoadTask>& tasks = round.tasks;
            std::vector<double> starts(workers), ends(workers), cpu(workers);
            state.ResumeTiming();

            const double begin = ClockUs(CLOCK_MONOTONIC);
            Platform::ThreadGroup group;
            group.Start(tasks.size(), [&](std::size_t i) {
                starts[i] = ClockUs(CLOCK_MONOTONIC);
                const double cpuBefore = ClockUs(CLOCK_THREAD_CPUTIME_ID);
                LoadAssetEntries(tasks[i]);
                cpu[i] = ClockUs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
                ends[i] = ClockUs(CLOCK_MONOTONIC);
            });
            JoinAll(group, tasks.size());
            const double end = ClockUs(CLOCK_MONOTONIC);

            state.PauseTiming();
            firstStart += *std::min_element(starts.begin(), starts.end()) - begin;
            lastStart += *std::max_element(starts.begin(), starts.end()) - begin;
            lastEnd += *std::max_element(ends.begin(), ends.end()) - begin;
            joined += end - begin;
            for (double c : cpu)
                workerCpu += c / 1e3;
            round.End();
            state.ResumeTiming();
        }
        const auto average = [](double sum) { return benchmark::Counter(sum, benchmark::Counter::kAvgIterations); };
        state.counters["workers"] = static_cast<double>(workers);
        state.counters["first_start_us"] = average(firstStart);
        state.counters["last_start_us"] = average(lastStart);
        state.counters["last_end_us"] = average(lastEnd);
        state.counters["joined_us"] = average(joined);
        state.counters["worker_cpu_ms"] = average(workerCpu);
    }

    // What the machine allows at the moment of the run: the workers' part with the JSON files'
    // work replaced by plain arithmetic (about 5 ms on one core here, or ten times that), handed
    // out in as many claimed runs as the JSON tree has, on the same thread group. Nothing in it
    // waits for another thread, so its speed-up is the ceiling for a load of that size.
    void BM_AssetWorkersCeiling(benchmark::State& state)
    {
        constexpr std::size_t RUNS = (3 * JSON_FILES_PER_KIND + PNG_FILES + ASSET_ENTRY_RUN - 1) / ASSET_ENTRY_RUN;
        const std::uint64_t STEPS_PER_RUN = 40000 * static_cast<std::uint64_t>(state.range(1));
        const std::uint64_t workers = WorkersArg(state);
        std::atomic<std::uint64_t> sink{0};
        for (auto _ : state)
        {
            std::atomic<std::size_t> nextRun{0};
            Platform::ThreadGroup group;
            group.Start(workers, [&](std::size_t) {
                std::uint64_t value = 0;
                while (nextRun.fetch_add(1, std::memory_order_relaxed) < RUNS)
                    for (std::uint64_t step = 0; step < STEPS_PER_RUN; ++step)
                        value = value * 6364136223846793005ull + step;
                sink.fetch_add(value, std::memory_order_relaxed);
            });
            JoinAll(group, workers);
        }
        benchmark::DoNotOptimize(sink.load());
        state.counters["workers"] = static_cast<double>(workers);
    }
}

// workers:0 stands for the machine's default worker count (the counter shows it).
BENCHMARK(BM_AssetLoadJson)->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetWorkersJson)->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetWorkersJsonMadeBefore)->ArgName("workers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetWorkersJsonTimeline)->ArgName("workers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetWorkersCeiling)->ArgNames({"workers", "size"})->Args({1, 1})->Args({0, 1})->Args({1, 10})->Args({0, 10})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetIndexScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetLoadDds)->ArgName("workers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
