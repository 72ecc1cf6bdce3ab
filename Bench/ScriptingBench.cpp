// The scripting system's Update pass over 3,000 entities with one script each, next to a loop
// that fetches each cScriptable through the Core's typed access and calls Update virtually.
// per_entity gives the time per entity.

#include "Scripting/ScriptingCPPSystem.h"
#include "Support/ScriptHost.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
    constexpr Entity ENTITY_COUNT = 3000;

    class BenchScript : public KVR_Behaviour
    {
    public:
        void Update() override { benchmark::DoNotOptimize(++updates); }
        std::uint64_t updates = 0;
    };

    // A world 0 of ENTITY_COUNT entities, each with one BenchScript made by the registry.
    class ScriptedWorld
    {
    public:
        ScriptedWorld()
        {
            host.registry.Register<BenchScript>("BenchScript");
            for (Entity i = 0; i < ENTITY_COUNT; ++i)
                ids.push_back(host.MakeScripted({"BenchScript"}));
        }
        ScriptingCPPSystem& System()
        {
            return *host.ecs.WorldAt(0).GetSystemManager().GetSystem<ScriptingCPPSystem>();
        }

        TestSupport::ScriptHost host;
        std::vector<Entity> ids;
    };

    void PerEntity(benchmark::State& state)
    {
        state.counters["per_entity"] = benchmark::Counter(
            ENTITY_COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

static void BM_ScriptingUpdatePass(benchmark::State& state)
{
    ScriptedWorld world;
    ScriptingCPPSystem& system = world.System();
    for (auto _ : state)
        system.Update();
    PerEntity(state);
}
BENCHMARK(BM_ScriptingUpdatePass)->Unit(benchmark::kMicrosecond);

static void BM_ScriptingVirtualLoop(benchmark::State& state)
{
    ScriptedWorld world;
    Core& core = world.host.ecs.core;
    for (auto _ : state)
        for (const Entity entity : world.ids)
            core.GetComponent<cScriptable>(entity)->liveScripts[0]->Update();
    PerEntity(state);
}
BENCHMARK(BM_ScriptingVirtualLoop)->Unit(benchmark::kMicrosecond);
