// The stamina bar: the controller's saved class-wide sound names and its reflection, and the
// system over frames of 1/60 s on the fixture level, the test setting what the player, totem
// and room scripts would set.

#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Scripting/MenuScripts.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/StaminaHudLevel.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using MathLib::Vector4D;
    using TestSupport::StaminaHudLevel;

    // The class-wide names, put back after a test changes them.
    struct SoundNamesGuard
    {
        SoundNamesGuard() = default;
        // The default initialisers of saved run before this body, so the old names are already
        // copied when the new ones are written.
        SoundNamesGuard(const char* one, const char* two, const char* three)
        {
            cStaminaBarUiController::fillAudioOneThird = one;
            cStaminaBarUiController::fillAudioTwoThird = two;
            cStaminaBarUiController::fillAudioThreeThird = three;
        }
        // Running in the destructor puts the names back even when an ASSERT leaves the test early.
        ~SoundNamesGuard()
        {
            cStaminaBarUiController::fillAudioOneThird = saved[0];
            cStaminaBarUiController::fillAudioTwoThird = saved[1];
            cStaminaBarUiController::fillAudioThreeThird = saved[2];
        }
        // The names are static members shared by every controller, so a test that changed them
        // would otherwise affect the tests after it.
        std::string saved[3] = {cStaminaBarUiController::fillAudioOneThird, cStaminaBarUiController::fillAudioTwoThird,
                                cStaminaBarUiController::fillAudioThreeThird};
    };

    Vector4D Colour(StaminaHudLevel& level, const std::string& name)
    {
        // An entity without a sprite gives -1 in each channel, which matches none of the colours
        // expected here, so the test fails with a message instead of reading through null.
        const cSprite* sprite = level.Get<cSprite>(name);
        return sprite ? sprite->SpriteColor : Vector4D(-1, -1, -1, -1);
    }
    // What the system fades from: the packed colour.
    Vector4D Drawn(StaminaHudLevel& level, const std::string& name)
    {
        // There is no null check here, unlike in Colour: the named entity must have a sprite.
        return GraphicsJson::UnpackColor(level.Get<cSprite>(name)->color);
    }

    ::testing::AssertionResult Near(const Vector4D& got, const Vector4D& want, float tolerance = 1e-5f)
    {
        const float g[4] = {got.x, got.y, got.z, got.w};
        const float w[4] = {want.x, want.y, want.z, want.w};
        // The comparison is written as "not within tolerance" so that NaN fails: any comparison
        // with NaN is false, and the negation turns that into a failure.
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(g[i] - w[i]) <= tolerance))
                return ::testing::AssertionFailure() << "(" << g[0] << ", " << g[1] << ", " << g[2] << ", " << g[3]
                                                     << ") is not (" << w[0] << ", " << w[1] << ", " << w[2] << ", "
                                                     << w[3] << ")";
        return ::testing::AssertionSuccess();
    }

    const Vector4D OPAQUE(1, 1, 1, 1);
    const Vector4D CLEAR(0, 0, 0, 0);
    const Vector4D HALF(0.5f, 0.5f, 0.5f, 0.5f);

    // The first frame flying: the segments are needed and show without fading.
    void StartFlying(StaminaHudLevel& level)
    {
        // The player flies for this one frame only. Walking is set again afterwards, so the frames
        // that follow count as time since flying.
        level.Frame([&] { level.Player().currentState = FLYING; });
        level.Player().currentState = WALKING;
    }
}

