#include "Managers/GameSceneManager/GameSceneManager.h"

#include "GameComponents/Core/cHeirachy.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "Serialization/Serializer.h"
#include "Support/SceneManagerFixture.h"
#include "WinFramework/GLContextGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using NameList = std::vector<std::string>;

    // Frames a test runs at most while it waits for a job; far more than any load takes.
    constexpr int MAX_WAIT_FRAMES = 200000;

    class SceneManagerThreads : public TestSupport::SceneManagerFixture
    {
    protected:
        ~SceneManagerThreads() override { AssetLoadingActive = false; }
    };

    class BackgroundLoad : public SceneManagerThreads
    {
    protected:
        // From the main menu: change to the cave level behind the deferred "Loading Screen2"
        // overlay with load mode 2, as the level-change script asks.
        void RequestCaveLevelInTheBackground()
        {
            GoTo("MainMenu.scene");
            driver.RunFrames(5, [&](int frame) {
                if (frame == 0)
                {
                    scenes.ChangeSceneByIndex(COMMON_LEVEL_2_CAVE_COLUMN);
                    scenes.LoadOverlaySceneByIndex(COMMON_LOADING_SCREEN_2, true);
                    scenes.SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
                }
            });
            driver.EndScenePass();
        }

        // Frames until the job has finished and the Core has enabled world 0 again.
        int RunFramesUntilWorldZeroIsBack()
        {
            int frames = 0;
            while (frames < MAX_WAIT_FRAMES && (scenes.IsSceneLoadRunning() || ecs.WorldAt(0).IsUpdateDisabled()))
            {
                driver.RunFrame();
                ++frames;
            }
            return frames;
        }
    };
}

// Load mode 2: the level loads on the job thread into world 0 while the main thread runs
// frames of the loading overlay in world 1.
TEST_F(BackgroundLoad, FillsWorldZeroWhileTheOverlayRuns)
{
    RequestCaveLevelInTheBackground();
    {
        // Holding the JSON lock keeps the job from reading the file until these frames ran.
        auto jsonLock = Serializer::LockShared();
        driver.BeginScenePass();
        EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_NONE);
        EXPECT_TRUE(AssetLoadingActive);
        EXPECT_TRUE(scenes.IsSceneLoadRunning());
        driver.RunFrames(10, [&](int) {
            EXPECT_EQ(Names(1), NameList({"Loading Spinner"}));
            EXPECT_TRUE(ecs.WorldAt(0).IsUpdateDisabled());
            EXPECT_FALSE(ecs.WorldAt(0).IsRenderEnabled());
        });
    }
    ASSERT_LT(RunFramesUntilWorldZeroIsBack(), MAX_WAIT_FRAMES);

    // World 0 holds exactly the level; the overlay world is as it was.
    World& level = ecs.WorldAt(0);
    ASSERT_EQ(level.GetEntityCount(), 60u);
    EXPECT_EQ(Names(0).front(), "Cave 1");
    EXPECT_EQ(Names(0).back(), "Cave 60");
    EXPECT_EQ(level.GetComponentManager().GetComponent<cHeirachy>(60)->parent, 59u);
    EXPECT_EQ(level.GetComponentManager().GetComponent<cHeirachy>(1)->leftChild, 2u);
    EXPECT_EQ(Names(1), NameList({"Loading Spinner"}));
    EXPECT_EQ(ecs.WorldAt(1).GetLivingEntities(), (std::set<Entity>{1}));
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_TRUE(level.IsRenderEnabled());
    EXPECT_FALSE(level.IsPaused());
    EXPECT_FALSE(ecs.core.IsThreadedLoadActive());
    EXPECT_FALSE(ecs.core.IsThreadedLoadFinished()) << "consumed, so no later load re-enables world 0";
    EXPECT_EQ(scenes.GetCurrentScene().GetEntities().size(), 60u);
    EXPECT_TRUE(scenes.GetCurrentScene().IsLoaded());
    EXPECT_TRUE(AssetLoadingActive) << "the scene-load job leaves it set";
}

