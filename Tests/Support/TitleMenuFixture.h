#pragma once
// A small title scene in world 0 for the menu system: an entity with a rect transform, a sprite
// and a cUiLogic for every name the title controller and the title pages use, "ButtonsAudio"
// and "BGM_Music" with sound sources, and "UiController" with its cUiController, filled by
// running UiControllerScript's Start. Input arrives as recordings played by the program's
// input player, one frame of frameSeconds at a time; no tween player runs, so a raised flag
// stays raised until the test clears it. The asset root holds the scene fixtures, so Start
// Game finds its scenes.

#include "Architecture/ECS/Core.h"
#include "EditorHub/AudioEvents.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Platform/Window.h"
#include "Scripting/MenuScripts.h"
#include "Support/SceneTestAssets.h"
#include "Support/HeadlessCore.h"
#include "Support/InputReplayDriver.h"
#include "Support/SceneFrameDriver.h"
#include "Support/SoundFixtures.h"
#include "WinFramework/InputManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TestSupport
{
    // The entities the title pages find by name.
    inline const std::vector<std::string>& TitlePageNames()
    {
        static const std::vector<std::string> names = {
            "OptionsForeground", "OptionsBackground", "OptionsTransition", "OptionsVignette", "HowToPlayLineDecor",
            "Credits_Text", "CreditsLineDecor", "QOBA_Text", "QOBA_Grp", "ZUNO_Text", "ZUNO_Grp", "KEST_Text",
            "KEST_Grp", "PYM_Text", "PYM_Grp", "President_Text", "President_Name", "Instructors_Text",
            "Instructors_Grp", "Executives_Text", "Executives_Left", "Executives_Right", "Executive_Right",
            "Thanks_Text", "ThanksGrp", "FMOD_Image", "MadeWithFMOD", "CorvaneCopyright", "UI_Next_1", "UI_Prev_1"};
        return names;
    }

    class TitleMenuFixture : public ::testing::Test
    {
    protected:
        struct Press
        {
            int frame;          // frame of the playback in which the press is seen
            std::uint8_t code;  // key code, or controller slot when pad is set
            bool pad = false;
        };

        // Seconds of every frame; a derived fixture may run longer frames.
        virtual double FrameSeconds() const { return 1.0 / 60.0; }

        void SetUp() override
        {
            audio.Init();
            AudioEngine::SetInstance(&audio);
            GameSceneManager::SetInstance(&scenes);
            // Where Start Game goes.
            scenes.RegisterSceneFile(assets.ScenePath("Cutscene1.scene"));
            scenes.RegisterSceneFile(assets.ScenePath("PauseScreen.scene"));
            testing::internal::CaptureStdout();
            input = std::make_unique<InputReplayDriver>(frames, FrameSeconds());
            frames.BeginScenePass();
            input->RunFrame();
            testing::internal::GetCapturedStdout();
            ecs.globalBus.Subscribe<Editor_UI::OnSetAudioPlay>(1, this, &TitleMenuFixture::OnPlay);
        }

        void TearDown() override
        {
            input.reset();
            GameSceneManager::SetInstance(nullptr);
            Platform::ShutdownPlatform();
            AudioEngine::SetInstance(nullptr);
            audio.Shutdown();
        }

        // Every title entity but those in without; the controller entity gets its component
        // unless bareController, and is left out when withoutController.
        void BuildTitle(const std::set<std::string>& without = {}, bool withoutController = false,
                        bool bareController = false)
        {
            std::vector<std::string> names(MenuSlots::TITLE_MAIN.begin(), MenuSlots::TITLE_MAIN.end());
            names.insert(names.end(), MenuSlots::TITLE_HOW_TO_PLAY.begin(), MenuSlots::TITLE_HOW_TO_PLAY.end());
            names.insert(names.end(), TitlePageNames().begin(), TitlePageNames().end());
            for (const std::string& name : names)
            {
                if (without.count(name) != 0)
                    continue;
                if (name == "ButtonsAudio")
                {
                    AddSound(name);
                    continue;
                }
                const Entity e = core().CreateEntity(name, false);
                auto logic = std::make_unique<cUiLogic>();
                if (name.find("SliderKnob") != std::string::npos)
                {
                    logic->OriginalPosition2 = MathLib::Vector3D(-1.0f, 0.5f, 0.0f);
                    logic->NewPosition2 = MathLib::Vector3D(1.0f, 0.5f, 0.0f);
                }
                core().AddComponent<cUiLogic>(e, std::move(logic));
                core().AddComponent<cRectTransform>(e, std::make_unique<cRectTransform>());
                core().AddComponent<cSprite>(e, std::make_unique<cSprite>());
            }
            if (without.count("BGM_Music") == 0)
                AddSound("BGM_Music");
            if (withoutController)
                return;
            controller = core().CreateEntity("UiController", false);
            if (!bareController)
                core().AddComponent<cUiController>(controller, std::make_unique<cUiController>());
            StartController();
        }

        void StartController()
        {
            UiControllerScript script;
            script.entityID = controller;
            script.Start();
        }

        // Plays the presses (each released in the next frame; a key is not pressed again in the
        // frame of its release) and then runs until frame `until` of the playback, when given.
        void Play(const std::vector<Press>& presses, int until = 0)
        {
            std::map<int, std::vector<std::string>> groups;
            for (const Press& p : presses)
            {
                const std::string kind = p.pad ? "3" : "1";
                groups[p.frame].push_back(kind + ", " + std::to_string(p.code) + ", 2, 1.0, " + Stamp(p.frame));
                groups[p.frame + 1].push_back(kind + ", " + std::to_string(p.code) + ", 1, 0.0, " + Stamp(p.frame + 1));
            }
            std::string sizes, loggings;
            for (const auto& [frame, entries] : groups)
            {
                sizes += (sizes.empty() ? "" : ", ") + std::to_string(entries.size());
                for (const std::string& entry : entries)
                    loggings += (loggings.empty() ? "" : ", ") + entry;
            }
            assets.dir.WriteFile("Assets/Recordings/Menu.recording", "{\"Number of Unique KeyLog\": " + std::to_string(groups.size()) +
                                                        ", \"Sources Per KeyLog\": [" + sizes +
                                                        "], \"All Loggings\": [" + loggings + "]}");
            const int last = groups.empty() ? 0 : groups.rbegin()->first;
            const int played = input->Play("Menu.recording", last + 2);
            if (!scenes.IsQuitRequested() && !scenes.IsChangeRequested())
            {
                EXPECT_EQ(played, last + 1) << "the playback ran to its last group";
            }
            if (until > played)
                input->RunFrames(until - played);
        }

        // The frame's stamp, a hair early so that rounding never moves it to the next frame.
        std::string Stamp(int frame) const
        {
            const double seconds = frame * input->FrameSeconds() - 1e-6;
            return std::to_string(seconds < 0.0 ? 0.0 : seconds);
        }

        cUiLogic& Logic(const std::string& name) { return *Get<cUiLogic>(name); }
        template <typename T>
        T* Get(const std::string& name)
        {
            const Entity e = core().FindEntityByName(name);
            return e != 0 ? core().GetComponent<T>(e) : nullptr;
        }
        // Lowers every request flag of the scene, so a step's flags can be read alone.
        void ClearFlags()
        {
            World& world = *core().GetWorld(0);
            for (const Entity e : world.GetLivingEntities())
                if (cUiLogic* logic = world.GetComponentManager().GetComponent<cUiLogic>(e))
                    logic->ActivateFlag = logic->ResetFlag = logic->ActivateFlag2 = logic->ResetFlag2 = false;
        }
        // The flags of an element as "A R A2 R2" letters: "a-A-" is ActivateFlag and ActivateFlag2.
        std::string Flags(const std::string& name)
        {
            const cUiLogic& l = Logic(name);
            return std::string(l.ActivateFlag ? "a" : "-") + (l.ResetFlag ? "r" : "-") + (l.ActivateFlag2 ? "A" : "-") +
                   (l.ResetFlag2 ? "R" : "-");
        }
        int Plays(const std::string& name) { return plays[Get<cAudioSource>(name)]; }
        float GroupVolume(std::int32_t group)
        {
            float volume = -1.0f;
            audio.GetImplementation()->GetChannelGroup(group)->getVolume(&volume);
            return volume;
        }
        GameGUI& menus() { return *GameGUI::Get(); }
        Core& core() { return ecs.core; }

        // From the title screen into the main menu, past its input delay.
        void EnterMainMenu()
        {
            Play({{0, MenuInput::KEY_SPACE}}, 30);
            ClearFlags();
        }

        OfflineSound offline;
        AudioEngine audio;
        HeadlessCore ecs;
        SceneTestAssets assets; // before the scene manager, which reads the scene list
        GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
        SceneFrameDriver frames{scenes, ecs.core};
        std::unique_ptr<InputReplayDriver> input;
        Entity controller = 0;
        std::map<const cAudioSource*, int> plays;

    private:
        void AddSound(const std::string& name)
        {
            const Entity e = core().CreateEntity(name, false);
            core().AddComponent<cAudioSource>(e, std::make_unique<cAudioSource>());
        }
        bool OnPlay(std::int32_t, Editor_UI::OnSetAudioPlay* event)
        {
            ++plays[event->component];
            return true;
        }
    };
}
