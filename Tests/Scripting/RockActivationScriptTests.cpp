// The heap of rocks: one spawned a frame on the switch, drawn back and hidden later, and the
// rock folder or prefab missing.

#include "Scripting/TriggerScripts.h"

#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

using TestSupport::GameplayScene;

namespace
{
    // A heap entity with a switch, the rock settings and RockActivationScript, already run for one
    // frame when the constructor returns. The arguments take away what the script draws on:
    // textures = 0 writes no rock image, prefab = false leaves "TestObject" uncreated.
    struct RockStage
    {
        explicit RockStage(int textures = 2, bool prefab = true)
        {
            if (prefab)
            {
                TestSupport::BodyDesc desc;
                const Entity shape = scene.Body(desc, "TestObject");
                scene.world().AddComponent<cSprite>(shape, std::make_unique<cSprite>());
                // Set on the prefab so that a spawned rock found with isCullable false shows that
                // the script cleared it.
                scene.Get<cRigidBody>(shape)->isCullable = true;
                EXPECT_TRUE(scene.prefabs.CreatePrefabFromEntity(shape, "TestObject"));
            }
            const std::filesystem::path root = scene.root.Dir().Path();
            // With the default of 2 this writes RockA.png and RockB.png.
            for (int i = 0; i < textures; ++i)
                scene.root.Write("Sprites/Environment/Rocks/Rock" + std::string(1, char('A' + i)) + ".png", "x");
            index = std::make_unique<ResourceFileinfoManager>(root.string() + "/");
            // The instance is a bare pointer; index keeps the ownership, so the destructor has to
            // clear it.
            ResourceFileinfoManager::SetInstance(index.get());

            heap = scene.ColliderEntity("Heap");
            scene.Get<cTransform>(heap)->SetGlobalPosition(MathLib::Vector3D(10.0f, 4.0f, 1.0f), true);
            scene.world().AddComponent<cTriggerSwitch>(heap, std::make_unique<cTriggerSwitch>());
            auto rocks = std::make_unique<cRockActivation>();
            rocks->NumOfRocks = 5;
            rocks->minSizeMultiplier.x = 0.5f;
            rocks->maxSizeMultiplier.x = 2.0f;
            rocks->positionOffset.x = 3.0f;
            rocks->totalTimeLerp = 1.0f;
            scene.world().AddComponent<cRockActivation>(heap, std::move(rocks));
            // The capture spans adding the script and its first frame, so startOutput holds what
            // the script prints while starting. It must be ended before another capture begins.
            testing::internal::CaptureStdout();
            scene.AddScripts(heap, {"RockActivationScript"});
            scene.Frames(1);
            startOutput = testing::internal::GetCapturedStdout();
        }
        // Runs before the members are destroyed, so the global pointer is cleared while index is
        // still alive.
        ~RockStage() { ResourceFileinfoManager::SetInstance(nullptr); }
        cRockActivation& rocks() { return *scene.Get<cRockActivation>(heap); }
        void SwitchOn() { scene.Get<cTriggerSwitch>(heap)->currentState = ON; }
        void Updates(int n)
        {
            for (int i = 0; i < n; ++i)
                scene.UpdatePass();
        }

        GameplayScene scene;
        std::unique_ptr<ResourceFileinfoManager> index;
        Entity heap = 0;
        std::string startOutput;
    };
}

