// A village character's walk, pauses, wandering turning points and talk.

#include "Scripting/CritterScripts.h"

#include "Support/GameplayScene.h"
#include "Support/OutputLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using TestSupport::GameplayScene;

namespace
{
    // Puts one villager with its sprite, graph, movement and script into a fresh scene, stepped at
    // 1/60 s. No movement script is attached, so nothing else here drives
    // cLinearMovementAttribute: a test writes its states by hand or reads what the animation
    // script made of them.
    struct VillagerStage
    {
        // graph: "Villager.animgraph" (no "IdleTime") or "Zev.animgraph" (with it).
        VillagerStage(std::uint32_t seed, float endX, const std::string& graph = "Villager.animgraph")
            : scene(1.0 / 60.0, seed)
        {
            // The default graph is supplied by the scene's own fixture; another name is loaded
            // from the Mechanim folder under TESTS_SOURCE_DIR and registered under that same name,
            // which SetAnimationGraph then uses.
            if (graph == "Villager.animgraph")
                scene.anim.AddFixtureGraph();
            else
                scene.anim.graphs.Load(graph.c_str(),
                                       (std::filesystem::path(TESTS_SOURCE_DIR) / "Scripting/Fixtures/Mechanim" / graph)
                                           .string()
                                           .c_str());
            villager = scene.ColliderEntity("Zev");
            auto& w = scene.world();
            w.AddComponent<cSprite>(villager, std::make_unique<cSprite>());
            auto machine = std::make_unique<cMechanim>();
            machine->SetAnimationGraph(graph);
            w.AddComponent<cMechanim>(villager, std::move(machine));
            auto walk = std::make_unique<cLinearMovementAttribute>();
            walk->_endPosition = MathLib::Vector3D(endX, 0.0f, 1.0f);
            walk->currentDirection = MathLib::Vector3D(1.0f, 0.0f, 0.0f);
            // State and direction are set as if the walk were already under way, because no
            // movement script is there to start it.
            walk->currentState = TRAVELLING_TO_END;
            w.AddComponent<cLinearMovementAttribute>(villager, std::move(walk));
            // The script comes last, when the sprite, the graph and the movement are already on
            // the entity.
            scene.AddScripts(villager, {"NPCVillageAnimScript"});
        }
        cLinearMovementAttribute& walk() { return *scene.Get<cLinearMovementAttribute>(villager); }
        bool Mirrored() { return scene.Get<cSprite>(villager)->mirrored; }
        // Update passes until the movement is no longer held; the passes it was held.
        int PauseLength(int limit)
        {
            int held = 0;
            // A result equal to limit means that the pause was cut off by the count, not that its
            // end was seen. A villager that is not paused gives 0 without a pass.
            while (walk().currentState == PAUSE_TRAVEL && held < limit)
            {
                scene.UpdatePass();
                ++held;
            }
            return held;
        }

        GameplayScene scene;
        Entity villager = 0;
    };
}

TEST(NPCVillageAnimScript, TurningPointsWanderWithinTheirRange)
{
    // The reach is the largest allowed shift of an end from where it began. With endX 10 and reach
    // 3 the start must stay within -3 to 3 and the end within 7 to 13.
    struct Case
    {
        float endX;
        float reach;
    };
    for (const Case c : {Case{10.0f, 3.0f}, Case{4.0f, 2.0f}})
    {
        // The extremes start inverted, so the first sample replaces both of them.
        float startMin = 1e9f, startMax = -1e9f, endMin = 1e9f, endMax = -1e9f;
        for (std::uint32_t seed = 1; seed <= 12; ++seed)
        {
            VillagerStage s(seed, c.endX);
            // The movement arrives at one end, then the other, as its script would.
            for (int frame = 0; frame < 200; ++frame)
            {
                // Alternating the states gives 100 arrivals at each end per seed. Shifts that
                // piled up from one arrival to the next, rather than being taken from the first
                // position, would soon leave the range.
                s.walk().currentState = frame % 2 == 0 ? END_POS : ORIGINAL_POS;
                // The sign changes every second frame, so both arrival states are met with both
                // directions: frames 0 and 1 go right, frames 2 and 3 go left.
                s.walk().currentDirection.x = frame % 4 < 2 ? 1.0f : -1.0f;
                s.scene.UpdatePass();
                startMin = std::min(startMin, s.walk()._originalPosition.x);
                startMax = std::max(startMax, s.walk()._originalPosition.x);
                endMin = std::min(endMin, s.walk()._endPosition.x);
                endMax = std::max(endMax, s.walk()._endPosition.x);
            }
        }
        EXPECT_GE(startMin, -c.reach) << c.endX;
        EXPECT_LE(startMax, c.reach) << c.endX;
        EXPECT_GE(endMin, c.endX - c.reach) << c.endX;
        EXPECT_LE(endMax, c.endX + c.reach) << c.endX;
        // The allowed width is twice the reach, so the samples must cover more than half of it.
        // Points that stay fixed would pass the range checks above but fail here.
        EXPECT_GT(startMax - startMin, c.reach) << "the points do wander";
        EXPECT_GT(endMax - endMin, c.reach);
    }
}

