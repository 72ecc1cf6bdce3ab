// Records an editor removes while the game runs: the components that hold them, and the
// systems that read them, go on with the record as it was (run under AddressSanitizer, a freed
// record is an error), while look-ups by name answer as for a name never stored.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameSystems/AnimationSystem.h"
#include "GameSystems/MechanimSystem.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/AnimationFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    constexpr double FRAME = 1.0 / 64.0;

    World& WorldOf(TestSupport::AnimationAssets& assets) { return assets.ecs.WorldAt(0); }

    template <typename T>
    T& Part(TestSupport::AnimationAssets& assets, Entity e)
    {
        return *WorldOf(assets).GetComponentManager().GetComponent<T>(e);
    }
}

// The fixture graph (Idle, Walk, Talk, and Wave reached from "Any State" on the trigger "Wave",
// back to Idle once it is no longer set) with one machine running in Idle.
TEST(RemovedRecords, StateMachinesRunOnWhenTheirGraphOrStatesAreUnloaded)
{
    struct Case
    {
        const char* name;
        const char* unloaded;
        bool isGraph;
    };
    const Case cases[] = {
        {"the current state", "Idle.animstate", false},
        {"the any state", "Any State_Villager.animstate", false},
        {"the graph", "Villager.animgraph", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The graph's Unload deletes its file through the index: none may be published here.
        ASSERT_EQ(ResourceFileinfoManager::Get(), nullptr);
        TestSupport::AnimationAssets assets;
        assets.AddFixtureGraph();
        for (const char* clip : {"Idle.anim", "Walk.anim", "Talk.anim", "Wave.anim"})
            assets.AddClip(clip, TestSupport::ClipText(3, true));
        assets.AddSprite("Villager.sprite", 3);
        MechanimSystem* system = WorldOf(assets).GetSystemManager().GetSystem<MechanimSystem>().get();
        const Entity e = WorldOf(assets).CreateEntity("Villager", false);
        for (COMPONENTID id : {COMPONENT_SPRITE, COMPONENT_ANIMATION, COMPONENT_MECHANIM})
            WorldOf(assets).AddComponent(e, id);
        cMechanim& machine = Part<cMechanim>(assets, e);
        machine.SetAnimationGraph("Villager.animgraph");
        auto tick = [&] {
            assets.Frame(FRAME);
            system->Update();
            return machine.GetStateName();
        };
        // Through Wave and back, so the system keeps Idle's record too.
        ASSERT_EQ(tick(), "Idle");
        machine.SetTrigger("Wave", 1);
        ASSERT_EQ(tick(), "Wave");
        ASSERT_EQ(tick(), "Idle");
        ASSERT_NE(machine.GetCurrentState(), nullptr);
        ASSERT_NE(machine.GetAnyState(), nullptr);

        if (c.isGraph)
            assets.graphs.Unload(c.unloaded);
        else
            assets.states.Unload(c.unloaded);
        EXPECT_EQ(c.isGraph ? static_cast<void*>(assets.graphs.GetGraph(c.unloaded))
                            : static_cast<void*>(assets.states.GetState(c.unloaded)),
                  nullptr);

        // The machine runs on the held graph, current state and any state as they were.
        EXPECT_EQ(tick(), "Idle");
        machine.SetTrigger("Wave", 1);
        EXPECT_EQ(tick(), "Wave");
        EXPECT_EQ(Part<cAnimation>(assets, e).animationDataName, "Wave.anim");
        // Entering Idle again looks its record up afresh: gone when it was the one unloaded.
        EXPECT_EQ(tick(), "Idle");
        EXPECT_EQ(machine.GetCurrentState() == nullptr, std::string(c.unloaded) == "Idle.animstate");
    }
}

TEST(RemovedRecords, SpritesAnimateOnWhenTheirSheetIsUnloadedOrTheSheetsCleared)
{
    struct Case
    {
        const char* name;
        void (*remove)(SpriteMetaDataResourceManager&);
    };
    const Case cases[] = {
        {"unload", [](SpriteMetaDataResourceManager& m) { m.Unload("Three.sprite"); }},
        {"clear", [](SpriteMetaDataResourceManager& m) { m.Clear(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::AnimationAssets assets;
        assets.AddClip("Three.anim", TestSupport::ClipText(3, true));
        assets.AddSprite("Three.sprite", 3);
        AnimationSystem* system = WorldOf(assets).GetSystemManager().GetSystem<AnimationSystem>().get();
        const Entity e = WorldOf(assets).CreateEntity("Animated", false);
        WorldOf(assets).AddComponent(e, COMPONENT_SPRITE);
        WorldOf(assets).AddComponent(e, COMPONENT_ANIMATION);
        cSprite& sprite = Part<cSprite>(assets, e);
        sprite.SetSpriteMetaData("Three.sprite");
        ASSERT_NE(sprite.SpriteMeta, nullptr);
        const UVRectangle second = sprite.SpriteMeta->uvFrames[1];
        Part<cAnimation>(assets, e).SetAnimationDataName("Three.anim");
        system->OnEntityAdded(e);

        const std::uint64_t before = assets.sprites.Generation();
        c.remove(assets.sprites);
        EXPECT_NE(assets.sprites.Generation(), before) << "kept look-ups must look again";
        EXPECT_EQ(assets.sprites.GetSpriteMetaData("Three.sprite"), nullptr);
        testing::internal::CaptureStdout();
        EXPECT_EQ(assets.sprites.GetTextureName("Three.sprite"), "INVALID");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "SpriteMetaData resource was not found\n");
        EXPECT_TRUE(assets.sprites.GetSpriteMetaDataNames().empty());

        // Frame 1 begins at 0.1 s; the held sheet gives its rectangle.
        for (int update = 0; update < 20 && Part<cAnimation>(assets, e).frameCounter == 0; ++update)
        {
            assets.Frame(FRAME);
            system->Update();
        }
        EXPECT_EQ(Part<cAnimation>(assets, e).frameCounter, 1);
        EXPECT_EQ(sprite.MinUV.x, second.min.x);
        EXPECT_EQ(sprite.MaxUV.x, second.max.x);
    }
}

// Their systems only read the records: the tests read them the same way.
TEST(RemovedRecords, TimelinesBoundByAStateOutliveTheirDeletion)
{
    TestSupport::AnimationAssets assets;
    assets.AddTimeline("Timeline_1.timeline", "WalkGlow");
    cTimeline timeline;
    cTimeline::BindTimelines({"Timeline_1.timeline"}, &timeline);
    ASSERT_NE(timeline.timelineRecords.at(0), nullptr);

    assets.timelines.Unload("Timeline_1.timeline");
    EXPECT_EQ(assets.timelines.GetTimeline("Timeline_1.timeline"), nullptr);
    EXPECT_EQ(assets.timelines.FindFileByTimelineName("WalkGlow"), "INVALID");
    EXPECT_TRUE(assets.timelines.GetTimelineNames().empty());
    EXPECT_EQ(timeline.timelineRecords[0]->timelineName, "WalkGlow");
    EXPECT_EQ(timeline.timelineRecords[0]->variableName, "Color");
}

TEST(RemovedRecords, DialogueLinesOutliveTheirUnloadOrClear)
{
    struct Case
    {
        const char* name;
        void (*remove)(DialogueResourceManager&);
    };
    const Case cases[] = {
        {"unload", [](DialogueResourceManager& m) { m.Unload("Intro.dialog"); }},
        {"clear", [](DialogueResourceManager& m) { m.Clear(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        DialogueResourceManager dialogues;
        dialogues.Load("Intro.dialog",
                       TestSupport::WriteAsset(dir.Path(), "Dialog/Intro.dialog", "Hello\nBye").string().c_str());
        const DialogueLines* held = dialogues.GetDialogue("Intro.dialog");
        ASSERT_NE(held, nullptr);

        c.remove(dialogues);
        EXPECT_EQ(dialogues.GetDialogue("Intro.dialog"), nullptr);
        EXPECT_EQ(dialogues.GetMemoryUsage(), 0u) << "only stored lines are counted";
        EXPECT_EQ(*held, (DialogueLines{"Hello", "Bye"}));
    }
}
