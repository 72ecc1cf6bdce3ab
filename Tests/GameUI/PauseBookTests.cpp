// The pause book over a level: "Village.scene" in world 0 with a clock that advances while the
// level updates, under the "Pause Screen" overlay in world 1 that the level manager loads. Keys
// reach the input table at the frame's message pump, as the window's messages do.

#include "GameSystems/GameGUI.h"

#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cTimeline.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/GameGUIPause.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneChainFixture.h"
#include "WinFramework/InputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    constexpr std::uint8_t ESC = 27, SPACE = 32, UP = 38, RIGHT = 39, DOWN = 40;

    class PauseBookOverLevel : public SceneChainFixture
    {
    protected:
        // Rewrites a chain scene's file with these entities (a JSON list body). The registry is
        // withdrawn meanwhile, so building the file starts none of its scripts.
        void Rewrite(const char* file, const char* worldName, const std::string& entities)
        {
            CPPScriptResourceManager::SetInstance(nullptr);
            World& world = ecs.WorldAt(0);
            ContentDescription::Options options;
            options.isScript = [](const std::string&) { return true; };
            const std::string text = std::string(R"({"Scene": ")") + file + R"(", "Game World": ")" + worldName +
                                     R"(", "Entities": [)" + entities + "]}";
            ASSERT_TRUE(ContentDescription::ReadText(world, text, file, options).ok) << text;
            ASSERT_TRUE(ContentDescription::WriteScene(world, assets.File(std::string("Scene/") + file)));
            ecs.core.DestroyAllEntities();
            CPPScriptResourceManager::SetInstance(&scripts.registry);
        }

        // A slot's cUiLogic; with tweened, a sprite shown from clear to opaque in 0.3 s by its
        // SpriteScript.
        static std::string Element(const std::string& name, bool tweened, const std::string& more = "")
        {
            if (!tweened)
                return R"({"Name": ")" + name + R"(", "cUiLogic": {})" + more + "}";
            return R"({"Name": ")" + name + R"(", "cRectTransform": {}, "cSprite": {"Sprite Color": [1, 1, 1, 0]},)"
                   R"( "cUiLogic": {"Animate Time": 0.3, "Original Color": [1, 1, 1, 0], "New Color": [1, 1, 1, 1]})" +
                   more + R"(, "Scripts": ["SpriteScript"]})";
        }

        // Every named slot as an entity with a cUiLogic, less the ones left out.
        static std::string PauseEntities(const std::vector<std::string>& leftOut, bool bookTimeline = true,
                                         bool tweened = false)
        {
            std::string text = R"({"Name": "PausedMenuUIController", "cPauseMenuUiController": {},)"
                               R"( "Scripts": ["PauseMenuUiControllerScript"]},)"
                               R"({"Name": "BookOpenAudio", "cAudioSource": {}})";
            for (const char* name : ::PauseBook::SlotNames())
            {
                const std::string n = name;
                if (n.empty() || std::find(leftOut.begin(), leftOut.end(), n) != leftOut.end())
                    continue;
                if (n == "ButtonsAudio")
                    text += R"(, {"Name": "ButtonsAudio", "cAudioSource": {}})";
                else
                    text += ", " + Element(n, tweened, n == "Book" && bookTimeline ? R"(, "cTimeline": {"Playing": false})" : "");
            }
            return text;
        }

        void Stage(const std::vector<std::string>& leftOut = {}, bool bookTimeline = true, bool controller = true,
                   bool tweened = false)
        {
            Rewrite("Village.scene", "Level 1 Village",
                    R"({"Name": "Transition", "cTriggerSwitch": {}, "Scripts": ["SceneTransitionTriggerScript"]},)"
                    R"({"Name": "Music", "cAudioSource": {"Volume": 0.25}},)"
                    R"({"Name": "Level Manager", "Scripts": ["GameLevelManagerScript"]},)"
                    R"({"Name": "Clock", "cTimeline": {"Looping": true, "Playing": true}},)"
                    R"({"Name": "Episode_LevelDirector_Prefab", "cAudioSource": {}})");
            Rewrite("PauseScreen.scene", "Pause Screen",
                    controller ? PauseEntities(leftOut, bookTimeline, tweened) : R"({"Name": "Book", "cUiLogic": {}})");
            GoTo("Village.scene");
            ASSERT_TRUE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
        }

        // One frame; the keys of the frame before go up and these go down at its message pump.
        bool Frame(std::vector<std::uint8_t> keys = {})
        {
            const bool goesOn = input.RunFrame([keys](int) {
                for (const std::uint8_t key : keys)
                    InputManager::Get()->UpdateKeyboard(key, KEY_STATE_PRESSED, 0, 0);
            });
            // The keys go up in a frame of their own, so the next press of the same key counts.
            if (!keys.empty() && goesOn)
                return input.RunFrame([keys](int) {
                    for (const std::uint8_t key : keys)
                        InputManager::Get()->UpdateKeyboard(key, KEY_STATE_RELEASED, 0, 0);
                });
            return goesOn;
        }

        GameGUI& Book()
        {
            return *ecs.core.GetWorld(1)->GetSystemManager().GetSystem<GameGUI>();
        }
        float Clock() { return Component<cTimeline>("Clock")->currentTime; }
        bool Frozen() { return ecs.WorldAt(0).IsUpdateDisabled(); }

        InputReplayDriver input{driver};
    };
}

