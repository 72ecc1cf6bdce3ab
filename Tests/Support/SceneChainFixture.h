#pragma once
// The scene chain's stage: every Common Scene of the list as a small scene file in a fresh asset
// root, registered with a scene manager that starts on the "Default Scene", the game's scripts
// registered by name, and the frame driver. Each chain scene holds a "Transition" entity (a
// cTriggerSwitch and SceneTransitionTriggerScript) and a "Music" cAudioSource; the levels add a
// "Level Manager" (GameLevelManagerScript); the pause overlay has its own "Pause Music".

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cScriptable.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"
#include "Scripting/SceneChainScripts.h"
#include "Support/SceneManagerFixture.h"
#include "Support/ScriptHost.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
    class SceneChainFixture : public SceneManagerFixture
    {
    protected:
        struct SceneFile
        {
            const char* file;
            const char* world;
            bool chain; // has the transition trigger and the music
            bool level; // has the level manager
        };
        static constexpr SceneFile SCENES[] = {
            {"MainMenu.scene", "Main Menu", false, false},
            {"Cutscene1.scene", "Custscene 1", true, false},
            {"Village.scene", "Level 1 Village", true, true},
            {"Cutscene2.scene", "Custscene 2", true, false},
            {"CaveColumn2.scene", "Level 2 Cave Column", true, true},
            {"Cutscene3.scene", "Custscene 3", true, false},
            {"UndergroundL1.scene", "Level 3 UG", true, true},
            {"EndingLevel.scene", "Level 4 Ending", true, true},
            {"Cutscene4.scene", "Custscene 4", true, false},
            {"EndCredits.scene", "End Credits", true, false},
            {"PauseScreen.scene", "Pause Screen", false, false},
            {"LoadingScreen2.scene", "Loading Screen2", false, false},
            {"WinScreen.scene", "Win Screen", true, false},
            {"Unlisted.scene", "Unlisted", true, false},
        };

        // The two sound sources are told apart by their volume.
        static constexpr float LEVEL_MUSIC_VOLUME = 0.25f;
        static constexpr float PAUSE_MUSIC_VOLUME = 0.75f;
        static void AddMusic(Core& core, const char* name, float volume)
        {
            const Entity music = core.CreateEntity(name, false);
            auto source = std::make_unique<cAudioSource>();
            source->Volume = volume;
            core.AddComponent<cAudioSource>(music, std::move(source));
        }

        // Written before the script registry exists, so building them starts no script.
        struct WrittenScenes
        {
            WrittenScenes(HeadlessCore& ecs, SceneTestAssets& assets, GameSceneManager& scenes)
            {
                Core& core = ecs.core;
                for (const SceneFile& scene : SCENES)
                {
                    if (scene.chain)
                    {
                        const Entity transition = MakeScriptedEntity(core, {"SceneTransitionTriggerScript"}, "Transition");
                        core.AddComponent<cTriggerSwitch>(transition, std::make_unique<cTriggerSwitch>());
                        AddMusic(core, "Music", LEVEL_MUSIC_VOLUME);
                    }
                    if (scene.level)
                        MakeScriptedEntity(core, {"GameLevelManagerScript"}, "Level Manager");
                    if (std::string(scene.file) == "PauseScreen.scene")
                    {
                        AddMusic(core, "Pause Music", PAUSE_MUSIC_VOLUME);
                    }
                    if (std::string(scene.file) == "LoadingScreen2.scene")
                        core.CreateEntity("Loading Icon", false);
                    core.SetWorldName(scene.world, WORLD_NAME_NO_NUMBER);
                    EXPECT_TRUE(core.SaveScene(assets.File(std::string("Scene/") + scene.file).string())) << scene.file;
                    core.DestroyAllEntities();
                    scenes.RegisterSceneFile(assets.ScenePath(scene.file));
                }
            }
        };

        SceneChainFixture()
        {
            PendingCommonScene = COMMON_CUTSCENE_1;
            CommonSceneChangeDeferred = false;
        }
        ~SceneChainFixture() override
        {
            PendingCommonScene = COMMON_CUTSCENE_1;
            CommonSceneChangeDeferred = false;
            // The worlds and their scripts go while the registry is still provided.
            ecs.core.Shutdown();
        }

        // The entity of that name in a world.
        Entity Named(const std::string& name, std::uint64_t world = 0)
        {
            return ecs.core.FindEntityByNameInWorld(name, world);
        }
        template <typename T>
        T* Component(const std::string& name, std::uint64_t world = 0)
        {
            World* in = ecs.core.GetWorld(world);
            const Entity entity = Named(name, world);
            return in != nullptr && entity != 0 ? in->GetComponentManager().GetComponent<T>(entity) : nullptr;
        }
        // Sets the "Transition" switch of world 0 to the state pair.
        void SetSwitch(TriggerState current, TriggerState previous)
        {
            cTriggerSwitch* triggerSwitch = Component<cTriggerSwitch>("Transition");
            ASSERT_NE(triggerSwitch, nullptr);
            triggerSwitch->currentState = current;
            triggerSwitch->previousState = previous;
        }
        // One frame with the switch turned ON from OFF before the update; whether the frame loop
        // goes on afterwards.
        bool FrameWithRisingEdge()
        {
            return driver.RunFrame([&](int) { SetSwitch(ON, OFF); });
        }
        // The index the scene manager is at once the pending scene is made current.
        std::int32_t IndexAfterSwitch()
        {
            driver.EndScenePass();
            return scenes.GetCurrentSceneIndex();
        }

        WrittenScenes written{ecs, assets, scenes};
        ScriptRegistryScope scripts;
    };
}
