// ECS core: entity creation and destruction next to a ring buffer's push and pop, a signature
// change through a world's 26 systems, and one frame's dispatch of 25 systems over 3000
// entities next to a plain loop over a vector of the same ids doing the same work (summing a
// float from a dense array, or reading a component through its storage's typed get). The per_op
// counters give the time of one operation; per_entity_system the time per entity per system.

#include "Architecture/ECS/ComponentStorage.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/EntityManager.h"
#include "Architecture/ECS/SystemManager.h"
#include "GameComponents/Core/cTransform.h"
#include "Support/HeadlessCore.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
    constexpr Entity ENTITY_COUNT = 3000;
    constexpr std::size_t DISPATCH_SYSTEMS = 25;

    void PerOperation(benchmark::State& state, const char* name, double operationsPerIteration)
    {
        state.counters[name] = benchmark::Counter(
            operationsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Per-entity data the systems read: one float per entity id, as a dense component would be.
    std::array<float, MAX_ENTITIES> g_values{};

    // The storage the component-reading systems and their baseline read.
    ComponentStorage<cTransform, MAX_ENTITIES>* g_transforms = nullptr;

    // Each system visits its entity set and accumulates Read's value for each entity; N makes
    // each registered system its own type.
    template <typename Read, std::size_t N>
    class SumSystem : public System
    {
    public:
        float sum = 0.0f;
        void Init() override {}
        void Update() override
        {
            float total = 0.0f;
            for (Entity e : entities)
                total += Read::Value(e);
            sum = total;
            benchmark::DoNotOptimize(sum);
        }
        void Render() override {}
        void OnEntityAdded(Entity) override {}
        void OnEntityRemoved(Entity) override {}
    };

    // One value per entity.
    struct ReadValue
    {
        static float Value(Entity e) { return g_values[e]; }
    };
    // One field of each entity's transform.
    struct ReadTransform
    {
        static float Value(Entity e) { return g_transforms->GetTyped(e)->localPosition.x; }
    };
    template <std::size_t N>
    using VisitSystem = SumSystem<ReadValue, N>;
    template <std::size_t N>
    using ReadComponentSystem = SumSystem<ReadTransform, N>;

    template <template <std::size_t> class S, std::size_t... I>
    void RegisterSystems(SystemManager& manager, std::index_sequence<I...>)
    {
        (manager.RegisterSystem<S<I>>(false), ...);
    }

    // A fixed ring of entity ids: what the entity manager's free queue is compared with.
    struct Ring
    {
        std::array<Entity, MAX_ENTITIES> ids{};
        std::uint32_t head = 0;
        std::uint32_t size = 0;
        void Push(Entity id)
        {
            std::uint32_t tail = head + size;
            if (tail >= MAX_ENTITIES)
                tail -= MAX_ENTITIES;
            ids[tail] = id;
            ++size;
        }
        Entity Pop()
        {
            const Entity id = ids[head];
            head = head + 1 == MAX_ENTITIES ? 0 : head + 1;
            --size;
            return id;
        }
    };

    std::unique_ptr<ComponentStorage<cTransform, MAX_ENTITIES>> FilledTransforms()
    {
        auto storage = std::make_unique<ComponentStorage<cTransform, MAX_ENTITIES>>();
        for (Entity e = 1; e <= ENTITY_COUNT; ++e)
        {
            storage->AddData(e);
            storage->GetTyped(e)->localPosition.x = static_cast<float>(e % 7);
        }
        return storage;
    }
}

static void BM_EntityManagerCreateDestroy(benchmark::State& state)
{
    EntityManager<MAX_ENTITIES> manager;
    for (auto _ : state)
    {
        for (Entity i = 0; i < ENTITY_COUNT; ++i)
            benchmark::DoNotOptimize(manager.CreateEntity());
        for (Entity e = 1; e <= ENTITY_COUNT; ++e)
            manager.DestroyEntity(e);
    }
    PerOperation(state, "per_op", 2.0 * ENTITY_COUNT); // a create and a destroy per entity
}
BENCHMARK(BM_EntityManagerCreateDestroy)->Unit(benchmark::kMicrosecond);

// The reference: the same number of pops and pushes on a fixed ring of ids.
static void BM_RingBufferPopPush(benchmark::State& state)
{
    Ring ring;
    for (Entity id = 1; id < MAX_ENTITIES; ++id)
        ring.Push(id);
    std::array<Entity, ENTITY_COUNT> taken{};
    for (auto _ : state)
    {
        for (Entity i = 0; i < ENTITY_COUNT; ++i)
        {
            taken[i] = ring.Pop();
            benchmark::DoNotOptimize(taken[i]);
        }
        for (Entity i = 0; i < ENTITY_COUNT; ++i)
            ring.Push(taken[i]);
        benchmark::ClobberMemory();
    }
    PerOperation(state, "per_op", 2.0 * ENTITY_COUNT);
}
BENCHMARK(BM_RingBufferPopPush)->Unit(benchmark::kMicrosecond);

// World::CreateEntity (cEntityInfo and cHeirachy, each told to the 26 systems) and DestroyEntity.
static void BM_WorldCreateDestroyEntity(benchmark::State& state)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const Entity count = static_cast<Entity>(state.range(0));
    for (auto _ : state)
    {
        for (Entity i = 0; i < count; ++i)
            benchmark::DoNotOptimize(world.CreateEntity("Bench Entity", true));
        world.DestroyAllEntities();
    }
    PerOperation(state, "per_entity", count);
}
BENCHMARK(BM_WorldCreateDestroyEntity)->Arg(100)->Arg(3000)->Unit(benchmark::kMicrosecond);