TEST(StaminaBarController, SavesOnlyTheClassWideSoundNamesAndReadsThemOverOthers)
{
    // Three different names show that each one is saved under its own key.
    const SoundNamesGuard guard("One.audio", "Two.audio", "Three.audio");
    cStaminaBarUiController c;
    // The handle, the count and the list are given values so that the exact text below proves they
    // are not written.
    c.playerHandle.handleID = 7;
    c.segmentCount = 3;
    c.ballList = {1, 2};
    std::string text;
    {
        auto lock = Serializer::LockShared();
        text = TestSupport::WriteComponentText(c);
    }
    EXPECT_EQ(text, "{\n    \"fillAudioOneThird\":\"One.audio\",\n    \"fillAudioTwoThird\":\"Two.audio\",\n"
                    "    \"fillAudioThreeThird\":\"Three.audio\"\n}");

    // The names are changed after saving, so the value each one ends with shows whether it was
    // read or left alone.
    cStaminaBarUiController::fillAudioOneThird = cStaminaBarUiController::fillAudioTwoThird = "Other.audio";
    cStaminaBarUiController::fillAudioThreeThird = "Kept.audio";
    TestSupport::HeadlessCore ecs;
    World& world = ecs.WorldAt(0);
    const Entity e = world.CreateEntity("Bar", false);
    world.AddComponent(e, COMPONENT_STAMINABARUICONTROLLER);
    // Output is captured because the name of the wrong type is expected to print a message, which
    // is checked below.
    testing::internal::CaptureStdout();
    {
        auto lock = Serializer::LockShared();
        // The text holds one good name, one number in place of a name, a handle that must be
        // ignored, and no third name at all.
        TestSupport::LoadJsonText(
            R"({"C": {"fillAudioOneThird": "One.audio", "fillAudioTwoThird": 5, "playerHandle": 3}})");
        world.GetComponentManager().GetStoragePointer(COMPONENT_STAMINABARUICONTROLLER)->Deserialize(e, "/C");
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    const cStaminaBarUiController& read = *world.GetComponentManager().GetComponent<cStaminaBarUiController>(e);
    EXPECT_EQ(cStaminaBarUiController::fillAudioOneThird, "One.audio") << "read over the other name";
    EXPECT_EQ(cStaminaBarUiController::fillAudioTwoThird, "Other.audio") << "a number is no name";
    EXPECT_EQ(cStaminaBarUiController::fillAudioThreeThird, "Kept.audio") << "absent: unchanged";
    EXPECT_NE(printed.find("fillAudioTwoThird"), std::string::npos) << printed;
    EXPECT_EQ(read.playerHandle.handleID, 0u) << "no handle is read";
    EXPECT_TRUE(read.ballList.empty());
}

TEST(StaminaBarController, ReflectsTheBarHandleAndTheSoundNames)
{
    // Built without arguments, the guard changes nothing now but still restores the name set
    // through reflection below.
    const SoundNamesGuard guard;
    const rttr::type type = rttr::type::get_by_name("Stamina Bar UI Controller");
    ASSERT_TRUE(type.is_valid());
    for (const char* name : {"staminaBar", "fillAudioOneThird", "fillAudioTwoThird", "fillAudioThreeThird"})
        EXPECT_TRUE(type.get_property(name).is_valid()) << name;
    // The property belongs to the class and not to an object, so an empty instance is enough to
    // set it.
    ASSERT_TRUE(type.get_property("fillAudioTwoThird").set_value(rttr::instance(), std::string("Set.audio")));
    EXPECT_EQ(cStaminaBarUiController::fillAudioTwoThird, "Set.audio");
    // The guard's copy serves as the value from before, showing that setting one name leaves its
    // neighbour alone.
    EXPECT_EQ(cStaminaBarUiController::fillAudioOneThird, guard.saved[0]);
}

TEST(StaminaBarSystem, StartsAtItsInitialFieldsAsTheLastSystem)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    SystemManager& systems = level.host.ecs.WorldAt(0).GetSystemManager();
    std::size_t count = 0, renderCount = 0;
    systems.GetSystemCounts(count, renderCount);
    // Being last matters because this system's colours must be written after those of the others;
    // a later test relies on it.
    EXPECT_NE(dynamic_cast<StaminaBarUiSystem*>(systems.GetSystemAt(count - 1)), nullptr);
    const StaminaBarUiSystem& s = level.System();
    EXPECT_TRUE(s._resetPending);
    EXPECT_EQ(s._segmentCount, 0);
    // Both timers start at the 2 s limit, so the wait before fading counts as already over and the
    // bar does not appear just because a level begins.
    EXPECT_EQ(s._expTimer, 2.0f);
    EXPECT_EQ(s._barTimer, 2.0f);
    EXPECT_EQ(s._expFadeTimer, 0.0f);
    EXPECT_EQ(s._barFadeTimer, 0.0f);

    // The controller script filled the handles and lists at the start of the level.
    const cStaminaBarUiController& c = *level.Get<cStaminaBarUiController>("StaminaBarUiController");
    EXPECT_EQ(c.playerHandle.handleID, level.Named("PlayerZuz"));
    EXPECT_EQ(c.snailHandle.handleID, level.Named("staminasnail"));
    EXPECT_EQ(c.fillerHandles[2].handleID, level.Named("staminafill_Prefab"));
    ASSERT_EQ(c.ballList.size(), 10u);
    ASSERT_EQ(c.ballBaseList.size(), 10u);
    // The lists count from 0 and the entity names from 1, so index 9 holds ball10.
    EXPECT_EQ(c.ballList[9], level.Named("ball10"));
    EXPECT_EQ(c.ballBaseList[0], level.Named("ballbase1"));
    // Nothing fills this handle at the start, so it keeps 0, the value of an unset handle.
    EXPECT_EQ(c.staminaBar.handleID, 0u);
}

