#pragma once
// Handlers of the editor's scene requests (list, create, open and save scenes, the common-scene
// list) and of its play-mode request. Each returns whether the request was carried out; a
// refused request is reported and changes nothing.

#include "EditorHub/EditorEvents.h"

#include <cstdint>

namespace EditorLink
{
    // The registered scene paths as the name list of handle 24.
    bool OnRequestSceneList(std::int32_t subscriberId, Editor_UI::OnRequestSceneList* event);
    // The common-scene list as the name list of handle 25.
    bool OnRequestCommonSceneList(std::int32_t subscriberId, Editor_UI::OnRequestCommonSceneList* event);
    // Saves the current world (emptied first unless keepEntities) as a new scene and changes to
    // it. A name that is not a plain file name, or whose file a registered scene already has, is
    // refused before anything is destroyed.
    bool OnNewSceneCreate(std::int32_t subscriberId, Editor_UI::OnNewSceneCreate* event);
    // Changes to a registered scene (the world is emptied once the change is accepted), or loads
    // it as an overlay in a world of its own.
    bool OnOpenExistingScene(std::int32_t subscriberId, Editor_UI::OnOpenExistingScene* event);
    bool OnSaveScene(std::int32_t subscriberId, Editor_UI::OnSaveScene* event);
    // Stores and writes a list of exactly COMMON_SCENE_COUNT entries; any other length is refused.
    bool OnSaveCommonSceneList(std::int32_t subscriberId, Editor_UI::OnSaveCommonSceneList* event);
    // Play (snapshot, scripts started), pause (every sound stopped), resume, and stop (scripts
    // ended, the snapshot of the last play restored, selection cleared). Stop without a play is
    // refused; states other than 1 to 4 do nothing (false).
    bool OnEditorSceneStateChange(std::int32_t subscriberId, Editor_UI::OnEditorSceneStateChange* event);

    // The six scene handlers above, in that order.
    void SubscribeSceneEvents();
    // The play-mode handler; then handle 5 = 0 (edit mode).
    void SubscribeSceneStateEvents();
}
