// The walk along the Common Scenes through the frame driver: the successor rule, the change and
// its special cases, the transition trigger, the level manager's pause overlay, and the loading
// label. The background load into "Level 3 UG" is in SceneChainThreadTests.cpp.

#include "Scripting/SceneChainScripts.h"

#include "EditorHub/AudioEvents.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cLabel.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/GameGUI.h"
#include "Support/AssertionWatch.h"
#include "Support/SceneChainFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    class SceneChain : public SceneChainFixture
    {
    };

    GameGUI* MenuSystemOf(Core& core, std::uint64_t world)
    {
        World* in = core.GetWorld(world);
        return in ? in->GetSystemManager().GetSystem<GameGUI>().get() : nullptr;
    }
}

// The successor rule applied by the trigger's rising edge and by GoToNextCommonScene, each
// change taking effect after the frame that asked for it.
TEST_F(SceneChain, EachSceneMovesOnToItsSuccessorAfterTheFrame)
{
    struct Case
    {
        const char* scene;
        bool byTrigger; // else GoToNextCommonScene, as the pause book's restart choice calls it
        std::int32_t expected;
    };
    const Case cases[] = {
        {"Cutscene1.scene", true, COMMON_LEVEL_1_VILLAGE},
        {"Village.scene", true, COMMON_CUTSCENE_2},
        {"EndingLevel.scene", true, COMMON_CUTSCENE_4},
        {"EndCredits.scene", true, COMMON_MAIN_MENU},
        {"CaveColumn2.scene", false, COMMON_CUTSCENE_3},
        {"Cutscene4.scene", false, COMMON_END_CREDITS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        GoTo(c.scene);
        const bool goesOn = c.byTrigger ? FrameWithRisingEdge() : driver.RunFrame([](int) { GoToNextCommonScene(); });
        EXPECT_FALSE(goesOn) << "the frame loop ends after the frame of the request";
        EXPECT_EQ(PendingCommonScene, c.expected);
        EXPECT_EQ(IndexAfterSwitch(), c.expected);
        driver.BeginScenePass();
    }
}

TEST_F(SceneChain, OnlyTheOffToOnPairStartsAChange)
{
    GoTo("Village.scene");
    const TriggerState pairs[][2] = {{ON, ON}, {OFF, OFF}, {OFF, ON}};
    for (const auto& pair : pairs)
    {
        EXPECT_TRUE(driver.RunFrame([&](int) { SetSwitch(pair[0], pair[1]); }));
        EXPECT_FALSE(scenes.IsChangeRequested());
    }
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_1);
}

// "Win Screen" is the list's last entry and an unlisted scene has no index: neither has a
// successor, by trigger or by call.
TEST_F(SceneChain, ScenesWithoutASuccessorChangeNothing)
{
    for (const char* scene : {"WinScreen.scene", "Unlisted.scene"})
    {
        SCOPED_TRACE(scene);
        GoTo(scene);
        ASSERT_EQ(scenes.GetCurrentSceneIndex(), std::string(scene) == "WinScreen.scene" ? COMMON_WIN_SCREEN : NOT_A_COMMON_SCENE);
        EXPECT_TRUE(FrameWithRisingEdge());
        EXPECT_TRUE(driver.RunFrame([](int) { GoToNextCommonScene(); }));
        EXPECT_FALSE(scenes.IsChangeRequested());
        EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_1);
        EXPECT_FALSE(CommonSceneChangeDeferred);
    }
}

