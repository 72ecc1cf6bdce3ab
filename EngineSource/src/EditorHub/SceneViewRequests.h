#pragma once
// Handlers of the scene view's requests: the editor camera, painting and erasing tiles, and the
// physics and lighting settings of the current world. Each returns whether it was carried out.

#include "EditorHub/EditorEvents.h"

#include <cstdint>

namespace EditorLink
{
    // The scene view has no camera of its own (GetEditorCamera gives null): the three camera
    // requests are reported and do nothing (false). Subscribed in SubscribeAssetEvents, with
    // the two tile requests.
    bool OnResetCamera(std::int32_t subscriberId, Editor_UI::OnResetCamera* event);
    bool OnSetCameraPos(std::int32_t subscriberId, Editor_UI::OnSetCameraPos* event);
    bool OnSetCameraZoom(std::int32_t subscriberId, Editor_UI::OnSetCameraZoom* event);

    // Paints into the tilemap selected in handle 7, in the edited world (handle 4). With nothing
    // or a non-tilemap entity selected, a "Tilemap Entity" is made at the point and selected.
    // False in prefab mode, for a missing edited world and for a texture name under 2 characters.
    bool OnTileCreate(std::int32_t subscriberId, Editor_UI::OnTileCreate* event);
    // Erases the tile of the current world's entity at the point; false when the entity has no
    // cTilemap or no cTransform.
    bool OnDestroyTile(std::int32_t subscriberId, Editor_UI::OnDestroyTile* event);

    // The five settings of the current world's PhysicsSystem, from its next step.
    bool OnUpdatePhysicsSystemSetting(std::int32_t subscriberId, Editor_UI::OnUpdatePhysicsSystemSetting* event);
    // The settings flag of the current world's GlobalLightingSystem.
    bool OnUpdateLightingSettings(std::int32_t subscriberId, Editor_UI::OnUpdateLightingSettings* event);

    void SubscribePhysicsEvents();
    void SubscribeLightingEvents();
}