// Level 3 at 150 of 300: P = 0.5 and Q = 1/3.
TEST(StaminaBarSystem, FillsTheSegmentsInProportionThenFadesAfterTwoSeconds)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    StartFlying(level);
    EXPECT_FALSE(level.System()._resetPending);
    // Either result is accepted: the reset may still be waiting for the snail's logic, or its
    // animation may already have begun.
    EXPECT_TRUE(level.Get<cUiLogic>("staminasnail")->ResetFlag || level.Get<cUiLogic>("staminasnail")->animateTimeCounter > 0)
        << "the snail was sent back once";
    EXPECT_TRUE(Near(Colour(level, "ball1"), OPAQUE));
    EXPECT_TRUE(Near(Colour(level, "ballbase1"), OPAQUE));
    // Three segments share 300, so each holds 100. The second is filled by (P - Q) / Q = (1/2 -
    // 1/3) / (1/3) = 0.5, and the third by (1/2 - 2/3) / (1/3) = -0.5.
    EXPECT_TRUE(Near(Colour(level, "ball2"), HALF)) << "half transparent grey";
    EXPECT_TRUE(Near(Colour(level, "ballbase2"), OPAQUE));
    EXPECT_TRUE(Near(Colour(level, "ball3"), CLEAR)) << "z = -0.5 clamps to transparent";
    EXPECT_TRUE(Near(Colour(level, "ballbase3"), OPAQUE)) << "over its base";
    for (const char* blank : {"ball4", "ballbase4", "ball10", "ballbase10"})
        EXPECT_TRUE(Near(Colour(level, blank), CLEAR)) << blank << " blanked once and not shown";
    EXPECT_EQ(level.Get<cStaminaBarUiController>("StaminaBarUiController")->segmentCount, 3);

    // Up to 2 s after flying nothing fades (119 more frames: 2 s in all).
    level.Frames(119);
    EXPECT_TRUE(Near(Colour(level, "ball1"), OPAQUE));
    EXPECT_EQ(level.System()._barFadeTimer, 0.0f);
    // 2.5 s: each frame moves every shown segment and base by the fade fraction towards clear.
    level.Frames(29);
    // The colours are taken just before the measured frame because each fade step starts from the
    // colour left by the last one, not from the full colour.
    const Vector4D before = Drawn(level, "ball1");
    const Vector4D beforeBase = Drawn(level, "ballbase3");
    level.Frame();
    EXPECT_NEAR(level.System()._barFadeTimer, 0.5f, 1e-4f);
    // The fade fraction is the time past 2 s. At 2.5 s it is 0.5, so this frame halves whatever
    // colour was left.
    EXPECT_TRUE(Near(Colour(level, "ball1"), MathLib::Vector4DLerp(before, CLEAR, 0.5f), 2e-3f));
    EXPECT_TRUE(Near(Colour(level, "ballbase3"), MathLib::Vector4DLerp(beforeBase, CLEAR, 0.5f), 2e-3f));
    // Sixty more frames end at 3.5 s, half a second after the fraction has reached 1 and the
    // colours have become clear.
    level.Frames(60);
    for (const char* name : {"ball1", "ballbase1", "ball2", "ballbase3"})
        EXPECT_TRUE(Near(Colour(level, name), CLEAR)) << name << " faded out";
}