// Out of "Custscene 3" the trigger's frame asks for nothing; the next frame's trigger update
// changes to "Level 3 UG": the open pause overlay and its world go at once, "Loading Screen2"
// waits on the stack and the level is to load in the background.
TEST_F(SceneChain, TheChangeOutOfTheThirdCutsceneComesAFrameLaterBehindTheSecondLoadingScreen)
{
    GoTo("Cutscene3.scene");
    scenes.LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
    ASSERT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    ASSERT_EQ(GameGUI::Get(), MenuSystemOf(ecs.core, 1));

    EXPECT_TRUE(FrameWithRisingEdge());
    EXPECT_FALSE(scenes.IsChangeRequested());
    EXPECT_TRUE(CommonSceneChangeDeferred);
    EXPECT_EQ(PendingCommonScene, COMMON_LEVEL_3_UG);
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));

    // A script after the trigger in the same update sees the overlay world already gone.
    const Entity watcher = MakeScriptedEntity(ecs.core, {"TraceUpdate"}, "Watcher");
    std::uint64_t worldsSeenAfterTrigger = 0;
    GameGUI* menuSeenAfterTrigger = nullptr;
    ScriptTrace::SetHook([&](KVR_Behaviour& script, const std::string&, const std::string&) {
        if (script.entityID == watcher)
        {
            worldsSeenAfterTrigger = ecs.core.GetActiveWorldCount();
            menuSeenAfterTrigger = GameGUI::Get();
        }
    });
    EXPECT_FALSE(driver.RunFrame([&](int) { SetSwitch(OFF, OFF); }));
    ScriptTrace::SetHook({});
    EXPECT_EQ(worldsSeenAfterTrigger, 1u);
    EXPECT_EQ(menuSeenAfterTrigger, MenuSystemOf(ecs.core, 0)) << "the destroyed overlay's GameGUI is not named";
    EXPECT_FALSE(CommonSceneChangeDeferred);
    EXPECT_TRUE(scenes.IsChangeRequested());
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_LOADING_SCREEN_2));
    ASSERT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_FALSE(scenes.GetOverlayStack().back().IsReset()) << "deferred: no world, no entities yet";
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_BACKGROUND_SCENE);
    EXPECT_EQ(IndexAfterSwitch(), COMMON_LEVEL_3_UG);
}

// A trigger entity without a switch changes nothing of its own, but still carries out a
// deferred change.
TEST_F(SceneChain, ATriggerWithoutItsSwitchStillHonoursTheDeferral)
{
    GoTo("Cutscene3.scene");
    ecs.core.RemoveComponent(Named("Transition"), COMPONENT_TRIGGERSWITCH);
    AssertionWatch assertions;
    EXPECT_TRUE(driver.RunFrames(3) == 3);
    EXPECT_FALSE(scenes.IsChangeRequested());

    PendingCommonScene = COMMON_LEVEL_3_UG;
    CommonSceneChangeDeferred = true;
    EXPECT_FALSE(driver.RunFrame());
    EXPECT_FALSE(CommonSceneChangeDeferred);
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_BACKGROUND_SCENE);
    EXPECT_EQ(IndexAfterSwitch(), COMMON_LEVEL_3_UG);
    EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
}

namespace
{
    // Volumes of the sources stopped through the sound requests (the overlay's are unloaded
    // within the same change, so they are read as the request passes).
    std::vector<float> g_stoppedVolumes;
    bool RecordStop(std::int32_t, Editor_UI::OnSetAudioStop* event)
    {
        if (event->component != nullptr && !event->component->isPlaying)
            g_stoppedVolumes.push_back(event->component->Volume);
        return true;
    }
}

TEST_F(SceneChain, EveryChangeStopsTheSoundsOfBothWorlds)
{
    ecs.globalBus.Subscribe<Editor_UI::OnSetAudioStop>(&RecordStop, 0);
    for (const bool byTrigger : {true, false})
    {
        SCOPED_TRACE(byTrigger ? "by trigger" : "by call");
        GoTo("Village.scene");
        ASSERT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN)) << "the level manager's overlay";
        Component<cAudioSource>("Music", 0)->isPlaying = true;
        Component<cAudioSource>("Pause Music", 1)->isPlaying = true;
        g_stoppedVolumes.clear();
        EXPECT_FALSE(byTrigger ? FrameWithRisingEdge() : driver.RunFrame([](int) { GoToNextCommonScene(); }));
        EXPECT_EQ(g_stoppedVolumes, (std::vector<float>{LEVEL_MUSIC_VOLUME, PAUSE_MUSIC_VOLUME}));
        EXPECT_FALSE(Component<cAudioSource>("Music", 0)->isPlaying);
        EXPECT_EQ(ecs.core.GetCurrentWorldIndex(), 0u) << "the current world comes back";
        EXPECT_EQ(IndexAfterSwitch(), COMMON_CUTSCENE_2);
        driver.BeginScenePass();
    }
    ecs.globalBus.Unsubscribe<Editor_UI::OnSetAudioStop>(0);
}

