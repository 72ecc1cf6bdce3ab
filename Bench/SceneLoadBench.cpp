// Scene loading: a generated 3000-entity scene text read into an emptied world 0 (parse, entity
// records, component readers, id translation, system notification), next to rapidjson's bare
// parse of the same text, and next to creating the same number of bare entities (what the ECS
// core and the hierarchy spend on entity creation alone, in any load).

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SceneEntityRecords.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/Serializer.h"
#include "Support/HeadlessCore.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

namespace
{
    constexpr Entity SCENE_ENTITIES = 3000;
    // One camera per this many entities, following the entity before it.
    constexpr Entity CAMERA_EVERY = 100;

    // The scene text of a world of n entities: every one with a transform, every other one with
    // a sprite, and a camera with an entity handle every CAMERA_EVERY entities.
    std::string GenerateSceneText(World& world, Entity n)
    {
        world.DestroyAllEntities();
        world.SetName("Bench Level", WORLD_NAME_NO_NUMBER);
        for (Entity i = 1; i <= n; ++i)
        {
            const Entity entity = world.CreateEntity("Entity " + std::to_string(i), true);
            auto transform = std::make_unique<cTransform>();
            transform->localPosition = MathLib::Vector3D(0.5f * static_cast<float>(i), 0.25f * static_cast<float>(i % 17), 0.0f);
            world.AddComponent<cTransform>(entity, std::move(transform));
            if (i % 2 == 0)
                world.AddComponent<cSprite>(entity, std::make_unique<cSprite>());
            if (i % CAMERA_EVERY == 0)
            {
                auto camera = std::make_unique<cCamera>();
                camera->playerEntity.handleID = entity - 1;
                world.AddComponent<cCamera>(entity, std::move(camera));
            }
        }
        auto lock = Serializer::LockShared();
        SceneEntityRecords::SaveScene(world, "", false);
        const std::string text = Serializer::GetWriter()->GetString();
        world.DestroyAllEntities();
        return text;
    }

    void BM_SceneLoad(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        World& world = *ecs.core.GetWorld(0);
        const std::string text = GenerateSceneText(world, static_cast<Entity>(state.range(0)));
        for (auto _ : state)
        {
            const SceneEntityRecords::LoadReport report = SceneEntityRecords::LoadSceneFromString(world, text);
            benchmark::DoNotOptimize(report.entities.data());
            state.PauseTiming();
            world.DestroyAllEntities();
            state.ResumeTiming();
        }
        state.counters["bytes"] = static_cast<double>(text.size());
    }
    BENCHMARK(BM_SceneLoad)->ArgName("entities")->Arg(SCENE_ENTITIES)->Unit(benchmark::kMillisecond);

    void BM_SceneBareParse(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        World& world = *ecs.core.GetWorld(0);
        const std::string text = GenerateSceneText(world, static_cast<Entity>(state.range(0)));
        for (auto _ : state)
        {
            rapidjson::Document document;
            document.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(document.HasParseError());
        }
        state.counters["bytes"] = static_cast<double>(text.size());
    }
    BENCHMARK(BM_SceneBareParse)->ArgName("entities")->Arg(SCENE_ENTITIES)->Unit(benchmark::kMillisecond);

    void BM_SceneEntitiesOnly(benchmark::State& state)
    {
        TestSupport::HeadlessCore ecs;
        World& world = *ecs.core.GetWorld(0);
        const Entity count = static_cast<Entity>(state.range(0));
        for (auto _ : state)
        {
            for (Entity i = 1; i <= count; ++i)
                benchmark::DoNotOptimize(world.CreateEntity("Entity " + std::to_string(i), true));
            state.PauseTiming();
            world.DestroyAllEntities();
            state.ResumeTiming();
        }
    }
    BENCHMARK(BM_SceneEntitiesOnly)->ArgName("entities")->Arg(SCENE_ENTITIES)->Unit(benchmark::kMillisecond);
}
