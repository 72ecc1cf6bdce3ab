// The script host off the main thread: the Start pass that ends a background scene load, and
// the managed-script record filled by several asset-loader workers at once.

#include "Managers/GameSceneManager/SceneJobs.h"
#include "Scripting/CSharpScriptResourceManager.h"
#include "Serialization/Serializer.h"
#include "Support/SceneManagerFixture.h"
#include "Support/ScriptHost.h"
#include "WinFramework/GLContextGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using TestSupport::ScriptTrace;
    constexpr int MAX_WAIT_FRAMES = 200000;

    class ScriptsAfterBackgroundLoad : public TestSupport::SceneManagerFixture
    {
    protected:
        ~ScriptsAfterBackgroundLoad() override
        {
            WaitForBackgroundJobs();
            AssetLoadingActive = false;
            ecs.core.Shutdown(); // the scripts go while the registry is still provided
        }

        TestSupport::ScriptRegistryScope scripts;
    };
}

// The level's scripts start on the scene-load thread with world 0 current there, while the
// main thread keeps its own current world and runs the loading overlay.
TEST_F(ScriptsAfterBackgroundLoad, StartRunsOnTheLoadingThreadInTheLoadedWorld)
{
    // The level file: three scripted entities, saved from world 0 while it is paused.
    ecs.core.SetWorldFlags(0, false, true, true);
    for (int i = 0; i < 3; ++i)
        TestSupport::MakeScriptedEntity(ecs.core, {"TraceAll"}, "Scripted " + std::to_string(i));
    ASSERT_TRUE(ecs.core.SaveScene(assets.File("Scene/CaveColumn2.scene").string()));
    ecs.core.DestroyAllEntities();
    ecs.core.SetWorldFlags(0, false, false, true);

    GoTo("MainMenu.scene");
    driver.RunFrames(1, [&](int) {
        scenes.ChangeSceneByIndex(COMMON_LEVEL_2_CAVE_COLUMN);
        scenes.LoadOverlaySceneByIndex(COMMON_LOADING_SCREEN_2, true);
        scenes.SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
    });
    driver.EndScenePass();
    ScriptTrace::Take();

    const std::thread::id mainThread = std::this_thread::get_id();
    World* const level = ecs.core.GetWorld(0);
    std::atomic<int> startsOnLoader{0};
    std::atomic<int> startsElsewhere{0};
    std::atomic<bool> inStart{false};
    std::atomic<bool> mainLooked{false};
    std::atomic<std::uint64_t> mainWorldDuringStart{99};
    ScriptTrace::SetHook([&](KVR_Behaviour&, const std::string& operation, const std::string&) {
        if (operation != "Start")
            return;
        const bool onLoader = std::this_thread::get_id() != mainThread;
        const bool levelCurrent = ecs.core.GetCurrentWorld() == level && ecs.core.GetCurrentWorldIndex() == 0;
        (onLoader && levelCurrent ? startsOnLoader : startsElsewhere)++;
        // Hold the first Start until the main thread has looked at its own current world.
        if (!inStart.exchange(true))
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!mainLooked && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    });

    // The main thread keeps world 1 (the overlay's) as its current world meanwhile.
    WorldScope mainScope(1);
    driver.BeginScenePass();
    int frames = 0;
    while (frames < MAX_WAIT_FRAMES && (scenes.IsSceneLoadRunning() || ecs.WorldAt(0).IsUpdateDisabled()))
    {
        driver.RunFrame([&](int) {
            if (inStart && !mainLooked)
            {
                mainWorldDuringStart = ecs.core.GetCurrentWorldIndex();
                mainLooked = true;
            }
        });
        ++frames;
    }
    ASSERT_LT(frames, MAX_WAIT_FRAMES);
    WaitForBackgroundJobs();
    ScriptTrace::SetHook({});

    EXPECT_EQ(startsOnLoader.load(), 3);
    EXPECT_EQ(startsElsewhere.load(), 0);
    EXPECT_TRUE(mainLooked.load());
    EXPECT_EQ(mainWorldDuringStart.load(), 1u) << "the loading thread's world change stays its own";
    EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 1u);
    const std::vector<std::string> lines = ScriptTrace::Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"Start 1 TraceAll", "Start 2 TraceAll", "Start 3 TraceAll"}));
    for (Entity entity = 1; entity <= 3; ++entity)
    {
        const cScriptable* component = level->GetComponentManager().GetComponent<cScriptable>(entity);
        ASSERT_NE(component, nullptr);
        ASSERT_EQ(component->liveScripts.size(), 1u);
        EXPECT_TRUE(component->liveScripts[0]->isStarted);
    }
}

TEST(ManagedScriptRecord, WorkersLoadingAtOnceLoseNothing)
{
    CSharpScriptResourceManager manager;
    constexpr int WORKERS = 4;
    constexpr int FILES = 200;
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w)
        workers.emplace_back([&manager, w] {
            for (int i = 0; i < FILES; ++i)
            {
                const std::string name = "Script" + std::to_string(w) + "_" + std::to_string(i);
                const char* extension = i % 2 == 0 ? ".cs" : ".dll";
                manager.Load((name + extension).c_str(), ("Assets/Scripts/" + name + extension).c_str());
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(manager.GetSourceCount(), static_cast<std::size_t>(WORKERS * FILES / 2));
    EXPECT_EQ(manager.GetAssemblyCount(), static_cast<std::size_t>(WORKERS * FILES / 2));
    EXPECT_EQ(manager.GetSourcePath("Script3_10.cs"), "Assets/Scripts/Script3_10.cs");
}