// Esc opens and closes; the level stops while the book is open but stays drawn.
TEST_F(PauseBookOverLevel, EscOpensAndClosesTheBookOverAFrozenLevel)
{
    Stage();
    Frame();
    const float before = Clock();
    Frame();
    ASSERT_GT(Clock(), before) << "the level runs";

    Component<cTimeline>("Book", 1)->currentTime = 3.0f;
    Frame({ESC});
    EXPECT_TRUE(Book()._pauseMenuActive);
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(ecs.WorldAt(0).IsRenderEnabled());
    EXPECT_FALSE(ecs.WorldAt(0).IsPaused());
    const cTimeline* book = Component<cTimeline>("Book", 1);
    EXPECT_TRUE(book->isPlaying);
    EXPECT_FALSE(book->looping);
    EXPECT_LT(book->currentTime, 0.1f) << "the book animation restarts";
    EXPECT_TRUE(Component<cAudioSource>("BookOpenAudio", 1)->isPlaying);
    const float frozenAt = Clock();
    Frame();
    Frame();
    EXPECT_EQ(Clock(), frozenAt);

    // Move down twice, close, reopen: Resume again.
    Frame({DOWN});
    Frame({DOWN});
    EXPECT_EQ(Book()._pauseMenu.current, 2);
    Frame({ESC});
    EXPECT_FALSE(Book()._pauseMenuActive);
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(Component<cTimeline>("Book", 1)->isPlaying);
    Frame();
    EXPECT_GT(Clock(), frozenAt) << "the level moves on";
    Frame({ESC});
    Frame();
    EXPECT_EQ(Book()._pauseMenu.current, 0) << "every opening starts on Resume";

    // Down from Quit Game stays there and still clicks.
    for (int i = 0; i < 4; ++i)
        Frame({DOWN});
    Component<cAudioSource>("ButtonsAudio", 1)->isPlaying = false;
    Frame({DOWN});
    EXPECT_EQ(Book()._pauseMenu.current, 4);
    EXPECT_TRUE(Component<cAudioSource>("ButtonsAudio", 1)->isPlaying);
}

// Esc inside a page ends with the whole book closed; Back returns to it on Resume.
TEST_F(PauseBookOverLevel, PagesCloseWithTheBookOnEscAndBackReturnsToIt)
{
    Stage();
    Frame();
    struct Case
    {
        const char* name;
        int button;
    };
    for (const Case c : {Case{"options", 2}, Case{"restart confirmation", 1}, Case{"quit confirmation", 4}})
    {
        SCOPED_TRACE(c.name);
        Frame({ESC});
        for (int i = 0; i < c.button; ++i)
            Frame({DOWN});
        Frame({SPACE});
        EXPECT_FALSE(Book()._pauseMenuActive);
        EXPECT_TRUE(Book()._pauseOptionsActive || Book()._confirmationActive);
        EXPECT_TRUE(Frozen());
        Frame({ESC});
        EXPECT_FALSE(Book()._pauseMenuActive);
        EXPECT_FALSE(Book()._pauseOptionsActive);
        EXPECT_FALSE(Book()._confirmationActive);
        EXPECT_FALSE(Frozen()) << "play resumes";
    }

    // Back from the options page (row 3) and No in the Yes/No return to the open book.
    Frame({ESC});
    Frame({DOWN});
    Frame({DOWN});
    Frame({SPACE});
    ASSERT_TRUE(Book()._pauseOptionsActive);
    Frame({DOWN});
    Frame({DOWN});
    Frame({DOWN});
    cUiLogic* resume = Component<cUiLogic>("BookResumeText", 1);
    resume->ActivateFlag2 = false;
    Frame({SPACE});
    EXPECT_TRUE(Book()._pauseMenuActive);
    EXPECT_FALSE(Book()._pauseOptionsActive);
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(resume->ActivateFlag2) << "Back highlights Resume";
    EXPECT_EQ(Book()._pauseMenu.current, 0);

    // From Resume, one down is Restart Level; No returns to the book.
    Frame({DOWN});
    Frame({SPACE});
    ASSERT_TRUE(Book()._confirmationActive);
    EXPECT_EQ(Book()._confirmAction, 3);
    Frame({RIGHT});
    Frame({SPACE});
    EXPECT_TRUE(Book()._pauseMenuActive);
    EXPECT_FALSE(Book()._confirmationActive);
    EXPECT_TRUE(Frozen());
}

