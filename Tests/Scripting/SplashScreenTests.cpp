// The splash sequence over frames of 1/60 s, read from the logos' cUiLogic flags (no tween
// player runs here, so a flag once set stays set), and its hand-over to the loading screen.

#include "Scripting/MenuScripts.h"

#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Support/AssertionWatch.h"
#include "Support/FakeClock.h"
#include "Support/SceneTestAssets.h"
#include "Support/ScriptHost.h"
#include "WinFramework/FrameTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

using namespace TestSupport;

namespace
{
    constexpr std::int64_t TICKS_PER_SECOND = 60 * 1000000;
    constexpr float FRAME = 1.0f / 60.0f;

    enum Parts : unsigned
    {
        LOGIC = 1,
        SPRITE = 2,
        ANIMATION = 4,
        ALL = LOGIC | SPRITE | ANIMATION,
    };

    // Seconds from the start at which something was first seen; -1 while it was not.
    using Moments = std::map<std::string, float>;

    class Splash : public ::testing::Test
    {
    protected:
        Splash() { GameSceneManager::SetInstance(&scenes); }
        ~Splash() override
        {
            host.ecs.core.Shutdown();
            GameSceneManager::SetInstance(nullptr);
        }

        // A logo with "Delay Time" 0.5 and "Animate Time" 1 and the parts asked for.
        void MakeLogo(const std::string& name, unsigned parts)
        {
            Core& core = host.ecs.core;
            const Entity entity = core.CreateEntity(name, false);
            if (parts & LOGIC)
            {
                auto logic = std::make_unique<cUiLogic>();
                logic->DelayTime = 0.5f;
                logic->AnimateTime = 1.0f;
                core.AddComponent<cUiLogic>(entity, std::move(logic));
            }
            if (parts & SPRITE)
                core.AddComponent<cSprite>(entity, std::make_unique<cSprite>());
            if (parts & ANIMATION)
                core.AddComponent<cAnimation>(entity, std::make_unique<cAnimation>());
        }
        void MakeAllLogos()
        {
            MakeLogo("Corvane", LOGIC);
            MakeLogo("CorvaneCopyright", LOGIC);
            MakeLogo("Vell Kora", ALL);
            MakeLogo("FMOD", LOGIC);
        }
        template <typename T>
        T* Get(const std::string& name)
        {
            const Entity entity = host.ecs.core.FindEntityByName(name);
            return entity != 0 ? host.ecs.core.GetComponent<T>(entity) : nullptr;
        }

        // One frame of 1/60 s: the timer's frame, then the world's update (the splash script).
        void Frame()
        {
            FrameTimer::StartFrame();
            clock.Advance(TICKS_PER_SECOND / 60);
            FrameTimer::EndFrame();
            host.ecs.core.Update();
            ++frames;
        }
        float Now() const { return static_cast<float>(frames) * FRAME; }
        void Note(Moments& seen, const std::string& what, bool happened)
        {
            if (happened && seen.count(what) == 0)
                seen[what] = Now();
        }
        // Frames until the hand-over (at most maxSeconds), noting each logo's flags as they come.
        Moments RunUntilHandOver(float maxSeconds)
        {
            Moments seen;
            while (Now() < maxSeconds && seen.count("hand-over") == 0)
            {
                Frame();
                for (const char* logo : {"Corvane", "CorvaneCopyright", "Vell Kora", "FMOD"})
                    if (const cUiLogic* logic = Get<cUiLogic>(logo))
                    {
                        Note(seen, std::string(logo) + " shown", logic->ActivateFlag);
                        Note(seen, std::string(logo) + " hidden", logic->ResetFlag);
                    }
                if (const cAnimation* animation = Get<cAnimation>("Vell Kora"))
                    Note(seen, "animation", animation->playAnimationFlag);
                Note(seen, "hand-over", scenes.IsChangeRequested());
            }
            return seen;
        }
        void MakeSplash() { host.MakeScripted({"SplashScreenScript"}, "Splash Screen Manager"); }

        FakeClock clock{TICKS_PER_SECOND};
        ScriptHost host;
        SceneTestAssets assets;
        GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
        int frames = 0;
    };

    // Within three frames after the moment: each stage's timer first exceeds its threshold in
    // the frame that reaches it or the next (float steps of 1/60 s), and the three stage
    // timers add up.
    void ExpectAt(const Moments& seen, const std::string& what, float seconds)
    {
        const auto found = seen.find(what);
        ASSERT_NE(found, seen.end()) << what << " never happened";
        EXPECT_GE(found->second, seconds - 0.5f * FRAME) << what;
        EXPECT_LE(found->second, seconds + 3.5f * FRAME) << what;
    }
}