TEST(StaminaBarSystem, BelowOneSegmentTheBarKeepsShowing)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    level.Stamina().currentStamina = 50.0f; // P = 1/6 < Q
    StartFlying(level);
    // These 181 frames last just over 3 s, enough for the bar to vanish in the test above.
    level.Frames(180);
    // The fade timer has started, so it is the low stamina that keeps the bar visible and not a
    // wait that is still running.
    EXPECT_GT(level.System()._barFadeTimer, 0.0f);
    // One sixth of the whole is half of a segment worth one third, hence the half colour.
    EXPECT_TRUE(Near(Colour(level, "ball1"), HALF, 1e-5f));
    EXPECT_TRUE(Near(Colour(level, "ballbase1"), OPAQUE));
    EXPECT_TRUE(Near(Colour(level, "ballbase3"), OPAQUE));
}

TEST(StaminaBarSystem, ExperienceChangesChooseTheFillSoundAndRestartTheFill)
{
    // Distinct names let the recorded sound show which third was chosen.
    const SoundNamesGuard guard("One.audio", "Two.audio", "Three.audio");
    struct Case
    {
        float prev, current, toNext;
        const char* sound; // null: none chosen
        bool restarted;
    };
    // The sound follows where the new value stands, not the direction of change: 100 to 0 plays
    // the first. Values of 34 and 67 out of 100 still give the first and second sounds, so the
    // limits lie a little above exact thirds. A value over the target restarts the fill without a
    // sound, while an unchanged value does neither. A negative value counts as the lowest third.
    const std::vector<Case> cases = {
        {30, 50, 100, "Two.audio", true},    {30, 100, 100, "Three.audio", true}, {100, 0, 100, "One.audio", true},
        {30, 34, 100, "One.audio", true},    {30, 67, 100, "Two.audio", true},    {30, 150, 100, nullptr, true},
        {30, 30, 100, nullptr, false},       {30, 50, 0, nullptr, true}, // no level target: an empty bar, no sound
        {30, -5, 100, "One.audio", true},
    };
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    level.Frames(200); // the experience fill has faded
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.prev) + " -> " + std::to_string(c.current) + " of " + std::to_string(c.toNext));
        // The list of played sounds is shared, so it is emptied before each case; otherwise the
        // sound of the previous case would still be in it.
        StaminaHudLevel::Sounds().clear();
        // The timer is put well past its limit so that a restart can be told apart: without one it
        // stays above 3, with one it falls to near 0.
        level.System()._expTimer = 3.0f;
        // The case with no target can print a diagnostic. It is captured only to keep the test
        // output quiet; the wording is checked in another test.
        testing::internal::CaptureStdout();
        // The values are set inside the frame, so the system meets the old and new experience as a
        // change in that same update.
        level.Frame([&] {
            cStamina& s = level.Stamina();
            s.prevExp = c.prev;
            s.currentExp = c.current;
            s._expToNextLevel = c.toNext;
        });
        testing::internal::GetCapturedStdout();
        if (c.sound)
            EXPECT_EQ(StaminaHudLevel::Sounds(), std::vector<std::string>{c.sound});
        else
            EXPECT_TRUE(StaminaHudLevel::Sounds().empty());
        // One frame is about 0.017 s, so a timer restarted in this frame is still far below 0.1.
        EXPECT_EQ(level.System()._expTimer < 0.1f, c.restarted);
        if (c.restarted)
        {
            EXPECT_TRUE(Near(Colour(level, "staminafiller1"), OPAQUE));
            EXPECT_TRUE(Near(Colour(level, "staminafill_Prefab"), Vector4D(0.9294f, 0.8039f, 0.3098f, 1.0f)));
        }
    }
}