// One signature change told to the 26 systems of a world (25 scheduled and one non-reactive).
static void BM_SignatureChange26Systems(benchmark::State& state)
{
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    SystemManager& systems = world.GetSystemManager();
    for (Entity i = 0; i < ENTITY_COUNT; ++i)
        world.CreateEntity("Bench Entity", true);
    Signature base;
    base.set(COMPONENT_ENTITYINFO).set(COMPONENT_HEIRACHY).set(COMPONENT_TRANSFORM);
    Signature withSprite = base;
    withSprite.set(COMPONENT_SPRITE);
    Entity entity = 1;
    for (auto _ : state)
    {
        // Joins and leaves the render and UI systems in turn; the others hear both changes.
        systems.EntitySignatureChanged(entity, withSprite, base);
        systems.EntitySignatureChanged(entity, base, withSprite);
        entity = entity == ENTITY_COUNT ? 1 : entity + 1;
    }
    PerOperation(state, "per_change", 2.0);
    PerOperation(state, "per_system", 2.0 * 26);
}
BENCHMARK(BM_SignatureChange26Systems);

// One frame of SystemManager::Update: 25 systems, each visiting the same 3000 entities,
// including the timing record each system run writes to the store.
static void BM_FrameDispatch(benchmark::State& state)
{
    TestSupport::HeadlessCore ecs;
    ecs.core.Update(); // the timing packet
    SystemManager manager;
    RegisterSystems<VisitSystem>(manager, std::make_index_sequence<DISPATCH_SYSTEMS>{});
    for (std::size_t i = 0; manager.GetSystemAt(i) != nullptr; ++i)
        manager.GetSystemAt(i)->isInitalised = true;
    for (Entity e = 1; e <= ENTITY_COUNT; ++e)
    {
        g_values[e] = static_cast<float>(e % 7);
        manager.EntitySignatureChanged(e, Signature{}.set(COMPONENT_TRANSFORM), Signature{});
    }
    for (auto _ : state)
        manager.Update(false);
    PerOperation(state, "per_entity_system", static_cast<double>(ENTITY_COUNT) * DISPATCH_SYSTEMS);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// The reference: the same work as a plain loop over the same entity list, 25 times.
static void BM_FrameDispatchPlainLoop(benchmark::State& state)
{
    std::vector<Entity> entities;
    for (Entity e = 1; e <= ENTITY_COUNT; ++e)
    {
        g_values[e] = static_cast<float>(e % 7);
        entities.push_back(e);
    }
    std::array<float, DISPATCH_SYSTEMS> sums{};
    for (auto _ : state)
    {
        for (std::size_t s = 0; s < DISPATCH_SYSTEMS; ++s)
        {
            float total = 0.0f;
            for (Entity e : entities)
                total += g_values[e];
            sums[s] = total;
            benchmark::DoNotOptimize(sums[s]);
        }
    }
    PerOperation(state, "per_entity_system", static_cast<double>(ENTITY_COUNT) * DISPATCH_SYSTEMS);
}
BENCHMARK(BM_FrameDispatchPlainLoop)->Unit(benchmark::kMicrosecond);

// The steadier reference: 25 separate sorted id vectors (one per system, the same entities), each
// walked by its own loop, as 25 systems walking their own sets do.
static void BM_FrameDispatchSeparateVectors(benchmark::State& state)
{
    std::array<std::vector<Entity>, DISPATCH_SYSTEMS> perSystem;
    for (std::vector<Entity>& ids : perSystem)
    {
        ids.reserve(ENTITY_COUNT);
        for (Entity e = 1; e <= ENTITY_COUNT; ++e)
            ids.push_back(e);
    }
    for (Entity e = 1; e <= ENTITY_COUNT; ++e)
        g_values[e] = static_cast<float>(e % 7);
    std::array<float, DISPATCH_SYSTEMS> sums{};
    for (auto _ : state)
    {
        for (std::size_t s = 0; s < DISPATCH_SYSTEMS; ++s)
        {
            float total = 0.0f;
            for (Entity e : perSystem[s])
                total += g_values[e];
            sums[s] = total;
            benchmark::DoNotOptimize(sums[s]);
        }
    }
    PerOperation(state, "per_entity_system", static_cast<double>(ENTITY_COUNT) * DISPATCH_SYSTEMS);
}
BENCHMARK(BM_FrameDispatchSeparateVectors)->Unit(benchmark::kMicrosecond);

// The dispatch again, each system reading each entity's transform through its storage.
static void BM_FrameDispatchReadComponent(benchmark::State& state)
{
    TestSupport::HeadlessCore ecs;
    ecs.core.Update(); // the timing packet
    auto storage = FilledTransforms();
    g_transforms = storage.get();
    SystemManager manager;
    RegisterSystems<ReadComponentSystem>(manager, std::make_index_sequence<DISPATCH_SYSTEMS>{});
    for (std::size_t i = 0; manager.GetSystemAt(i) != nullptr; ++i)
        manager.GetSystemAt(i)->isInitalised = true;
    for (Entity e = 1; e <= ENTITY_COUNT; ++e)
        manager.EntitySignatureChanged(e, Signature{}.set(COMPONENT_TRANSFORM), Signature{});
    for (auto _ : state)
        manager.Update(false);
    g_transforms = nullptr;
    PerOperation(state, "per_entity_system", static_cast<double>(ENTITY_COUNT) * DISPATCH_SYSTEMS);
}
BENCHMARK(BM_FrameDispatchReadComponent)->Unit(benchmark::kMicrosecond);

// Its reference: a plain loop over a vector of the same ids calling the same storage's typed get.
static void BM_FrameDispatchReadComponentPlainLoop(benchmark::State& state)
{
    auto storage = FilledTransforms();
    std::vector<Entity> entities;
    for (Entity e = 1; e <= ENTITY_COUNT; ++e)
        entities.push_back(e);
    std::array<float, DISPATCH_SYSTEMS> sums{};
    for (auto _ : state)
    {
        for (std::size_t s = 0; s < DISPATCH_SYSTEMS; ++s)
        {
            float total = 0.0f;
            for (Entity e : entities)
                total += storage->GetTyped(e)->localPosition.x;
            sums[s] = total;
            benchmark::DoNotOptimize(sums[s]);
        }
    }
    PerOperation(state, "per_entity_system", static_cast<double>(ENTITY_COUNT) * DISPATCH_SYSTEMS);
}
BENCHMARK(BM_FrameDispatchReadComponentPlainLoop)->Unit(benchmark::kMicrosecond);
