// The stamina display scripts on the fixture level over frames of 1/60 s: the groups follow the
// player, the pieces hide and their tweens pause under the cinematic bars, the mask shows the
// experience as a window, the snail moves at a level-up and the particles trail the player.

#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cMask.h"
#include "GameComponents/Graphics/cParticleEmitter.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Support/StaminaHudLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector3D;
    using TestSupport::StaminaHudLevel;

    Vector3D Global(StaminaHudLevel& level, const std::string& name)
    {
        return level.Get<cTransform>(name)->GetGlobalPosition();
    }

    // The pieces the cinematic bars hide.
    const std::vector<std::string> HIDDEN = {"staminaglass", "ball1", "ballbase1", "ball7", "staminamask", "staminasnail"};
}

TEST(StaminaDisplayFollow, TheGroupsStandBesideThePlayerByTheSegmentCount)
{
    for (const std::uint32_t stamina : {3u, 10u})
    {
        SCOPED_TRACE(stamina);
        StaminaHudLevel level;
        ASSERT_TRUE(level.result.ok);
        level.Stamina().staminaLevel = stamina;
        level.Frames(2); // the follow script reads the count the system wrote the frame before
        const Vector3D player = Global(level, "PlayerZuz");
        const Vector3D group = Global(level, "StaminaGroup");
        const Vector3D balls = Global(level, "StaminaBallGroup");
        EXPECT_FLOAT_EQ(group.x, player.x);
        EXPECT_FLOAT_EQ(group.y, player.y);
        EXPECT_NEAR(balls.x - player.x, (11.0f - static_cast<float>(stamina)) * 0.2f, 1e-5f);
        EXPECT_FLOAT_EQ(balls.y, player.y);
        // The local position moved with it (a root entity).
        EXPECT_NEAR(level.Get<cTransform>("StaminaBallGroup")->localPosition.x, balls.x, 1e-5f);
    }
}

TEST(StaminaDisplayVisibility, CinematicBarsHideThePiecesAndPauseTheirTweens)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    level.Frames(60); // the snail's first backward tween is over
    cUiLogic& ball = *level.Get<cUiLogic>("ball7");
    ball.AnimateTime = 1.0f;
    ball.ActivateFlag = true;
    level.Frames(3);
    const float counter = ball.animateTimeCounter;
    EXPECT_GT(counter, 0.0f);

    // The room system raises the flag after the scripts of a frame: they see it from the next.
    level.Camera().showCinematicBars = true;
    level.Frames(10);
    for (const std::string& name : HIDDEN)
        EXPECT_FALSE(level.Get<cSprite>(name)->visible) << name;
    EXPECT_FLOAT_EQ(ball.animateTimeCounter, counter) << "paused";
    EXPECT_TRUE(ball.ActivateFlag);

    level.Camera().showCinematicBars = false;
    level.Frame();
    for (const std::string& name : HIDDEN)
        EXPECT_TRUE(level.Get<cSprite>(name)->visible) << name;
    EXPECT_NEAR(ball.animateTimeCounter, counter + 1.0f / 60.0f, 1e-6f) << "resumed";
}

TEST(StaminaDisplayMask, TheExperienceWindowClosesATenthOfTheWayEachFrame)
{
    struct Case
    {
        float exp, toNext;
        float minY, maxY; // after one frame from (0, 0)-(1, 1)
    };
    const std::vector<Case> cases = {
        {0, 100, 0.05f, 1.0f},    // the lower edge towards 0.5
        {25, 100, 0.025f, 1.0f},  // towards 0.25
        {75, 100, 0.0f, 0.975f},  // the upper edge towards 0.75
        {100, 100, 0.0f, 0.95f},  // towards 0.5
        {30, 0, 0.05f, 1.0f},     // no level target: the window of an empty bar
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.exp) + " of " + std::to_string(c.toNext));
        StaminaHudLevel level;
        ASSERT_TRUE(level.result.ok);
        level.Stamina().currentExp = c.exp;
        level.Stamina()._expToNextLevel = c.toNext;
        testing::internal::CaptureStdout();
        level.Frame();
        testing::internal::GetCapturedStdout();
        const cMask& mask = *level.Get<cMask>("staminamask");
        EXPECT_NEAR(mask.MinUV.y, c.minY, 1e-6f);
        EXPECT_NEAR(mask.MaxUV.y, c.maxY, 1e-6f);
        EXPECT_EQ(mask.MinUV.x, 0.0f);
        EXPECT_EQ(mask.MaxUV.x, 1.0f);
    }
    // Frame after frame the edge closes on its target.
    StaminaHudLevel level;
    level.Stamina().currentExp = 0.0f;
    level.Frames(2);
    EXPECT_NEAR(level.Get<cMask>("staminamask")->MinUV.y, 0.05f + 0.45f * 0.1f, 1e-6f);
}

