#pragma once
// The fourteen groups of editor-request handlers, subscribed by the program entry in this order
// right after the global event bus and the EditorHub store exist (SubscribeEditorRequests).
// Each subscribes its free-function handlers on the global bus with subscriber id 0.

#include "EditorHub/AudioRequests.h"
#include "EditorHub/EntityRequests.h"
#include "EditorHub/LayerRequests.h"
#include "EditorHub/RecordingRequests.h"
#include "EditorHub/SceneRequests.h"
#include "EditorHub/SceneViewRequests.h"

namespace EditorLink
{
    // In their fixed order. Built elsewhere: SubscribeEntityEvents and SubscribeTransformEvents
    // (EntityRequests.h), SubscribeSceneEvents and SubscribeSceneStateEvents (SceneRequests.h),
    // SubscribePhysicsEvents and SubscribeLightingEvents (SceneViewRequests.h),
    // SubscribeAudioEvents (AudioRequests.h), SubscribePlaybackEvents (RecordingRequests.h),
    // SubscribeLayerEvents (LayerRequests.h).

    // The asset requests with the camera and tile requests of SceneViewRequests.h among them.
    void SubscribeAssetEvents();
    // Groups whose handlers are not built yet: they subscribe nothing until then
    // (EditorSubscriptions.cpp).
    void SubscribeAnimGraphListEvents();
    void SubscribeScriptEvents();
    void SubscribeTimelineEvents();
    void SubscribeAniGraphEvents();

    // All fourteen, in their fixed order.
    void SubscribeEditorRequests();
}
