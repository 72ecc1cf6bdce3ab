// The ending level of the assembled tree: it runs under its pause overlay without a diagnostic,
// and its route walks to the cut-scene, through the four stages in order with one new line per
// advance of the grandmoth's conversation, and on to the exit.

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/GameCopy.h"
#include "Support/LevelRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    constexpr int ROUTE_END = 2400;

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

namespace
{
    // East onto the cut-scene trigger by the statue and stop there; the ending places the player
    // before the grandmoth and plays untouched (its conversation ends near frame 1,510); then
    // east to the exit.
    const RouteKey ENDING_ROUTE[] = {
        {30, RouteKeys::RIGHT, true},
        {150, RouteKeys::RIGHT, false},
        {1600, RouteKeys::RIGHT, true},
        {ROUTE_END, RouteKeys::RIGHT, false},
    };
}

// The route plays the ending untouched and then leaves by the exit. The stages are noted as they
// come, and every line the conversation shows: each auto-advance of the grandmoth shows one new
// line, so the lines come one at a time, in the conversation's order, at least the shortest line
// time (1 s) apart.
TEST_F(EndingLevel, TheCutSceneRunsItsFourStagesInOrderAndTheExitLeadsOn)
{
    ASSERT_TRUE(run.Enter("EndingLevel.scene"));
    cEpisodeLevelDirector& director = Director();
    const cDialogue& grandmoth = *run.Get<cDialogue>(run.Find("Grandmoth"));
    const cDialogue& zuz = *run.Get<cDialogue>(run.Find("ZuzDialogue_Grandmoth"));

    std::vector<EndingCutSceneState> stages;
    struct Shown
    {
        int frame;
        std::string line;
    };
    std::vector<Shown> shown;
    std::string grandmothLine, zuzLine;
    const cAnimation& statue = *run.Get<cAnimation>(run.Find("Statue"));
    const cCamera& camera = *run.Get<cCamera>(director.endingCutsceneCameraID);
    const cPlayerAttribute& player = *run.Get<cPlayerAttribute>(director.playerEntityID);
    bool held = false, lockedAtCrack = false;
    int crackFrame = -1, conversationFrame = -1;
    float stunAtCrack = 0.0f;
    const int frames = run.PlayRoute(std::vector<RouteKey>(std::begin(ENDING_ROUTE), std::end(ENDING_ROUTE)), ROUTE_END + 60,
                                     [&](int frame) {
        if (stages.empty() || stages.back() != director.endingCutsceneState)
        {
            stages.push_back(director.endingCutsceneState);
            if (director.endingCutsceneState == ZUZ_AND_GRANDMOTH_CONVO)
                conversationFrame = frame;
        }
        // The statue stands still until the camera reaches it; then it cracks once.
        if (!statue.playAnimationFlag)
            held = true;
        if (held && crackFrame < 0 && statue.playAnimationFlag)
        {
            crackFrame = frame;
            lockedAtCrack = camera.lockFollow;
            stunAtCrack = player.stunTimeCounter;
        }
        for (const auto& side : {std::make_pair(&grandmoth, &grandmothLine), std::make_pair(&zuz, &zuzLine)})
            if (side.first->lineText != *side.second)
            {
                *side.second = side.first->lineText;
                if (!side.second->empty())
                    shown.push_back({frame, *side.second});
            }
    });

    EXPECT_LT(frames, ROUTE_END) << "the exit asks for the next scene";
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_4);
    const std::vector<EndingCutSceneState> inOrder = {STATUE_CRACK, ZUZ_AND_GRANDMOTH_CONVO, GRANDMOTH_EARTHBEND,
                                                      GRANDMOTH_AFTER_EARTHBEND};
    EXPECT_EQ(stages, inOrder);
    ASSERT_GE(crackFrame, 0) << "the statue never cracked";
    EXPECT_TRUE(lockedAtCrack) << "the camera holds on the statue";
    EXPECT_GT(stunAtCrack, 9.0f) << "the player stands while it cracks";
    // Four frames of 0.15 s, then the two seconds' wait.
    EXPECT_GE(conversationFrame - crackFrame, 36 + 120);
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
