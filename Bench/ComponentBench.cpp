// Component storage operations over 3000 components of one type (a full world's worth).
// The per_op counter is the time of one operation (add, remove, get or visit; for the pair, an
// add and a remove), next to constructing and destroying the same component in a buffer
// allocated beforehand.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/cTransform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

namespace
{
    constexpr Entity COMPONENT_COUNT = 3000;
    using TransformStorage = ComponentStorage<cTransform, 3001>;

    void SetPerOperation(benchmark::State& state)
    {
        state.counters["per_op"] = benchmark::Counter(
            COMPONENT_COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    std::unique_ptr<TransformStorage> FilledStorage()
    {
        auto storage = std::make_unique<TransformStorage>();
        for (Entity e = 1; e <= COMPONENT_COUNT; ++e)
            storage->AddData(e);
        return storage;
    }
}

static void BM_ComponentAdd(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto storage = std::make_unique<TransformStorage>();
        state.ResumeTiming();
        for (Entity e = 1; e <= COMPONENT_COUNT; ++e)
            storage->AddData(e);
        benchmark::DoNotOptimize(storage->componentCount);
        state.PauseTiming();
        storage.reset();
        state.ResumeTiming();
    }
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentAdd)->Unit(benchmark::kMicrosecond);

static void BM_ComponentRemove(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto storage = FilledStorage();
        state.ResumeTiming();
        // Odd entities first, so most removals swap a slot from the end into a hole.
        for (Entity e = 1; e <= COMPONENT_COUNT; e += 2)
            storage->RemoveData(e);
        for (Entity e = 2; e <= COMPONENT_COUNT; e += 2)
            storage->RemoveData(e);
        benchmark::DoNotOptimize(storage->componentCount);
        state.PauseTiming();
        storage.reset();
        state.ResumeTiming();
    }
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentRemove)->Unit(benchmark::kMicrosecond);

static void BM_ComponentGet(benchmark::State& state)
{
    auto storage = FilledStorage();
    for (auto _ : state)
        for (Entity e = 1; e <= COMPONENT_COUNT; ++e)
            benchmark::DoNotOptimize(storage->GetData(e));
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentGet)->Unit(benchmark::kMicrosecond);

static void BM_ComponentIterate(benchmark::State& state)
{
    auto storage = FilledStorage();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (std::uint32_t slot = 0; slot < storage->componentCount; ++slot)
            sum += storage->componentSlots[slot]->localPosition.x;
        benchmark::DoNotOptimize(sum);
    }
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentIterate)->Unit(benchmark::kMicrosecond);

// An add and a remove of the same entity's component, 3000 entities, in a storage kept alive.
static void BM_ComponentAddRemovePair(benchmark::State& state)
{
    auto storage = std::make_unique<TransformStorage>();
    for (auto _ : state)
    {
        for (Entity e = 1; e <= COMPONENT_COUNT; ++e)
            storage->AddData(e);
        benchmark::DoNotOptimize(storage->componentCount);
        for (Entity e = 1; e <= COMPONENT_COUNT; ++e)
            storage->RemoveData(e);
        benchmark::DoNotOptimize(storage->componentCount);
    }
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentAddRemovePair)->Unit(benchmark::kMicrosecond);

// The reference: constructing and destroying the same 3000 components in place.
static void BM_ComponentConstructDestroyInBuffer(benchmark::State& state)
{
    struct alignas(cTransform) Place
    {
        unsigned char bytes[sizeof(cTransform)];
    };
    std::vector<Place> buffer(COMPONENT_COUNT);
    std::vector<cTransform*> made(COMPONENT_COUNT);
    for (auto _ : state)
    {
        for (Entity i = 0; i < COMPONENT_COUNT; ++i)
            made[i] = new (buffer[i].bytes) cTransform();
        benchmark::DoNotOptimize(made.data());
        for (Entity i = 0; i < COMPONENT_COUNT; ++i)
            made[i]->~cTransform();
        benchmark::ClobberMemory();
    }
    SetPerOperation(state);
}
BENCHMARK(BM_ComponentConstructDestroyInBuffer)->Unit(benchmark::kMicrosecond);
