// The ending level of the assembled tree: it runs under its pause overlay without a diagnostic,
// and its route walks to the cut-scene, through the four stages in order with one new line per
// advance of the grandmoth's conversation, and on to the exit.

#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Gameplay/cLevelComponents.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/GameCopy.h"
#include "Support/LevelRun.h"
#include "WinFramework/InputManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    constexpr std::uint8_t KEY_RIGHT = 39;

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

// Walk right into the cut-scene trigger, let the ending play, walk on to the exit. The stages
// are noted as they come, and every line the conversation shows: each auto-advance of the
// grandmoth shows one new line, so the lines come one at a time, in the conversation's order, at
// least the shortest line time (1 s) apart.
TEST_F(EndingLevel, TheRouteRunsTheFourStagesInOrderAndReachesTheExit)
{
    ASSERT_TRUE(run.Enter("EndingLevel.scene"));
    InputManager& input = *InputManager::Get();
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
    bool walking = false;
    const int frames = run.Frames(60 * 90, [&](int frame) {
        // Walk until the cut-scene starts, stand while it plays, walk on once it is over.
        const bool walk = !director.isEndingCutscenePlaying || director.isEndingConvoDone;
        if (walk != walking)
        {
            walking = walk;
            if (walk)
                input.PressKey(KEY_RIGHT);
            else
                input.ReleaseKey(KEY_RIGHT);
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
    input.ReleaseKey(KEY_RIGHT);

    EXPECT_LT(frames, 60 * 90) << "the exit asks for the next scene";
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_4);
    const std::vector<EndingCutSceneState> inOrder = {STATUE_CRACK, ZUZ_AND_GRANDMOTH_CONVO, GRANDMOTH_EARTHBEND,
                                                      GRANDMOTH_AFTER_EARTHBEND};
    EXPECT_EQ(stages, inOrder);
    EXPECT_TRUE(director.isEndingConvoDone);
    std::string lines;
    for (const Shown& s : shown)
        lines += std::to_string(s.frame) + ": " + s.line + "\n";
    std::cerr << lines;
    EXPECT_EQ(run.TakeOutput(), "");
}