TEST(StaminaDisplaySnail, MovesOncePerLevelUp)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    level.Frames(60);
    cRectTransform& rect = *level.Get<cRectTransform>("staminasnail");
    const cUiLogic& logic = *level.Get<cUiLogic>("staminasnail");
    EXPECT_FALSE(logic.ResetFlag) << "the backward tween of the start has ended";
    EXPECT_NEAR(rect.Position.x, logic.OriginalPosition.x, 1e-6f);
    const float step = logic.NewPosition.x - logic.OriginalPosition.x;
    const float start = rect.Position.x;
    for (int levelUp = 1; levelUp <= 2; ++levelUp)
    {
        level.Frame([&] {
            level.Stamina().staminaLevel = 1 + levelUp;
            level.Stamina().isLevellingUp = true;
        });
        level.Frames(5);
        EXPECT_NEAR(rect.Position.x, start + static_cast<float>(levelUp) * step, 1e-6f) << levelUp;
    }
}

// The snail's counter passes its time in the level-up frame: it clears the request itself, and
// the system then sees no level-up (no pop-in).
TEST(StaminaDisplaySnail, ClearingTheLevelUpItselfLeavesNoPopIn)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    level.Frames(60);
    cUiLogic& snail = *level.Get<cUiLogic>("staminasnail");
    snail.animateTimeCounter = snail.AnimateTime - 0.01f;
    snail.LevelUpFlag = true;
    snail.OriginalAnchor = Vector3D(0.5f, 0.5f, 0.0f);
    snail.NewAnchor = Vector3D(0.6f, 0.5f, 0.0f);
    level.Frame([&] {
        level.Stamina().staminaLevel = 2;
        level.Stamina().isLevellingUp = true;
    });
    EXPECT_FALSE(level.Stamina().isLevellingUp);
    EXPECT_EQ(snail.animateTimeCounter, 0.0f);
    EXPECT_FALSE(snail.LevelUpFlag);
    EXPECT_NEAR(snail.OriginalAnchor.x, 0.6f, 1e-6f);
    EXPECT_NEAR(snail.NewAnchor.x, 0.7f, 1e-6f);
    EXPECT_FALSE(level.Get<cUiLogic>("ball1")->ActivateFlag) << "no pop-in";
    EXPECT_FALSE(level.Get<cUiLogic>("ball2")->ActivateFlag);
}

TEST(StaminaDisplayParticles, CloseATenthOfTheDistanceAFrameUnlessSimulating)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    const Vector3D target = Global(level, "PlayerZuz") + Vector3D(-1.5f, 1.5f, 0.0f);
    Vector3D expected = Global(level, "staminaexpparticles");
    for (int frame = 0; frame < 3; ++frame)
    {
        level.Frame();
        expected = expected + (target - expected) * 0.1f;
        const Vector3D at = Global(level, "staminaexpparticles");
        EXPECT_NEAR(at.x, expected.x, 1e-5f) << frame;
        EXPECT_NEAR(at.y, expected.y, 1e-5f) << frame;
    }
    // The particle system takes "Simulate" as a start request and clears it after the scripts.
    const Vector3D still = Global(level, "staminaexpparticles");
    for (int frame = 0; frame < 5; ++frame)
        level.Frame([&] { level.Get<cParticleEmitter>("staminaexpparticles")->Simulate = true; });
    EXPECT_FLOAT_EQ(Global(level, "staminaexpparticles").x, still.x);
    EXPECT_FLOAT_EQ(Global(level, "staminaexpparticles").y, still.y);
}

TEST(StaminaDisplayScripts, MissingPiecesDoNothing)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    World& world = level.host.ecs.WorldAt(0);
    world.RemoveComponent(level.Named("staminamask"), COMPONENT_MASK);
    world.RemoveComponent(level.Named("staminasnail"), COMPONENT_UILOGIC);
    world.DestroyEntity(level.Named("Game Camera Entity"), false);
    level.Get<cSprite>("staminaglass")->visible = false;
    level.Frames(2);
    EXPECT_FALSE(level.Get<cSprite>("staminaglass")->visible) << "no camera: the glass script does nothing";
    EXPECT_FALSE(level.Get<cSprite>("staminasnail") == nullptr);
    world.DestroyEntity(level.Named("PlayerZuz"), false);
    const Vector3D group = Global(level, "StaminaGroup");
    level.Frames(2);
    EXPECT_FLOAT_EQ(Global(level, "StaminaGroup").x, group.x) << "no player: no follow";
}
