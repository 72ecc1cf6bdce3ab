#pragma once
// The fourteen groups of editor-request handlers, subscribed by the program entry in this order
// right after the global event bus and the EditorHub store exist (SubscribeEditorRequests).
// Each subscribes its free-function handlers on the global bus with subscriber id 0.

#include "EditorHub/AudioRequests.h"
#include "EditorHub/EntityRequests.h"
#include "EditorHub/RecordingRequests.h"

namespace EditorLink
{
    // Groups whose handlers are not built yet: they subscribe nothing until then
    // (EditorSubscriptions.cpp).
    void SubscribeAssetEvents();
    // SubscribeEntityEvents: EntityRequests.h.
    void SubscribeAnimGraphListEvents();
    void SubscribeSceneEvents();
    void SubscribeSceneStateEvents();
    void SubscribeScriptEvents();
    // SubscribeTransformEvents: EntityRequests.h.
    void SubscribePhysicsEvents();
    void SubscribeLightingEvents();
    void SubscribeTimelineEvents();
    // SubscribeAudioEvents: AudioRequests.h.
    void SubscribeAniGraphEvents();
    // SubscribePlaybackEvents: RecordingRequests.h.
    void SubscribeLayerEvents();

    // All fourteen, in their fixed order.
    void SubscribeEditorRequests();
}
