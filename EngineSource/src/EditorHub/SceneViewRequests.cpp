#include "EditorHub/SceneViewRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Renderer/GlobalLightingSystem.h"

#include <string>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "SceneViewRequests";

        bool NoEditorCamera(const char* request)
        {
            Debug::Diagnostic(SOURCE, std::string("The scene view has no editor camera; ") + request + " did nothing.");
            return false;
        }

        // The current world's system of type T; null (reported) when there is none.
        template <typename T>
        std::shared_ptr<T> CurrentSystem(const char* name)
        {
            std::shared_ptr<T> system = Core::Get().GetSystem<T>();
            if (system == nullptr)
                Debug::Diagnostic(SOURCE, std::string("The current world has no ") + name +
                                              "; the settings were not changed.");
            return system;
        }
    }

    // GetEditorCamera never gives a camera: the scene view has none to move, zoom or reset.
    bool OnResetCamera(std::int32_t, Editor_UI::OnResetCamera*)
    {
        return NoEditorCamera("the camera reset");
    }

    bool OnSetCameraPos(std::int32_t, Editor_UI::OnSetCameraPos*)
    {
        return NoEditorCamera("the camera move");
    }

    bool OnSetCameraZoom(std::int32_t, Editor_UI::OnSetCameraZoom*)
    {
        return NoEditorCamera("the camera zoom");
    }

    bool OnDestroyTile(std::int32_t, Editor_UI::OnDestroyTile* event)
    {
        Core& core = Core::Get();
        cTilemap* tilemap = core.GetComponent<cTilemap>(event->entity);
        const cTransform* transform = core.GetComponent<cTransform>(event->entity);
        if (tilemap == nullptr || transform == nullptr)
        {
            Debug::Diagnostic(SOURCE, "Entity " + std::to_string(event->entity) +
                                          " has no tilemap and transform; no tile was erased.");
            return false;
        }
        std::int32_t x = 0;
        std::int32_t y = 0;
        TilemapPositionToCell(MathLib::Vector3D(event->x, event->y, 0.0f), transform->GetGlobalPosition(), x, y);
        tilemap->RemoveTile(x, y);
        return true;
    }

    bool OnUpdatePhysicsSystemSetting(std::int32_t, Editor_UI::OnUpdatePhysicsSystemSetting* event)
    {
        std::shared_ptr<PhysicsSystem> physics = CurrentSystem<PhysicsSystem>("physics system");
        if (physics == nullptr)
            return false;
        physics->SetIterations(event->iterations);
        physics->SetCollisionDetection(event->collisionDetection);
        physics->SetImpulseResolution(event->impulseResolution);
        physics->SetPositionalCorrection(event->positionalCorrection);
        physics->SetUseAABBTree(event->useAABBTree);
        return true;
    }

    bool OnUpdateLightingSettings(std::int32_t, Editor_UI::OnUpdateLightingSettings* event)
    {
        std::shared_ptr<GlobalLightingSystem> lighting = CurrentSystem<GlobalLightingSystem>("global lighting system");
        if (lighting == nullptr)
            return false;
        lighting->settingsFlag = event->lightingFlag;
        return true;
    }

    void SubscribePhysicsEvents()
    {
        if (EventHandlerMap* bus = EventHandlerMap::GetGlobal())
            bus->Subscribe<Editor_UI::OnUpdatePhysicsSystemSetting>(&OnUpdatePhysicsSystemSetting, 0);
    }

    void SubscribeLightingEvents()
    {
        if (EventHandlerMap* bus = EventHandlerMap::GetGlobal())
            bus->Subscribe<Editor_UI::OnUpdateLightingSettings>(&OnUpdateLightingSettings, 0);
    }
}
