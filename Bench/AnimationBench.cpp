// One frame of MechanimSystem and AnimationSystem over 1,000 entities that each have a sprite,
// a clip and the fixture state machine (Tests/GameSystems/Fixtures/Mechanim), with all of them
// idle or with 10% switching between Idle and Walk every frame; next to a plain loop that reads
// the same three components from their storages. per_entity gives the time per entity.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/AnimationSystem.h"
#include "GameSystems/MechanimSystem.h"
#include "Support/AnimationFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    constexpr Entity ENTITY_COUNT = 1000;
    constexpr double FRAME = 1.0 / 64.0;

    class AnimatedWorld
    {
    public:
        AnimatedWorld()
        {
            assets.AddFixtureGraph();
            // Switch on the first update the condition holds, so a toggled entity switches that frame.
            assets.states.GetState("Idle.animstate")->exitTimes.assign(6, 0.0f);
            for (const char* clip : {"Idle.anim", "Walk.anim", "Talk.anim", "Wave.anim"})
                assets.AddClip(clip, TestSupport::ClipText(3, true));
            assets.AddSprite("Villager.sprite", 3);
            World& world = assets.ecs.WorldAt(0);
            for (Entity i = 0; i < ENTITY_COUNT; ++i)
            {
                const Entity e = world.CreateEntity("Villager", false);
                world.AddComponent(e, COMPONENT_SPRITE);
                world.AddComponent(e, COMPONENT_ANIMATION);
                world.AddComponent(e, COMPONENT_MECHANIM);
                world.GetComponentManager().GetComponent<cMechanim>(e)->SetAnimationGraph("Villager.animgraph");
                ids.push_back(e);
            }
            mechanim = world.GetSystemManager().GetSystem<MechanimSystem>().get();
            animation = world.GetSystemManager().GetSystem<AnimationSystem>().get();
            Frame(); // sets every machine up
        }

        void Frame()
        {
            assets.Frame(FRAME);
            mechanim->Update();
            animation->Update();
        }
        // Toggles "Walking" on every tenth entity, a different tenth each frame.
        void Toggle(std::uint64_t frame)
        {
            ComponentManager& components = assets.ecs.WorldAt(0).GetComponentManager();
            for (std::size_t i = frame % 10; i < ids.size(); i += 10)
            {
                cMechanim* m = components.GetComponent<cMechanim>(ids[i]);
                float walking = 0.0f;
                m->TryGetParameter("Walking", walking);
                m->SetBool("Walking", walking == 0.0f);
            }
        }

        TestSupport::AnimationAssets assets;
        std::vector<Entity> ids;
        MechanimSystem* mechanim = nullptr;
        AnimationSystem* animation = nullptr;
    };

    void PerEntity(benchmark::State& state)
    {
        state.counters["per_entity"] = benchmark::Counter(
            ENTITY_COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}

static void BM_AnimationFrame_Idle(benchmark::State& state)
{
    auto world = std::make_unique<AnimatedWorld>();
    for (auto _ : state)
        world->Frame();
    PerEntity(state);
}
BENCHMARK(BM_AnimationFrame_Idle)->Unit(benchmark::kMicrosecond);

static void BM_AnimationFrame_TenPercentSwitching(benchmark::State& state)
{
    auto world = std::make_unique<AnimatedWorld>();
    std::uint64_t frame = 0;
    for (auto _ : state)
    {
        world->Toggle(frame++);
        world->Frame();
    }
    PerEntity(state);
}
BENCHMARK(BM_AnimationFrame_TenPercentSwitching)->Unit(benchmark::kMicrosecond);

// The baseline: the same three components read from their storages, one field each used.
static void BM_AnimationFrame_PlainComponentLoop(benchmark::State& state)
{
    auto world = std::make_unique<AnimatedWorld>();
    ComponentManager& components = world->assets.ecs.WorldAt(0).GetComponentManager();
    for (auto _ : state)
    {
        std::uint64_t sum = 0;
        for (const Entity e : world->ids)
        {
            const cMechanim* m = components.GetComponent<cMechanim>(e);
            const cAnimation* a = components.GetComponent<cAnimation>(e);
            const cSprite* s = components.GetComponent<cSprite>(e);
            sum += m->GetStateIndex() + static_cast<std::uint64_t>(a->frameCounter) + s->FrameNum;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerEntity(state);
}
BENCHMARK(BM_AnimationFrame_PlainComponentLoop)->Unit(benchmark::kMicrosecond);
