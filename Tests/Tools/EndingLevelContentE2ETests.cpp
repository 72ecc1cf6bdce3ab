// The ending level of the assembled tree: it runs under its pause overlay without a diagnostic,
// and its route walks to the cut-scene, through the four stages in order with one new line per
// advance of the grandmoth's conversation, and on to the exit.

#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cCollider.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cRigidBody.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/GameCopy.h"
#include "Support/LevelRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    class AssertAbort
    {
    public:
        AssertAbort() { setenv("BREVITANE_ASSERT_ABORT", "1", 1); }
        ~AssertAbort() { unsetenv("BREVITANE_ASSERT_ABORT"); }
    };

    // The built tree, copied, entered at the ending level.
    class EndingLevel : public ::testing::Test
    {
    protected:
        EndingLevel() : run(copy.Assets().parent_path()) {}

        cEpisodeLevelDirector& Director() { return *run.Get<cEpisodeLevelDirector>(run.Find("Episode_LevelDirector_Prefab")); }

        GameCopy copy;
        AssertAbort abort;
        LevelRun run;
    };
}

TEST_F(EndingLevel, RunsSixHundredFramesUnderItsPauseOverlayWithoutADiagnostic)
{
    ASSERT_TRUE(run.Enter("EndingLevel.scene"));
    EXPECT_EQ(run.Frames(600), 600);
    EXPECT_EQ(run.TakeOutput(), "");
    EXPECT_TRUE(run.scenes->IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    const Entity glow = run.Find("EndingGlow");
    ASSERT_NE(run.Get<cMechanim>(glow), nullptr);
    EXPECT_EQ(run.Get<cMechanim>(glow)->GetStateName(), "EndingGlow_Shine") << "the ending entity's state 3";
}

// The player steps onto the cut-scene trigger, the ending plays untouched, then the player steps
// into the exit. The stages are noted as they come, and every line the conversation shows: each
// auto-advance of the grandmoth shows one new line, so the lines come one at a time, in the
// conversation's order, at least the shortest line time (1 s) apart.
TEST_F(EndingLevel, TheCutSceneRunsItsFourStagesInOrderAndTheExitLeadsOn)
{
    ASSERT_TRUE(run.Enter("EndingLevel.scene"));
    cEpisodeLevelDirector& director = Director();
    const Entity player = run.Find("PlayerZuz");
    const cDialogue& grandmoth = *run.Get<cDialogue>(run.Find("Grandmoth"));
    const cDialogue& zuz = *run.Get<cDialogue>(run.Find("ZuzDialogue_Grandmoth"));
    // As a walk would leave the player: standing at the entity, body and collider with it.
    const auto stepOnto = [&](const char* name) {
        cTransform& at = *run.Get<cTransform>(player);
        at.SetGlobalPosition(run.Get<cTransform>(run.Find(name))->GetGlobalPosition(), true);
        cRigidBody& body = *run.Get<cRigidBody>(player);
        body.ClearForces();
        body.SetTransform(at);
        run.Get<cCollider>(player)->UpdateFromBody(body);
    };

    std::vector<EndingCutSceneState> stages;
    struct Shown
    {
        int frame;
        std::string line;
    };
    std::vector<Shown> shown;
    std::string grandmothLine, zuzLine;
    bool atExit = false;
    const int frames = run.Frames(60 * 90, [&](int frame) {
        if (frame == 30)
            stepOnto("EndingTrigger");
        if (director.isEndingConvoDone && !atExit)
        {
            atExit = true;
            stepOnto("LevelExit");
        }
        if (director.isEndingCutscenePlaying && (stages.empty() || stages.back() != director.endingCutsceneState))
            stages.push_back(director.endingCutsceneState);
        for (const auto& side : {std::make_pair(&grandmoth, &grandmothLine), std::make_pair(&zuz, &zuzLine)})
            if (side.first->lineText != *side.second)
            {
                *side.second = side.first->lineText;
                if (!side.second->empty())
                    shown.push_back({frame, *side.second});
            }
    });

    EXPECT_LT(frames, 60 * 90) << "the exit asks for the next scene";
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_4);
    const std::vector<EndingCutSceneState> inOrder = {STATUE_CRACK, ZUZ_AND_GRANDMOTH_CONVO, GRANDMOTH_EARTHBEND,
                                                      GRANDMOTH_AFTER_EARTHBEND};
    EXPECT_EQ(stages, inOrder);
    EXPECT_TRUE(director.isEndingConvoDone);
    // One line at a time, in the conversation's order (the player's part opens it), none skipped.
    const std::vector<std::string> conversation = {"Grandmother!", "Little light, you found me.",
                                                   "I lit every lamp on the way.", "Aw, how bright you have grown.",
                                                   "I will.", "Stand back and watch the stones."};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        lines.push_back(shown[i].line);
        if (i > 0)
        {
            EXPECT_GE(shown[i].frame - shown[i - 1].frame, 60) << shown[i].line;
        }
    }
    EXPECT_EQ(lines, conversation);
    EXPECT_EQ(run.TakeOutput(), "");
}