TEST(RockActivationScript, SpawnsOneRockAFrameAboveItselfOnce)
{
    RockStage s;
    s.SwitchOn();
    // Five rocks are wanted; one per update leaves four here and the fifth for the next update.
    s.Updates(4);
    EXPECT_EQ(s.rocks().rockTargets.size(), 4u);
    s.Updates(1);
    ASSERT_EQ(s.rocks().rockTargets.size(), 5u);
    // A second edge adds nothing.
    s.scene.Get<cTriggerSwitch>(s.heap)->currentState = OFF;
    // The script needs an update that sees the switch off, or the next ON would be no new edge.
    s.Updates(1);
    s.SwitchOn();
    s.Updates(5);
    EXPECT_EQ(s.rocks().rockTargets.size(), 5u);
    for (const auto& [rock, at] : s.rocks().rockTargets)
    {
        // The heap stands at (10, 4) with an offset of 3: x may lie 3 to either side, 7 to 13, but
        // y only upwards, 4 to 7.
        EXPECT_GE(at.x, 7.0f);
        EXPECT_LE(at.x, 13.0f);
        EXPECT_GE(at.y, 4.0f);
        EXPECT_LE(at.y, 7.0f);
        EXPECT_FALSE(s.scene.Get<cRigidBody>(rock)->isCullable);
        const float scale = s.scene.Get<cTransform>(rock)->GetGlobalScale().x;
        EXPECT_GE(scale, 0.5f);
        EXPECT_LE(scale, 2.0f);
    }
}

TEST(RockActivationScript, DrawsTheRocksBackAndHidesThem)
{
    // A lerp time of zero is the edge case: dividing by it could give NaN positions, which the
    // isnan check would catch.
    for (const float lerpTime : {1.0f, 0.0f})
    {
        SCOPED_TRACE(lerpTime);
        RockStage s;
        s.rocks().totalTimeLerp = lerpTime;
        s.SwitchOn();
        s.Updates(5);
        // The rocks have fallen since.
        for (const auto& [rock, at] : s.rocks().rockTargets)
            s.scene.Get<cTransform>(rock)->SetGlobalPosition(at + MathLib::Vector3D(0.0f, -6.0f, 0.0f), true);
        s.rocks().delayTime = 0.0f;
        // The state is set by hand to enter the draw-back directly; with no delay left, one update
        // moves it on to 3.
        s.rocks().activationState = 2;
        s.Updates(1);
        EXPECT_EQ(s.rocks().activationState, 3);
        // At 60 updates a second, 70 cover about 1.17 s, a little more than the 1 s lerp. With no
        // lerp time a single update must finish.
        s.Updates(lerpTime > 0.0f ? 70 : 1);
        EXPECT_EQ(s.rocks().activationState, 4);
        for (const auto& [rock, at] : s.rocks().rockTargets)
        {
            const MathLib::Vector3D now = s.scene.Get<cTransform>(rock)->GetGlobalPosition();
            EXPECT_FALSE(std::isnan(now.x));
            // The rocks were put 6 units below their targets, so a distance under 1 means they
            // were really moved back.
            EXPECT_LT(MathLib::Vector3DDistance(now, at), 1.0f);
            EXPECT_FALSE(s.scene.Get<cSprite>(rock)->visible);
            // Without gravity a hidden rock does not fall away from its place again.
            EXPECT_FLOAT_EQ(s.scene.Get<cRigidBody>(rock)->GravityScale, 0.0f);
        }
    }
}

TEST(RockActivationScript, WithoutTexturesOrPrefab)
{
    {
        SCOPED_TRACE("textures found");
        RockStage s;
        EXPECT_EQ(TestSupport::CountLines(s.startOutput, "[RockActivationScript]"), 0) << s.startOutput;
    }
    {
        SCOPED_TRACE("empty folder");
        RockStage s(0);
        EXPECT_EQ(TestSupport::CountLines(s.startOutput, "[RockActivationScript]"), 1) << s.startOutput;
        s.SwitchOn();
        s.Updates(5);
        // Missing textures cost one printed line but no rocks.
        EXPECT_EQ(s.rocks().rockTargets.size(), 5u);
    }
    {
        SCOPED_TRACE("no prefab");
        RockStage s(2, false);
        s.SwitchOn();
        // More updates than the five rocks need, so a late spawn would show as well.
        s.Updates(8);
        EXPECT_TRUE(s.rocks().rockTargets.empty());
    }
    {
        SCOPED_TRACE("a mode that starts nothing");
        RockStage s;
        s.rocks().rockColliderMode = RockColliderMode::DeactivateRocks;
        s.SwitchOn();
        s.Updates(3);
        EXPECT_EQ(s.rocks().activationState, 0);
        EXPECT_TRUE(s.rocks().rockTargets.empty());
    }
}