TEST_F(Splash, TheLogosComeAndGoInTurnAndTheLoadingScreenFollows)
{
    MakeAllLogos();
    MakeSplash();
    Get<cAnimation>("Vell Kora")->currentAnimationDuration = 0.3f;

    Frame();
    // The first frame shows the first logo and holds the second one's sheet at its start.
    EXPECT_TRUE(Get<cUiLogic>("Corvane")->ActivateFlag);
    EXPECT_TRUE(Get<cUiLogic>("CorvaneCopyright")->ActivateFlag);
    EXPECT_FALSE(Get<cUiLogic>("Vell Kora")->ActivateFlag);
    EXPECT_EQ(Get<cSprite>("Vell Kora")->MinUV.x, 0.0f);
    EXPECT_EQ(Get<cSprite>("Vell Kora")->MinUV.y, 0.11f);
    EXPECT_FALSE(Get<cAnimation>("Vell Kora")->playAnimationFlag);
    EXPECT_EQ(Get<cAnimation>("Vell Kora")->currentAnimationDuration, 0.0f);

    const Moments seen = RunUntilHandOver(12.0f);
    ExpectAt(seen, "Corvane hidden", 2.5f);
    ExpectAt(seen, "CorvaneCopyright hidden", 2.5f);
    EXPECT_EQ(seen.at("Vell Kora shown"), seen.at("Corvane hidden")) << "the next logo comes in the same frame";
    ExpectAt(seen, "animation", 4.0f);
    ExpectAt(seen, "Vell Kora hidden", 5.0f);
    EXPECT_EQ(seen.at("FMOD shown"), seen.at("Vell Kora hidden"));
    ExpectAt(seen, "FMOD hidden", 7.5f);
    ExpectAt(seen, "hand-over", 9.5f);

    // The hand-over: the loading screen registered, a change to it and the asset loader asked for.
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_ASSET_LOADER);
    const std::vector<std::string> registered = scenes.GetSceneList();
    EXPECT_NE(std::find(registered.begin(), registered.end(), assets.ScenePath("LoadingScreenScene.scene")), registered.end());

    // Asked again in every frame until the change is made.
    scenes.SetLoadMode(LOAD_MODE_NONE);
    Frame();
    EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_ASSET_LOADER);
    scenes.SwitchToPendingScene();
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), COMMON_LOADING_SCREEN);
}

// A logo that is missing, or lacks a component it needs, counts as one of zero times that is not
// drawn: the splash still reaches the loading screen, earlier by the missing logo's times.
TEST_F(Splash, ALogoThatIsMissingOrIncompleteIsSkippedAndTheHandOverStillComes)
{
    struct Case
    {
        const char* name;
        unsigned corvane, vellKora, fmod;
        float handOver; // seconds
        float vellKoraShown; // -1: never
    };
    const Case cases[] = {
        {"no first logo", 0, ALL, LOGIC, 7.0f, 1.0f},
        {"no second logo", LOGIC, 0, LOGIC, 6.5f, -1.0f},
        {"second logo without animation", LOGIC, LOGIC | SPRITE, LOGIC, 6.5f, -1.0f},
        {"second logo without sprite", LOGIC, LOGIC | ANIMATION, LOGIC, 6.5f, -1.0f},
        {"third logo without its tween", LOGIC, ALL, SPRITE, 8.5f, 2.5f},
        {"no logo at all", 0, 0, 0, 3.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenes.ResetScenes(); // drops the last case's change request
        host.ecs.core.DestroyAllEntities();
        scenes.SetLoadMode(LOAD_MODE_NONE);
        frames = 0;
        AssertionWatch assertions;
        if (c.corvane)
            MakeLogo("Corvane", c.corvane);
        if (c.vellKora)
            MakeLogo("Vell Kora", c.vellKora);
        if (c.fmod)
            MakeLogo("FMOD", c.fmod);
        MakeSplash();
        const Moments seen = RunUntilHandOver(12.0f);
        ExpectAt(seen, "hand-over", c.handOver);
        EXPECT_EQ(scenes.GetLoadMode(), LOAD_MODE_ASSET_LOADER);
        if (c.vellKoraShown < 0.0f)
        {
            EXPECT_EQ(seen.count("Vell Kora shown"), 0u);
        }
        else
        {
            ExpectAt(seen, "Vell Kora shown", c.vellKoraShown);
        }
        EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
    }
}