// Yes on each of the three actions.
TEST_F(PauseBookOverLevel, YesRestartsExitsOrQuits)
{
    // Restart Level goes on with the next Common Scene.
    Stage();
    Frame();
    Frame({ESC});
    Frame({DOWN});
    Frame({SPACE});
    EXPECT_FALSE(Frame({SPACE}));
    EXPECT_FALSE(Frozen());
    EXPECT_EQ(PendingCommonScene, COMMON_CUTSCENE_2);
    EXPECT_EQ(IndexAfterSwitch(), COMMON_CUTSCENE_2);
    driver.BeginScenePass();

    // Exit To Main Menu: the director is silenced at once, even on No.
    GoTo("Village.scene");
    Frame();
    Component<cAudioSource>("Episode_LevelDirector_Prefab")->isPlaying = true;
    Frame({ESC});
    for (int i = 0; i < 3; ++i)
        Frame({DOWN});
    Frame({SPACE});
    EXPECT_FALSE(Component<cAudioSource>("Episode_LevelDirector_Prefab")->isPlaying);
    EXPECT_EQ(Book()._confirmAction, 2);
    EXPECT_FALSE(Frame({SPACE}));
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(scenes.IsOverlaySceneActive(COMMON_PAUSE_SCREEN));
    EXPECT_EQ(GameGUI::Get(), ecs.WorldAt(0).GetSystemManager().GetSystem<GameGUI>().get());
    EXPECT_EQ(IndexAfterSwitch(), COMMON_MAIN_MENU);
    driver.BeginScenePass();

    // Quit Game.
    GoTo("Village.scene");
    Frame();
    Frame({ESC});
    for (int i = 0; i < 4; ++i)
        Frame({DOWN});
    Frame({SPACE});
    Frame({SPACE});
    EXPECT_TRUE(scenes.IsQuitRequested());
}

// Closed while its elements are still fading in, the book ends hidden, and the next opening
// shows it again, the dark overlay included.
TEST_F(PauseBookOverLevel, ACloseDuringTheShowTweenLeavesTheBookHidden)
{
    Stage({}, true, true, true);
    Frame();
    const auto alpha = [this](const char* name) { return Component<cSprite>(name, 1)->SpriteColor.w; };
    Frame({ESC});
    Frame();
    ASSERT_GT(alpha("BookBlackOverlayBG"), 0.0f);
    ASSERT_LT(alpha("BookBlackOverlayBG"), 1.0f) << "still fading in";
    Frame({ESC});
    ASSERT_FALSE(Book()._pauseMenuActive);
    input.RunFrames(60);
    for (const char* name : {"BookBlackOverlayBG", "Book", "BookResumeText", "PausedMenuCanvas"})
        EXPECT_EQ(alpha(name), 0.0f) << name;

    Frame({ESC});
    input.RunFrames(60);
    for (const char* name : {"BookBlackOverlayBG", "Book", "BookResumeText", "PausedMenuCanvas"})
        EXPECT_EQ(alpha(name), 1.0f) << name;
}

// A lost focus holds the book open without its sound; Esc waits for the focus.
TEST_F(PauseBookOverLevel, LostFocusHoldsTheBookOpen)
{
    Stage();
    Frame();
    scenes.TogglePause(true);
    Frame();
    EXPECT_TRUE(Book()._pauseMenuActive);
    EXPECT_TRUE(Frozen());
    EXPECT_FALSE(Component<cAudioSource>("BookOpenAudio", 1)->isPlaying);
    Frame({ESC});
    Frame({ESC});
    EXPECT_TRUE(Book()._pauseMenuActive);
    EXPECT_TRUE(Frozen());
    scenes.TogglePause(false);
    Frame();
    EXPECT_TRUE(Book()._pauseMenuActive);
    Frame({ESC});
    EXPECT_FALSE(Book()._pauseMenuActive);
    EXPECT_FALSE(Frozen());
}

// Without the controller nothing opens; missing names are reported and skipped.
TEST_F(PauseBookOverLevel, MissingPiecesAreSkipped)
{
    Stage({}, true, false);
    Frame();
    Frame({ESC});
    Frame({SPACE});
    EXPECT_FALSE(Book()._pauseMenuActive);
    EXPECT_FALSE(Frozen());
}

TEST_F(PauseBookOverLevel, MissingNamesAndABookWithoutTimelineAreSkipped)
{
    testing::internal::CaptureStdout();
    Stage({"BookResumeText", "ButtonsAudio"}, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[PauseMenuUiControllerScript]: no entity \"BookResumeText\""), std::string::npos) << out;
    EXPECT_NE(out.find("[PauseMenuUiControllerScript]: no entity \"ButtonsAudio\""), std::string::npos) << out;
    Frame();
    Frame({ESC});
    EXPECT_TRUE(Book()._pauseMenuActive) << "opens without its animation";
    EXPECT_TRUE(Frozen());
    Frame({DOWN});
    Frame({ESC});
    EXPECT_FALSE(Frozen());
}
