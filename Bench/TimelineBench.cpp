// One frame of TimelineSystem over 1,000 entities that each play three float timelines of 16
// keys (a point light's radius, the transform's rotation and its x), with clocks spread over
// the timelines' length; next to a plain loop that advances a clock per entity and writes the
// same three fields from the same keys, with the same search for the segment that holds the
// clock, through pointers taken once. per_entity gives the time per entity.

#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLights.h"
#include "GameSystems/TimelineSystem.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/AnimationFixtures.h"
#include "Support/TimelineRecords.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr Entity ENTITY_COUNT = 1000;
    constexpr std::size_t KEYS = 16;
    constexpr float TOTAL = 1.0f;
    constexpr double FRAME = 1.0 / 64.0;

    // Values that go up and down from key to key.
    TimelineData FloatTrack(COMPONENTID source, const char* variable, const char* outer, float scale)
    {
        TestSupport::TimelineKeys keys;
        for (std::size_t i = 0; i < KEYS; ++i)
            keys.emplace_back(TOTAL * static_cast<float>(i) / (KEYS - 1), scale * static_cast<float>((i * 7) % KEYS));
        return TestSupport::TimelineRecord(3, source, variable, keys, TOTAL, true, outer);
    }

    class TimelineWorld
    {
    public:
        TimelineWorld() : index(assets.dir.Path().string() + "/")
        {
            ResourceFileinfoManager::SetInstance(&index);
            std::filesystem::create_directories(assets.dir.Path() / "Timelines");
            const std::vector<std::string> names = {
                StoreTimeline(FloatTrack(COMPONENT_POINTLIGHT, "Radius", "", 2.0f), "Radius.timeline"),
                StoreTimeline(FloatTrack(COMPONENT_TRANSFORM, "LocalRotation", "", 0.1f), "Rotation.timeline"),
                StoreTimeline(FloatTrack(COMPONENT_TRANSFORM, "x", "LocalPosition", 0.5f), "X.timeline")};
            for (const std::string& name : names)
                records.push_back(GetTimelineByName(name));
            World& world = assets.ecs.WorldAt(0);
            for (Entity i = 0; i < ENTITY_COUNT; ++i)
            {
                const Entity e = world.CreateEntity("Driven", false);
                world.AddComponent(e, COMPONENT_TRANSFORM);
                world.AddComponent(e, COMPONENT_POINTLIGHT);
                world.AddComponent(e, COMPONENT_TIMELINE);
                cTimeline* timeline = world.GetComponentManager().GetComponent<cTimeline>(e);
                cTimeline::BindTimelines(names, timeline);
                timeline->looping = true;
                timeline->currentTime = TOTAL * static_cast<float>(i % 64) / 64.0f;
                ids.push_back(e);
            }
            system = world.GetSystemManager().GetSystem<TimelineSystem>().get();
            Frame(); // binds every component
        }
        ~TimelineWorld() { ResourceFileinfoManager::SetInstance(nullptr); }

        void Frame()
        {
            assets.Frame(FRAME);
            system->Update();
        }

        TestSupport::AnimationAssets assets;
        ResourceFileinfoManager index;
        std::vector<const TimelineData*> records;
        std::vector<Entity> ids;
        TimelineSystem* system = nullptr;
    };

    void PerEntity(benchmark::State& state)
    {
        state.counters["per_entity"] = benchmark::Counter(
            ENTITY_COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

static void BM_TimelineFrame(benchmark::State& state)
{
    auto world = std::make_unique<TimelineWorld>();
    for (auto _ : state)
        world->Frame();
    PerEntity(state);
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);

// The reference: the clock and the key search of the system, with each entity's three field
// addresses and its clock held in a plain array.
static void BM_TimelineFramePlainLoop(benchmark::State& state)
{
    auto world = std::make_unique<TimelineWorld>();
    ComponentManager& components = world->assets.ecs.WorldAt(0).GetComponentManager();
    struct Driven
    {
        float clock;
        std::array<float*, 3> targets;
    };
    std::vector<Driven> driven;
    for (const Entity e : world->ids)
    {
        cTransform* transform = components.GetComponent<cTransform>(e);
        driven.push_back({components.GetComponent<cTimeline>(e)->currentTime,
                          {&components.GetComponent<cPointLight>(e)->Radius, &transform->localRotation,
                           &transform->localPosition.x}});
    }
    const float dt = static_cast<float>(FRAME);
    for (auto _ : state)
    {
        for (Driven& d : driven)
        {
            if (d.clock + dt > TOTAL)
                d.clock -= TOTAL;
            d.clock += dt;
            for (std::size_t a = 0; a < 3; ++a)
            {
                const TimelineData& record = *world->records[a];
                const std::vector<float>& times = record.frameTimings;
                for (std::size_t i = KEYS - 1; i-- > 0;)
                {
                    if (!(times[i] < d.clock))
                        continue;
                    const float from = std::get<TIMELINE_VALUE_FLOAT>(record.values[i]);
                    const float to = std::get<TIMELINE_VALUE_FLOAT>(record.values[i + 1]);
                    *d.targets[a] = from + (to - from) * ((d.clock - times[i]) / (times[i + 1] - times[i]));
                    break;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    PerEntity(state);
}
BENCHMARK(BM_TimelineFramePlainLoop)->Unit(benchmark::kMicrosecond);