TEST(StaminaBarSystem, ALevelUpPopsTheSegmentsInAndClearsTheRequest)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    // More than 3 s pass first, so the bar timer is beyond its limit and the restart checked below
    // is visible.
    level.Frames(200);
    const auto activated = [&](const std::string& name) { return level.Get<cUiLogic>(name)->ActivateFlag; };
    // The snail's own level-up counter is far from its end: the system sees the level-up.
    level.Frame([&] {
        // At level 2 only the first two segments and their bases may pop in; the third pair is
        // checked as the boundary.
        level.Stamina().staminaLevel = 2;
        level.Stamina().isLevellingUp = true;
    });
    EXPECT_FALSE(level.Stamina().isLevellingUp) << "cleared in the same frame";
    for (const char* name : {"ball1", "ballbase1", "ball2", "ballbase2"})
        EXPECT_TRUE(activated(name)) << name;
    for (const char* name : {"ball3", "ballbase3"})
        EXPECT_FALSE(activated(name)) << name;
    // The level-up sets the timer back and the same update adds one frame to it.
    EXPECT_NEAR(level.System()._barTimer, 1.0f / 60.0f, 1e-6f);

    // At level ten and above there is no pop-in, but the request is still cleared.
    level.Frames(30);
    level.Frame([&] {
        level.Stamina().staminaLevel = 10;
        level.Stamina().isLevellingUp = true;
    });
    EXPECT_FALSE(level.Stamina().isLevellingUp);
    EXPECT_FALSE(activated("ball10"));
    // By now 1 + 30 + 1 frames, about 0.53 s, have passed since the first level-up. A restart at
    // level ten would have left about 0.017 s instead.
    EXPECT_GT(level.System()._barTimer, 0.4f);
}

TEST(StaminaBarSystem, ASecondStartAppendsAndOnlyTheFirstEntriesAreUsed)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    const Entity controller = level.Named("StaminaBarUiController");
    cScriptable* scripts = level.host.Scripts(controller);
    ASSERT_NE(scripts, nullptr);
    // Exactly one live script means that index 0 below is certain to be the controller's own.
    ASSERT_EQ(scripts->liveScripts.size(), 1u);
    // A count of 5 is planted so that the reset by Start can be seen; it would otherwise be 0
    // already.
    level.System()._segmentCount = 5;
    // Start is called directly, a second time after the one at level start. It adds its ten
    // entries again without emptying the lists, so entries 10 to 19 repeat 0 to 9.
    scripts->liveScripts[0]->Start();
    EXPECT_EQ(level.System()._segmentCount, 0) << "the start sets the count back";
    const cStaminaBarUiController& c = *level.Get<cStaminaBarUiController>("StaminaBarUiController");
    ASSERT_EQ(c.ballList.size(), 20u);
    ASSERT_EQ(c.ballBaseList.size(), 20u);
    EXPECT_EQ(c.ballList[10], c.ballList[0]);
    EXPECT_EQ(c.ballBaseList[19], level.Named("ballbase10"));
    StartFlying(level);
    // With doubled lists the bar must look the same as after one start: half of the second
    // segment, and nothing in the fourth.
    EXPECT_TRUE(Near(Colour(level, "ball2"), HALF));
    EXPECT_TRUE(Near(Colour(level, "ball4"), CLEAR));
}

// Level 11 (the highest) shows as ten segments of a tenth each: nothing past the lists is read.
TEST(StaminaBarSystem, AboveLevelTenTheBarStandsAsAtTen)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    // The count is held at ten. Each segment is then a tenth, and 950 of 1000 fills nine of them,
    // leaving (0.95 - 0.9) / 0.1 = 0.5 for the tenth.
    level.Stamina().staminaLevel = 11;
    level.Stamina().maxStamina = 1000.0f;
    level.Stamina().currentStamina = 950.0f;
    StartFlying(level);
    EXPECT_EQ(level.System()._segmentCount, 10);
    EXPECT_EQ(level.Get<cStaminaBarUiController>("StaminaBarUiController")->segmentCount, 10);
    EXPECT_TRUE(Near(Colour(level, "ball9"), OPAQUE));
    EXPECT_TRUE(Near(Colour(level, "ball10"), HALF));
}

