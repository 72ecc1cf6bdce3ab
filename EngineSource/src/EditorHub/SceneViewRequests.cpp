/*
 * Carries out the scene view's requests: tiles are painted and erased through an entity's
 * cTilemap, and physics and lighting settings are copied into the current world's systems.
 * Painting works on the shared selection, so a tilemap entity made for one tile is selected and
 * takes the next tile too. Erasing gets its entity from the event and leaves the selection alone.
 * The camera requests go to one helper that reports them and returns false. The handlers check
 * what they need first and return false with a diagnostic when it is missing, before a tile or
 * setting is changed.
 */
#include "EditorHub/SceneViewRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditedWorld.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cTilemap.h"
#include "GameSystems/Physics/PhysicsSystem.h"
#include "Renderer/GlobalLightingSystem.h"

#include <cstring>
#include <string>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "SceneViewRequests";
        constexpr const char* NEW_TILEMAP_NAME = "Tilemap Entity";
        // Tag of the shared editing selection (handles 4 and 7).
        constexpr std::uint8_t SELECTION_TAG = 2;
        // Shorter texture names paint nothing (cTilemap::PaintTile).
        constexpr std::size_t MIN_TILE_TEXTURE_NAME = 2;

        // The entity of handle 7; 0 when it is missing or unreadable.
        Entity SelectedEntity()
        {
            EditorHub* hub = EditorHub::Get();
            void* block = nullptr;
            // Stays 0 unless the block holds at least four bytes and can be read. The size is
            // tested before the read, so the copy cannot run past a shorter block.
            std::uint32_t selected = 0;
            if (hub != nullptr && hub->GetDataSize(Hdl_SELECTED_ENTITY) >= sizeof selected
                && hub->ReadData(block, Hdl_SELECTED_ENTITY, false, false, SELECTION_TAG))
                std::memcpy(&selected, block, sizeof selected);
            return selected;
        }

        // Returns false so that a camera handler can report and refuse in one statement; the
        // request text is set into the middle of the sentence.
        bool NoEditorCamera(const char* request)
        {
            Debug::Diagnostic(SOURCE, std::string("The scene view has no editor camera; ") + request + " did nothing.");
            return false;
        }

        // The current world's system of type T; null (reported) when there is none.
        template <typename T>
        std::shared_ptr<T> CurrentSystem(const char* name)
        {
            // The lookup is made anew for each request, so the settings reach the system of
            // whichever world is current at that moment.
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

    // Picks or makes the tilemap entity, then paints with the entity's global position as the
    // origin. The refusals that need no entity come first, so they leave the world and the
    // selection unchanged.
    bool OnTileCreate(std::int32_t, Editor_UI::OnTileCreate* event)
    {
        EditedWorld edited(SOURCE);
        // This only adds the reason to the log; the request itself is ended by the IsWorld test
        // that follows.
        if (edited.IsPrefabMode())
            Debug::Diagnostic(SOURCE, "A prefab is being edited; no tile was painted.");
        if (!edited.IsWorld())
            return false;
        // PaintTile ignores such names; refusing first keeps a new tilemap entity from being made for nothing.
        if (event->textureName.size() < MIN_TILE_TEXTURE_NAME)
        {
            Debug::Diagnostic(SOURCE, "The texture name \"" + event->textureName + "\" is too short; no tile was painted.");
            return false;
        }
        Core& core = Core::Get();
        Entity entity = SelectedEntity();
        // An id left in the selection is not enough: if the entity has no cTilemap, a new tilemap
        // entity is made and the selected one stays untouched.
        if (entity == 0 || core.GetComponent<cTilemap>(entity) == nullptr)
        {
            entity = core.CreateEntity(NEW_TILEMAP_NAME, false);
            if (entity == 0)
            {
                Debug::Diagnostic(SOURCE, "The edited world is full; no tilemap entity could be made.");
                return false;
            }
            core.AddComponent(entity, COMPONENT_TRANSFORM);
            core.AddComponent(entity, COMPONENT_TILEMAP);
            // The new entity is placed at the requested point, so its first tile is painted at the
            // tilemap's own origin. A click at (5, 3) puts the entity at (5, 3, 1).
            if (cTransform* transform = core.GetComponent<cTransform>(entity))
                transform->SetGlobalPosition(MathLib::Vector3D(event->x, event->y, 1.0f), true);
            // Selecting the new entity makes the next paint request find it and add to the same
            // tilemap instead of creating another entity.
            WriteSelectedEntity(entity, SELECTION_TAG);
            WriteEditedWorld(edited.Index(), SELECTION_TAG);
        }
        // Both components are looked up here for a new entity as well as a selected one, so a
        // component that could not be added also ends in the refusal below.
        cTilemap* tilemap = core.GetComponent<cTilemap>(entity);
        const cTransform* transform = core.GetComponent<cTransform>(entity);
        if (tilemap == nullptr || transform == nullptr)
        {
            Debug::Diagnostic(SOURCE, "The selected tilemap " + std::to_string(entity) +
                                          " has no transform to paint from; no tile was painted.");
            return false;
        }
        // Both positions passed on are global and two-dimensional; the entity's z plays no part in
        // choosing the tile.
        const MathLib::Vector3D origin = transform->GetGlobalPosition();
        tilemap->PaintTile(MathLib::Vector2D(origin.x, origin.y), MathLib::Vector2D(event->x, event->y), event->minUV,
                           event->maxUV, event->textureName.c_str());
        return true;
    }

    // Needs no selection: the event names the entity. The transform is required as well as the
    // tilemap, because the cell is worked out from the point relative to the entity's position.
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
        // Fills x and y with the cell that holds the point; RemoveTile takes cell numbers, not
        // world coordinates.
        TilemapPositionToCell(MathLib::Vector3D(event->x, event->y, 0.0f), transform->GetGlobalPosition(), x, y);
        tilemap->RemoveTile(x, y);
        return true;
    }

    bool OnUpdatePhysicsSystemSetting(std::int32_t, Editor_UI::OnUpdatePhysicsSystemSetting* event)
    {
        std::shared_ptr<PhysicsSystem> physics = CurrentSystem<PhysicsSystem>("physics system");
        if (physics == nullptr)
            return false;
        // The five values are passed on as they come, with no range check here.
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
        // Replaces the whole flag value, so the event must carry the bits that are to stay set as
        // well as those that change.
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
