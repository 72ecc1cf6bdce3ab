// The change into "Level 3 UG": the level loads on the scene-load thread behind "Loading
// Screen2", whose place the pause overlay takes in the level manager's first Update.

#include "Scripting/SceneChainScripts.h"

#include "Support/SceneChainFixture.h"
#include "WinFramework/GLContextGlobals.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
    // Far more frames than any load of these small scenes takes.
    constexpr int MAX_WAIT_FRAMES = 200000;

    class SceneChainThreads : public SceneChainFixture
    {
    protected:
        ~SceneChainThreads() override { AssetLoadingActive = false; }
    };
}

TEST_F(SceneChainThreads, TheThirdLevelLoadsBehindTheSecondLoadingScreenThenGetsThePauseOverlay)
{
    GoTo("Cutscene3.scene");
    scenes.LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
    EXPECT_TRUE(FrameWithRisingEdge());
    EXPECT_FALSE(driver.RunFrame());
    driver.EndScenePass();
    ASSERT_EQ(scenes.GetCurrentSceneIndex(), COMMON_LEVEL_3_UG);

    driver.BeginScenePass();
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_LOADING_SCREEN_2));
    EXPECT_NE(Named("Loading Icon", 1), 0u) << "the loading overlay runs in world 1";

    // Frames until the job is done and world 0 runs again; the level manager started on the
    // job's thread and left the overlays to its first Update.
    int frames = 0;
    bool loadingSeenOnTop = false;
    while (frames < MAX_WAIT_FRAMES && (scenes.IsSceneLoadRunning() || ecs.WorldAt(0).IsUpdateDisabled()))
    {
        loadingSeenOnTop = loadingSeenOnTop || scenes.IsOverlaySceneActive(COMMON_LOADING_SCREEN_2);
        ASSERT_TRUE(driver.RunFrame());
        ++frames;
    }
    ASSERT_LT(frames, MAX_WAIT_FRAMES);
    EXPECT_TRUE(loadingSeenOnTop);
    ASSERT_NE(Named("Level Manager"), 0u);

    // The first frame that updates world 0 swaps the overlays, once.
    if (scenes.IsOverlaySceneActive(COMMON_LOADING_SCREEN_2))
    {
        EXPECT_TRUE(driver.RunFrame());
    }
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    ASSERT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_NE(Named("Pause Music", 1), 0u);
    EXPECT_EQ(Named("Loading Icon", 1), 0u);
    EXPECT_EQ(driver.RunFrames(5), 5);
    EXPECT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_FALSE(scenes.IsChangeRequested());
}