TEST(StaminaBarSystem, TheSystemsColoursWinOverAScriptsInTheSameFrame)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    // At level 3 the system colours ball2 but leaves ball5 alone once it has been blanked, so the
    // pair shows both outcomes.
    for (const char* name : {"ball2", "ball5"})
    {
        cUiLogic& logic = *level.Get<cUiLogic>(name);
        // Both ends of the tween are the same blue, so the script writes blue whatever its
        // progress.
        logic.OriginalColor = logic.NewColor = Vector4D(0, 0, 1, 1);
        // A one-second tween is still running in both frames below, so the script writes its
        // colour in each of them.
        logic.AnimateTime = 1.0f;
        logic.ActivateFlag = true;
    }
    level.Frame(); // the first update blanks every segment after the scripts
    StartFlying(level);
    EXPECT_TRUE(Near(Colour(level, "ball2"), HALF)) << "the system wrote after the script";
    EXPECT_TRUE(Near(Colour(level, "ball5"), Vector4D(0, 0, 1, 1))) << "a segment the system leaves keeps the script's";
}

TEST(StaminaBarSystem, BadStaminaGivesADiagnosticAndNoNaN)
{
    struct Case
    {
        const char* what;
        float current, max, exp, toNext;
        // A zero level is the lower edge: each segment's share is one divided by the number of
        // segments, so zero has no share.
        std::uint32_t level;
        const char* message; // part of the diagnostic, or null for none
    };
    // Each of the first three rows spoils a single value. The last row is healthy and shows that
    // good data prints nothing.
    const std::vector<Case> cases = {
        {"maxStamina 0", 150, 0, 10, 100, 3, "maxStamina"},
        {"_expToNextLevel 0", 150, 300, 10, 0, 3, "_expToNextLevel"},
        {"level 0", 150, 300, 10, 100, 0, "staminaLevel 0"},
        {"sound stamina", 150, 300, 10, 100, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets its own level, so a diagnostic already given in one case cannot silence
        // the next.
        StaminaHudLevel level;
        ASSERT_TRUE(level.result.ok);
        testing::internal::CaptureStdout();
        // Three frames with the same bad value would show a message repeated per frame.
        for (int frame = 0; frame < 3; ++frame)
            level.Frame([&] {
                cStamina& s = level.Stamina();
                s.currentStamina = c.current;
                s.maxStamina = c.max;
                // Only the first frame has an experience change, which takes the system through
                // the calculation that divides by the target.
                s.prevExp = frame == 0 ? 0.0f : c.exp;
                s.currentExp = c.exp;
                s._expToNextLevel = c.toNext;
                s.staminaLevel = c.level;
                // Flying in every frame keeps the segments needed, so their colours are calculated
                // from the bad values.
                level.Player().currentState = FLYING;
            });
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.message)
        {
            EXPECT_NE(printed.find("[StaminaBarUiSystem]"), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
            // The first and last match are at the same position only when the text occurs once.
            EXPECT_EQ(printed.find("[StaminaBarUiSystem]"), printed.rfind("[StaminaBarUiSystem]")) << "said once";
        }
        else
            EXPECT_EQ(printed.find("[StaminaBarUiSystem]"), std::string::npos) << printed;
        for (int k = 1; k <= 10; ++k)
            for (const std::string& name : {"ball" + std::to_string(k), "ballbase" + std::to_string(k)})
            {
                const Vector4D v = Colour(level, name);
                // isfinite rejects infinity as well as NaN, since a division by zero can give
                // either.
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w)) << name;
            }
        if (c.max == 0.0f)
        {
            EXPECT_TRUE(Near(Colour(level, "ball1"), CLEAR)) << "an empty bar over its bases";
        }
        if (c.level == 0)
        {
            // No segment is counted, so no colour depends on dividing by the level.
            EXPECT_EQ(level.System()._segmentCount, 0);
        }
    }
}