// The pause book's restart in "End Credits" (world 1's menus, world 0 frozen) returns to the main
// menu with world 0 running again and its GameGUI named.
TEST_F(SceneChain, GoingToTheMainMenuUnfreezesWorldZeroAndNamesItsMenuSystem)
{
    GoTo("EndCredits.scene");
    scenes.LoadOverlaySceneByIndex(COMMON_PAUSE_SCREEN, false);
    ecs.core.SetWorldFlags(0, true, false, true); // as the open book leaves it
    ASSERT_EQ(GameGUI::Get(), MenuSystemOf(ecs.core, 1));

    EXPECT_FALSE(driver.RunFrame([](int) { GoToNextCommonScene(); }));
    EXPECT_FALSE(ecs.WorldAt(0).IsUpdateDisabled());
    EXPECT_FALSE(ecs.WorldAt(0).IsPaused());
    EXPECT_TRUE(ecs.WorldAt(0).IsRenderEnabled());
    EXPECT_EQ(GameGUI::Get(), MenuSystemOf(ecs.core, 0));
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 1u);
    EXPECT_EQ(IndexAfterSwitch(), COMMON_MAIN_MENU);
}

TEST_F(SceneChain, TheLevelManagerLoadsThePauseOverlayOnce)
{
    GoTo("Village.scene");
    ASSERT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_NE(Named("Pause Music", 1), 0u);

    // A restart starts the level's scripts again with the overlay already on top.
    EXPECT_TRUE(driver.RunFrame([&](int) { scenes.RequestRestart(); }));
    EXPECT_FALSE(driver.RunFrame());
    driver.EndScenePass();
    driver.BeginScenePass();
    EXPECT_EQ(driver.RunFrames(3), 3);
    EXPECT_EQ(scenes.GetOverlayStack().size(), 1u);
    EXPECT_EQ(ecs.core.GetActiveWorldCount(), 2u);
    EXPECT_NE(Named("Pause Music", 1), 0u);
}

// ---- The loading label ----

namespace
{
    class SceneChainLoadingLabel : public SceneChainFixture
    {
    protected:
        // Entity 2 as a loading scene has it: the icon's sprite and animation on the managers'
        // records (here the test's own); the label with the script comes after it.
        void MakeIcon(bool withSprite, bool withAnimation)
        {
            ecs.core.CreateEntity("Camera", false);
            const Entity icon = ecs.core.CreateEntity("Loading Icon", false);
            ASSERT_EQ(icon, LoadingScreenPercentage::ICON_ENTITY);
            if (withSprite)
                ecs.core.AddComponent<cSprite>(icon, std::make_unique<cSprite>());
            if (withAnimation)
                ecs.core.AddComponent<cAnimation>(icon, std::make_unique<cAnimation>());
            // Set once both are there: the animation system binds the clip by name when it
            // takes the entity.
            if (cSprite* sprite = ecs.core.GetComponent<cSprite>(icon))
                sprite->SpriteMeta = &sheet;
            if (cAnimation* animation = ecs.core.GetComponent<cAnimation>(icon))
                animation->clip = &clip;
        }
        Entity MakeLabel()
        {
            const Entity label = ecs.core.CreateEntity("Loading Text", false);
            ecs.core.AddComponent<cLabel>(label, std::make_unique<cLabel>());
            auto scripts = std::make_unique<cScriptable>();
            scripts->scriptNames = {"LoadingScreenPercentage"};
            ecs.core.AddComponent<cScriptable>(label, std::move(scripts));
            return label;
        }
        std::string LabelText(Entity label) { return ecs.core.GetComponent<cLabel>(label)->Text; }

        AnimMetaDataType clip{{1, 2, 3}, {0.1f, 0.1f, 0.2f}, 0.4f, true};
        SpriteMetaData sheet{{{{0.0f, 0.0f}, {0.5f, 1.0f}}, {{0.5f, 0.0f}, {1.0f, 1.0f}}}, "Run.DDS", 7};
    };
}

