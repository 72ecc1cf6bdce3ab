#pragma once
// A headless Core, a fresh copy of the scene fixtures as the asset root, and a scene manager
// that starts on the "Default Scene" callback scene with every fixture scene registered.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Support/HeadlessCore.h"
#include "Support/SceneFrameDriver.h"
#include "Support/SceneTestAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport
{
    class SceneManagerFixture : public ::testing::Test
    {
    protected:
        static constexpr const char* FIXTURE_SCENES[] = {
            "Splash_Screen.scene", "LoadingScreenScene.scene", "MainMenu.scene",    "Cutscene1.scene",
            "PauseScreen.scene",   "LoadingScreen2.scene",     "CaveColumn2.scene",
        };

        SceneManagerFixture()
        {
            GameSceneManager::SetInstance(&scenes);
            for (const char* file : FIXTURE_SCENES)
                scenes.RegisterSceneFile(assets.ScenePath(file));
        }
        ~SceneManagerFixture() override { GameSceneManager::SetInstance(nullptr); }

        // Makes the named scene current and loaded, as a change does between two passes.
        void GoTo(const std::string& name)
        {
            scenes.ChangeScene(name);
            driver.EndScenePass();
            driver.BeginScenePass();
        }

        // The entity names of a world in id order.
        std::vector<std::string> Names(std::uint64_t worldIndex)
        {
            std::vector<std::string> names;
            World* world = ecs.core.GetWorld(worldIndex);
            if (world == nullptr)
                return names;
            for (const Entity entity : world->GetLivingEntities())
            {
                const cEntityInfo* info = world->GetComponentManager().GetComponent<cEntityInfo>(entity);
                names.push_back(info ? info->entityName : "?");
            }
            return names;
        }

        HeadlessCore ecs;
        SceneTestAssets assets;
        GameSceneManager scenes{GameScene([] {}, [] {}, "Default Scene")};
        SceneFrameDriver driver{scenes, ecs.core};
    };
}