TEST(StaminaBarSystem, MissingDisplayPiecesSkipOnlyTheirOwnWrites)
{
    StaminaHudLevel level;
    ASSERT_TRUE(level.result.ok);
    World& world = level.host.ecs.WorldAt(0);
    const Entity controller = level.Named("StaminaBarUiController");
    // The missing pieces are spread over different owners: one segment lacks its sprite, one base
    // its logic, the controller its audio source, the player one component, and one filler is gone
    // entirely.
    world.RemoveComponent(level.Named("ball2"), COMPONENT_SPRITE);
    world.RemoveComponent(level.Named("ballbase1"), COMPONENT_UILOGIC);
    world.RemoveComponent(controller, COMPONENT_AUDIOSOURCE);
    world.RemoveComponent(level.Named("PlayerZuz"), COMPONENT_PLAYERATTRIBUTE);
    world.DestroyEntity(level.Named("staminafiller2"), false);
    // Level and experience are written in one frame, so a single update has to get past the
    // missing pieces.
    level.Frame([&] {
        level.Stamina().staminaLevel = 2;
        level.Stamina().isLevellingUp = true;
        level.Stamina().currentExp = 40.0f;
    });
    // ball1 still pops in although its base has no logic to activate, and below ballbase2 is still
    // drawn although ball2 has no sprite.
    EXPECT_TRUE(level.Get<cUiLogic>("ball1")->ActivateFlag);
    EXPECT_TRUE(Near(Colour(level, "ballbase2"), OPAQUE));
    EXPECT_TRUE(Near(Colour(level, "ball1"), OPAQUE));

    // Without its stamina, or without the controller's entity, the update stops.
    world.RemoveComponent(level.Named("PlayerZuz"), COMPONENT_STAMINA);
    level.Get<cUiLogic>("ball1")->ActivateFlag = false; // its tween would colour it too
    // Green is a colour the system does not write to a segment, so finding it unchanged after a
    // frame shows that the update stopped early.
    level.Get<cSprite>("ball1")->SetSpriteColor(Vector4D(0, 1, 0, 1));
    level.Frame();
    EXPECT_TRUE(Near(Colour(level, "ball1"), Vector4D(0, 1, 0, 1)));
    world.DestroyEntity(controller, false);
    level.Frame();
    EXPECT_TRUE(Near(Colour(level, "ball1"), Vector4D(0, 1, 0, 1)));
}

TEST(StaminaBarController, ASavedSceneSetsTheNamesForEveryControllerWhenLoaded)
{
    // The names in force while saving come from the guard, which also protects later tests from
    // what the loaded scene sets.
    const SoundNamesGuard guard("Saved.audio", "Saved2.audio", "Saved3.audio");
    TestSupport::HeadlessCore ecs;
    TestSupport::TempDir dir;
    World& world = ecs.WorldAt(0);
    for (const char* name : {"Bar A", "Bar B"})
        world.AddComponent(world.CreateEntity(name, false), COMPONENT_STAMINABARUICONTROLLER);
    const std::string path = (dir.Path() / "Bars.scene").string();
    ASSERT_TRUE(ecs.core.SaveScene(path));
    // The old entities are removed first, so the Bar B found later can only come from the file.
    ecs.core.DestroyAllEntities();
    // All three names are overwritten with one value, so the three different names seen at the end
    // must have been read back.
    cStaminaBarUiController::fillAudioOneThird = cStaminaBarUiController::fillAudioTwoThird =
        cStaminaBarUiController::fillAudioThreeThird = "SFX02.audio";
    ecs.core.LoadScene(path);
    EXPECT_NE(ecs.core.GetComponent<cStaminaBarUiController>(ecs.core.FindEntityByName("Bar B")), nullptr);
    EXPECT_EQ(cStaminaBarUiController::fillAudioOneThird, "Saved.audio");
    EXPECT_EQ(cStaminaBarUiController::fillAudioTwoThird, "Saved2.audio");
    EXPECT_EQ(cStaminaBarUiController::fillAudioThreeThird, "Saved3.audio");
}