// A change asked for during the load is reported once the job is done (restart and quit alike).
TEST_F(BackgroundLoad, RequestsMadeDuringTheLoadWaitForIt)
{
    RequestCaveLevelInTheBackground();
    {
        auto jsonLock = Serializer::LockShared();
        driver.BeginScenePass();
        const int frames = driver.RunFrames(10, [&](int frame) {
            if (frame == 1)
                scenes.ChangeScene("MainMenu.scene");
        });
        EXPECT_EQ(frames, 10) << "the frame loop goes on while the job runs";
        EXPECT_FALSE(scenes.IsChangeRequested());
    }
    const int frames = driver.RunFrames(MAX_WAIT_FRAMES);
    ASSERT_LT(frames, MAX_WAIT_FRAMES);
    EXPECT_FALSE(scenes.IsSceneLoadRunning());
    EXPECT_TRUE(scenes.IsChangeRequested());
    EXPECT_EQ(ecs.WorldAt(0).GetEntityCount(), 60u) << "the job finished its load";
    driver.EndScenePass();
    driver.BeginScenePass();
    EXPECT_EQ(Names(0), NameList({"Menu Camera", "Menu Title"}));
}

// A missing level still gives world 0 back, empty, and nothing waits forever.
TEST_F(SceneManagerThreads, FailedBackgroundLoadStillEnablesWorldZero)
{
    GoTo("MainMenu.scene");
    scenes.ChangeSceneByIndex(COMMON_LEVEL_2_CAVE_COLUMN);
    scenes.SetLoadMode(LOAD_MODE_BACKGROUND_SCENE);
    driver.EndScenePass();
    std::filesystem::remove(assets.File("Scene/CaveColumn2.scene"));
    testing::internal::CaptureStdout();
    driver.BeginScenePass();
    WaitForBackgroundJobs();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CaveColumn2.scene"), std::string::npos) << out;
    EXPECT_FALSE(scenes.IsSceneLoadRunning());
    ecs.core.Update();
    EXPECT_FALSE(ecs.WorldAt(0).IsUpdateDisabled());
    EXPECT_TRUE(ecs.WorldAt(0).IsRenderEnabled());
    EXPECT_EQ(ecs.WorldAt(0).GetEntityCount(), 0u);
}

// Load mode 1: the loading screen shows from the first frame while the asset loader runs
// beside it; its request for the main menu ends the pass.
TEST_F(SceneManagerThreads, AssetLoaderRunsBesideTheLoadingScreen)
{
    GoTo("Splash_Screen.scene");
    std::atomic<bool> firstFrameShown{false};
    driver.assetLoader = [&] {
        while (!firstFrameShown)
            std::this_thread::yield();
        scenes.ResetLoadProgress(3);
        for (int i = 0; i < 3; ++i)
            scenes.IncrementLoadedAssetCount();
        scenes.SetAssetsLoaded(true);
        scenes.ChangeSceneByIndex(COMMON_MAIN_MENU);
        AssetLoadingActive = false;
    };
    driver.RunFrames(5, [&](int frame) {
        if (frame == 1)
        {
            LoadLoadingScreenScene(false);
            scenes.ChangeSceneByIndex(COMMON_LOADING_SCREEN);
            scenes.SetLoadMode(LOAD_MODE_ASSET_LOADER);
        }
    });
    driver.EndScenePass();

    driver.BeginScenePass();
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_NONE);
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_LOADING_SCREEN);
    const int frames = driver.RunFrames(MAX_WAIT_FRAMES, [&](int frame) {
        if (frame == 0)
        {
            EXPECT_EQ(Names(0), NameList({"Loading Camera", "Loading Bar"}));
            firstFrameShown = true;
        }
    });
    ASSERT_LT(frames, MAX_WAIT_FRAMES);
    WaitForBackgroundJobs();
    EXPECT_EQ(scenes.GetLoadedAssetCount(), 3u);
    EXPECT_EQ(scenes.GetTotalAssetCount(), 3u);
    EXPECT_TRUE(scenes.AreAssetsLoaded());
    EXPECT_FALSE(AssetLoadingActive);
    driver.EndScenePass();
    driver.BeginScenePass();
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_MAIN_MENU);
}

// Shut-down waits for the jobs, so none outlives the managers it uses.
TEST(SceneJobs, JobsAreJoinedBeforeTheirManagerGoes)
{
    std::atomic<bool> finished{false};
    {
        GameSceneManager manager(GameScene([] {}, [] {}, "Default Scene"));
        GameSceneManager* target = &manager;
        StartSceneLoaderThread([&finished, target] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            target->IncrementLoadedAssetCount();
            finished = true;
        });
        StartSceneLoaderThread([] { throw std::runtime_error("bad job"); });
    }
    EXPECT_TRUE(finished);
    WaitForBackgroundJobs();
    AssetLoadingActive = false;
}
