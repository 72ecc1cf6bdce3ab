// The scene-load thread fills world 0 while the main thread keeps running frames of an overlay
// world: each thread's calls must reach its own world. Also built under ThreadSanitizer.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "Support/HeadlessCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <string>
#include <thread>

namespace
{
    struct LoaderReport
    {
        std::uint64_t indexBeforeRegistering = 99;
        std::size_t livingBeforeRegistering = 0;
        std::uint64_t indexWhileLoading = 99;
        Entity loadedEntity = 0;
        bool loadedInfoFromWorldZero = false;
        Entity foundLevelEntity = 0;
        std::set<Entity> livingWhileLoading;
    };
}

TEST(CoreRoutingThread, SceneLoadThreadReachesWorldZeroWhileMainThreadKeepsItsWorld)
{
    TestSupport::HeadlessCore ecs;
    Core& core = ecs.core;
    const Entity level = core.CreateEntity("Level Root", true); // world 0
    core.CreateWorld();
    WorldScope overlay(1); // the main thread works on the loading overlay
    const Entity banner = core.CreateEntity("Loading Banner", true);

    // Arm the load as the scene manager does before starting its thread.
    core.SetWorldFlags(0, true, false, false);
    core.SetThreadedLoadState(0, true, false, 0);

    std::promise<void> framesStopped;
    std::shared_future<void> framesStoppedSignal = framesStopped.get_future().share();
    std::atomic<bool> loaderDone{false};
    LoaderReport report;
    std::uint64_t indexAfterLoad = 99;

    std::thread loader([&] {
        {
            // Before it registers, the load works on world 0 through its own scope.
            WorldScope scope(0);
            report.indexBeforeRegistering = core.GetCurrentWorldIndex();
            report.livingBeforeRegistering = core.GetLivingEntities().size();
        }
        core.SetThreadedLoadState(0, true, false, Core::GetCurrentThreadHash());
        report.indexWhileLoading = core.GetCurrentWorldIndex();
        for (int i = 0; i < 200; ++i)
            report.loadedEntity = core.CreateEntity("Loaded " + std::to_string(i), true);
        const cEntityInfo* info = core.GetComponent<cEntityInfo>(report.loadedEntity);
        report.loadedInfoFromWorldZero =
            info != nullptr && info == core.GetWorld(0)->GetComponentManager().GetComponent<cEntityInfo>(report.loadedEntity);
        report.foundLevelEntity = core.FindEntityByName("Level Root");
        report.livingWhileLoading = core.GetLivingEntities();
        // The end of the load hands world 0 back to the main thread.
        core.SetThreadedLoadState(0, false, true, 0);
        loaderDone = true;

        framesStoppedSignal.wait();
        indexAfterLoad = core.GetCurrentWorldIndex();
    });

    // Frames of the overlay world run meanwhile; the main thread's calls stay on world 1.
    int framesRun = 0;
    bool mainAlwaysOnOverlay = true;
    while (!loaderDone.load() || framesRun < 5)
    {
        core.Update();
        core.Render();
        mainAlwaysOnOverlay = mainAlwaysOnOverlay && core.GetCurrentWorldIndex() == 1
                              && core.FindEntityByName("Loading Banner") == banner
                              && core.GetComponent<cEntityInfo>(banner) != nullptr
                              && core.GetComponent<cEntityInfo>(banner)->entityName == "Loading Banner"
                              && core.GetLivingEntities().size() == 1;
        ++framesRun;
    }
    core.Update(); // completes the load
    framesStopped.set_value();
    loader.join();

    EXPECT_TRUE(mainAlwaysOnOverlay);
    EXPECT_EQ(report.indexBeforeRegistering, 0u);
    EXPECT_EQ(report.livingBeforeRegistering, 1u);
    EXPECT_EQ(report.indexWhileLoading, 0u);
    EXPECT_TRUE(report.loadedInfoFromWorldZero);
    EXPECT_EQ(report.foundLevelEntity, level);
    EXPECT_EQ(report.livingWhileLoading.size(), 201u);
    EXPECT_EQ(indexAfterLoad, 1u) << "once the load has completed the former loader thread is not routed";

    EXPECT_EQ(core.GetCurrentWorldIndex(), 1u);
    EXPECT_EQ(core.GetWorld(0)->GetEntityCount(), 201u);
    EXPECT_EQ(core.GetWorld(1)->GetEntityCount(), 1u);
    EXPECT_FALSE(core.IsThreadedLoadActive());
    EXPECT_FALSE(core.GetWorld(0)->IsUpdateDisabled());
    EXPECT_TRUE(core.GetWorld(0)->IsRenderEnabled());
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 8), 201u);
    EXPECT_EQ(ecs.Read<std::uint64_t>(Hdl_WORLD_ENTITYCOUNTS, 16), 1u);
}
