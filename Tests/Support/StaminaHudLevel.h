#pragma once
// A fixture level with the stamina display: the camera "Game Camera Entity", the player
// "PlayerZuz" (transform, stamina, player attribute) and the stamina HUD template of the
// content, read from a description. StaminaHudLevel runs it with the game's scripts over frames
// of 1/60 s; the test stands in for the player, totem and room scripts by setting their fields.

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/SystemManager.h"
#include "EditorHub/AudioEvents.h"
#include "GameComponents/Gameplay/cPlayerComponents.h"
#include "GameComponents/Gameplay/cStaminaComponents.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameSystems/StaminaBarUiSystem.h"
#include "Support/FakeClock.h"
#include "Support/ScriptHost.h"
#include "Tools/ContentDescription/ContentDescription.h"
#include "WinFramework/FrameTimer.h"

#include <functional>
#include <string>
#include <vector>

namespace TestSupport
{
    // The level description; extra is spliced into the entity list after the template.
    inline std::string StaminaHudLevelText(const std::string& extra = "")
    {
        return std::string(R"({
    "Scene": "StaminaHud.scene",
    "Game World": "Stamina Level",
    "Entities": [
        {"Name": "Game Camera Entity", "cTransform": {}, "cCamera": {"Orthographic Size": 1.0}},
        {
            "Name": "PlayerZuz",
            "cTransform": {"Position": [1.0, -0.5, 1.0]},
            "cStamina": {"currentStamina": 150.0, "maxStamina": 300.0, "staminaLevel": 3},
            "cPlayerAttribute": {}
        },
        {"Use": "StaminaHud"})") +
               extra + "\n    ]\n}";
    }

    inline ContentDescription::Options StaminaHudOptions()
    {
        ContentDescription::Options options;
        options.templateFolder = std::string(TESTS_SOURCE_DIR) + "../Assets/Content/Templates";
        return options;
    }

    class StaminaHudLevel
    {
    public:
        explicit StaminaHudLevel(const std::string& extra = "")
        {
            SystemManager::SetFixedStepAccumulator(0.0f);
            Sounds().clear();
            host.ecs.globalBus.Subscribe<Editor_UI::OnSetComponentSoundFile>(&RecordSound, 0);
            // Read paused, then started as a loaded scene is: every entity exists at Start.
            core.SetWorldFlags(0, false, true, true);
            result = ContentDescription::ReadText(host.ecs.WorldAt(0), StaminaHudLevelText(extra), "StaminaHud.json",
                                                  StaminaHudOptions());
            core.SetWorldFlags(0, false, false, true);
            core.Publish(new Events_Engine::OnCPPScriptInit());
        }

        // One frame of 1/60 s; before runs after the frame time is taken, before the update.
        void Frame(const std::function<void()>& before = {})
        {
            FrameTimer::StartFrame();
            clock.Advance(1);
            FrameTimer::EndFrame();
            if (before)
                before();
            core.Update();
        }
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                Frame();
        }

        Entity Named(const std::string& name) { return core.FindEntityByName(name); }
        template <typename T>
        T* Get(const std::string& name)
        {
            return core.GetComponent<T>(Named(name));
        }
        cStamina& Stamina() { return *Get<cStamina>("PlayerZuz"); }
        cPlayerAttribute& Player() { return *Get<cPlayerAttribute>("PlayerZuz"); }
        cCamera& Camera() { return *Get<cCamera>("Game Camera Entity"); }
        StaminaBarUiSystem& System() { return *core.GetSystem<StaminaBarUiSystem>(); }

        // Sound names requested of any audio source since the level was made (or cleared).
        static std::vector<std::string>& Sounds()
        {
            static std::vector<std::string> names;
            return names;
        }

        FakeClock clock{60};
        ScriptHost host;
        Core& core = host.ecs.core;
        ContentDescription::Result result;

    private:
        static bool RecordSound(std::int32_t, Editor_UI::OnSetComponentSoundFile* event)
        {
            Sounds().push_back(event->name);
            return true;
        }
    };
}