TEST_F(SceneChainLoadingLabel, ShowsTheLoadersProgressWithOneDecimal)
{
    MakeIcon(true, true);
    const Entity label = MakeLabel();
    struct Case
    {
        std::uint64_t loaded, total;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Loading... 0.0%"}, // nothing counted yet: no division by zero
        {50, 200, "Loading... 25.0%"},
        {1, 3, "Loading... 33.3%"},
        {200, 200, "Loading... 100.0%"},
    };
    for (const Case& c : cases)
    {
        scenes.ResetLoadProgress(c.total);
        scenes.IncrementLoadedAssetCount(c.loaded);
        ecs.core.Update();
        EXPECT_EQ(LabelText(label), c.text) << c.loaded << " of " << c.total;
    }
    // A count far past the total is cut to the label's 24 bytes.
    scenes.ResetLoadProgress(1);
    scenes.IncrementLoadedAssetCount(~std::uint64_t{0});
    ecs.core.Update();
    EXPECT_EQ(LabelText(label).size(), 23u);
    EXPECT_EQ(LabelText(label).rfind("Loading... 18446744", 0), 0u) << LabelText(label);
}

// The icon's animation runs on the script's copies while the script lives, and on the
// managers' records again once it has gone.
TEST_F(SceneChainLoadingLabel, TheIconUsesCopiesWhileTheScriptLives)
{
    MakeIcon(true, true);
    const Entity label = MakeLabel();
    const cAnimation* animation = ecs.core.GetComponent<cAnimation>(LoadingScreenPercentage::ICON_ENTITY);
    const cSprite* sprite = ecs.core.GetComponent<cSprite>(LoadingScreenPercentage::ICON_ENTITY);
    ASSERT_NE(animation->clip, nullptr);
    ASSERT_NE(sprite->SpriteMeta, nullptr);
    EXPECT_NE(animation->clip, &clip);
    EXPECT_NE(sprite->SpriteMeta, &sheet);
    EXPECT_EQ(animation->clip->frameIndices, clip.frameIndices);
    EXPECT_EQ(animation->clip->frameTimings, clip.frameTimings);
    EXPECT_EQ(animation->clip->totalTime, clip.totalTime);
    EXPECT_EQ(animation->clip->looping, clip.looping);
    ASSERT_EQ(sprite->SpriteMeta->uvFrames.size(), 2u);
    EXPECT_EQ(sprite->SpriteMeta->uvFrames[1].min.x, 0.5f);
    EXPECT_EQ(sprite->SpriteMeta->textureName, "Run.DDS");

    // A component added to the label remakes its scripts (the old one deleted without End):
    // the icon is on the new script's live copies.
    ecs.core.AddComponent<cTransform>(label, std::make_unique<cTransform>());
    ASSERT_NE(animation->clip, &clip);
    EXPECT_EQ(animation->clip->frameIndices, clip.frameIndices);
    EXPECT_EQ(sprite->SpriteMeta->textureName, "Run.DDS");
    ecs.core.Update();

    ecs.core.DestroyEntity(label, false);
    EXPECT_EQ(animation->clip, &clip);
    EXPECT_EQ(sprite->SpriteMeta, &sheet);
}

TEST_F(SceneChainLoadingLabel, AnIconWithoutItsComponentsOrRecordsIsLeftAlone)
{
    struct Case
    {
        bool sprite, animation, records;
    };
    const Case cases[] = {{false, true, true}, {true, false, true}, {false, false, true}, {true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sprite) + std::to_string(c.animation) + std::to_string(c.records));
        ecs.core.DestroyAllEntities();
        MakeIcon(c.sprite, c.animation);
        if (!c.records)
        {
            ecs.core.GetComponent<cSprite>(LoadingScreenPercentage::ICON_ENTITY)->SpriteMeta = nullptr;
            ecs.core.GetComponent<cAnimation>(LoadingScreenPercentage::ICON_ENTITY)->clip = nullptr;
        }
        AssertionWatch assertions;
        const Entity label = MakeLabel();
        const cSprite* sprite = ecs.core.GetComponent<cSprite>(LoadingScreenPercentage::ICON_ENTITY);
        const cAnimation* animation = ecs.core.GetComponent<cAnimation>(LoadingScreenPercentage::ICON_ENTITY);
        if (sprite)
        {
            EXPECT_EQ(sprite->SpriteMeta != nullptr, c.records);
            EXPECT_NE(sprite->SpriteMeta, &sheet);
        }
        if (animation)
        {
            EXPECT_EQ(animation->clip != nullptr, c.records);
            EXPECT_NE(animation->clip, &clip);
        }
        ecs.core.Update();
        EXPECT_EQ(LabelText(label), "Loading... 0.0%");
        ecs.core.DestroyEntity(label, false);
        EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
    }
}
