#pragma once
// Handlers of the front end's entity, component, prefab, transform and tag requests. Each works
// on the edited world of handle 4 (or on the prefab being edited, EditedWorld.h) and returns
// whether it was carried out; the current world is the same after every request.

#include "EditorHub/EditorEvents.h"

#include <cstdint>

namespace EditorLink
{
    // The entity requests and the tag request, in their fixed order.
    void SubscribeEntityEvents();
    // The transform queries and the gizmo, in their fixed order.
    void SubscribeTransformEvents();

    bool OnEntityCreate(std::int32_t subscriberId, Editor_UI::OnEntityCreate* event);
    // Destroys the entity and all its descendants; clears the selection.
    bool OnEntityDestroy(std::int32_t subscriberId, Editor_UI::OnEntityDestroy* event);
    bool OnEntityClone(std::int32_t subscriberId, Editor_UI::OnEntityClone* event);
    bool OnDestroyAllEntity(std::int32_t subscriberId, Editor_UI::OnDestroyAllEntity* event);
    // In prefab mode these two change the prefab (the event's entity is the prefab's entity).
    bool OnComponentAdd(std::int32_t subscriberId, Editor_UI::OnComponentAdd* event);
    bool OnComponentRemove(std::int32_t subscriberId, Editor_UI::OnComponentRemove* event);
    bool OnComponentCopy(std::int32_t subscriberId, Editor_UI::OnComponentCopy* event);
    bool OnPrefabCreate(std::int32_t subscriberId, Editor_UI::OnPrefabCreate* event);
    bool OnCreatePrefabEntity(std::int32_t subscriberId, Editor_UI::OnCreatePrefabEntity* event);
    // Selects the prefab's entity and enters prefab mode (handle 4 = 59).
    bool OnPrefabEdit(std::int32_t subscriberId, Editor_UI::OnPrefabEdit* event);
    bool OnPrefabSaveNUpdate(std::int32_t subscriberId, Editor_UI::OnPrefabSaveNUpdate* event);
    // Passes the request's flags (with entity 0) on to the edited world's hierarchy.
    bool OnHeirachyRecreate(std::int32_t subscriberId, Editor_UI::OnHeirachyRecreate* event);
    // count clones of the entity scattered over [-50, 50) x [0, 50) world units.
    bool OnStressTestCreate(std::int32_t subscriberId, Editor_UI::OnStressTestCreate* event);
    bool OnUpdateTags(std::int32_t subscriberId, Editor_UI::OnUpdateTags* event);
    bool OnCameraEntityCreate(std::int32_t subscriberId, Editor_UI::OnCameraEntityCreate* event);
    bool OnTilemapEntityCreate(std::int32_t subscriberId, Editor_UI::OnTilemapEntityCreate* event);

    // Global position, scale and rotation into handles 17, 18 and 19.
    bool OnQueryEntityPos(std::int32_t subscriberId, Editor_UI::OnQueryEntityPos* event);
    bool OnQueryEntityScale(std::int32_t subscriberId, Editor_UI::OnQueryEntityScale* event);
    bool OnQueryEntityRot(std::int32_t subscriberId, Editor_UI::OnQueryEntityRot* event);
    bool OnGizmoSetEntityTransformation(std::int32_t subscriberId, Editor_UI::OnGizmoSetEntityTransformation* event);
}