TEST(NPCVillageAnimScript, PausesLastOneToTwoSecondsWithoutIdleTime)
{
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        VillagerStage s(seed, 10.0f);
        // The walk timer starts at 0: a pause at once, holding the movement from the next update.
        s.scene.UpdatePass();
        s.scene.UpdatePass();
        EXPECT_TRUE(s.Mirrored()) << "walking right";
        // This has to stop the test, since PauseLength would return 0 for a villager that is not
        // held.
        ASSERT_EQ(s.walk().currentState, PAUSE_TRAVEL);
        const int held = s.PauseLength(400);
        // At 60 passes a second, one to two seconds is 60 to 120 passes; the bounds leave one pass
        // of slack on either side.
        EXPECT_GE(held, 59) << seed;
        EXPECT_LE(held, 121) << seed;
        EXPECT_EQ(s.walk().currentState, TRAVELLING_TO_END) << "the movement goes on where it was";
    }
}

TEST(NPCVillageAnimScript, WithIdleTimeAVariationLastsUntilTheGraphWalks)
{
    VillagerStage s(3, 10.0f, "Zev.animgraph");
    cMechanim& graph = *s.scene.Get<cMechanim>(s.villager);
    // Timed pauses are 0 s long; the idle variation comes within 9 s and then holds.
    int longest = 0;
    // The 700 passes of this loop are more than 11 s, enough for the 9 s wait. Passes spent inside
    // PauseLength come on top, and a pause of 200 passes ends the search.
    for (int frame = 0; frame < 700 && longest < 200; ++frame)
    {
        s.scene.UpdatePass();
        if (s.walk().currentState == PAUSE_TRAVEL)
            longest = std::max(longest, s.PauseLength(200));
    }
    ASSERT_EQ(longest, 200) << "a variation pause outlasts every timed one";
    // Starting from 1 makes a value that was not written fail both this check and the later one
    // for 0.
    float idleTime = 1.0f;
    EXPECT_TRUE(graph.TryGetParameter("IdleTime", idleTime));
    EXPECT_LT(idleTime, 0.0f) << "the graph is told the time of the variation";
    // Naming the walk state by hand stands for the graph's own change back to walking; one pass
    // must then release the movement and reset IdleTime.
    graph.SetMechanimStateName("Zev_Walk");
    s.scene.UpdatePass();
    EXPECT_EQ(s.walk().currentState, TRAVELLING_TO_END);
    EXPECT_TRUE(graph.TryGetParameter("IdleTime", idleTime));
    EXPECT_EQ(idleTime, 0.0f);
}

TEST(NPCVillageAnimScript, ATalkHoldsTheWalkAndASecondStartIsIgnored)
{
    VillagerStage s(1, 10.0f);
    s.scene.UpdatePass();
    s.scene.UpdatePass();
    // Sits out the opening pause, so that the talk begins from a walk with a known facing.
    s.PauseLength(400);
    s.scene.UpdatePass();
    ASSERT_EQ(s.walk().currentState, TRAVELLING_TO_END);
    ASSERT_TRUE(s.Mirrored());

    // Exactly one of the two side flags is set. The tests look at the facing right after Publish,
    // with no pass between, so the handler has to act during the call.
    auto start = [&](bool playerOnRight) {
        auto* event = new Events_Gameplay::OnInitateDialogue();
        event->speakerEntityID = s.villager;
        event->isPlayerOnLeft = !playerOnRight;
        event->isPlayerOnRight = playerOnRight;
        s.scene.core().Publish(event);
    };
    start(false);
    EXPECT_FALSE(s.Mirrored()) << "faces the player on its left";
    // 300 passes are 5 s, longer than the 2 s a timed pause may last, so only the talk can still
    // be holding the walk.
    for (int i = 0; i < 300; ++i)
        s.scene.UpdatePass();
    EXPECT_EQ(s.walk().currentState, PAUSE_TRAVEL) << "held however long the talk lasts";
    // The player is now on the right, which would turn the sprite to mirrored if this start were
    // taken.
    start(true);
    EXPECT_FALSE(s.Mirrored()) << "a second start is ignored";

    auto* other = new Events_Gameplay::OnEndDialogue();
    other->speakerEntityID = s.villager + 100;
    s.scene.core().Publish(other);
    EXPECT_EQ(s.walk().currentState, PAUSE_TRAVEL) << "someone else's talk ended";
    auto* end = new Events_Gameplay::OnEndDialogue();
    end->speakerEntityID = s.villager;
    s.scene.core().Publish(end);
    // The facing and the travel state from before the talk are back at once, before another pass
    // runs.
    EXPECT_TRUE(s.Mirrored());
    EXPECT_EQ(s.walk().currentState, TRAVELLING_TO_END);
    s.scene.UpdatePass();
    EXPECT_EQ(s.walk().currentState, TRAVELLING_TO_END) << "walking again";

    // An end with no talk begun changes nothing.
    auto* stray = new Events_Gameplay::OnEndDialogue();
    stray->speakerEntityID = s.villager;
    s.scene.core().Publish(stray);
    EXPECT_EQ(s.walk().currentState, TRAVELLING_TO_END);
}

TEST(NPCVillageAnimScript, WithoutItsComponentsOneLineAndNoSubscription)
{
    GameplayScene scene;
    // This entity is given no sprite, graph or movement by the test, unlike the villager of
    // VillagerStage.
    const Entity villager = scene.ColliderEntity("May");
    // The capture spans the adding of the script, three frames and the dialogue event, so a line
    // repeated per frame or printed on the event would raise the count.
    testing::internal::CaptureStdout();
    scene.AddScripts(villager, {"NPCVillageAnimScript"});
    scene.Frames(3);
    auto* event = new Events_Gameplay::OnInitateDialogue();
    event->speakerEntityID = villager;
    scene.core().Publish(event);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountLines(out, "[NPCVillageAnimScript]"), 3) << out;
}
