#pragma once
// The fourteen groups of editor-request handlers, subscribed by the program entry in this order
// right after the global event bus and the EditorHub store exist (SubscribeEditorRequests).
// Each subscribes its free-function handlers on the global bus with subscriber id 0.

#include "EditorHub/AniGraphRequests.h"
#include "EditorHub/AssetRequests.h"
#include "EditorHub/AudioRequests.h"
#include "EditorHub/EntityRequests.h"
#include "EditorHub/LayerRequests.h"
#include "EditorHub/RecordingRequests.h"
#include "EditorHub/SceneRequests.h"
#include "EditorHub/SceneViewRequests.h"
#include "EditorHub/TimelineRequests.h"

namespace EditorLink
{
    // In their fixed order. Built elsewhere: SubscribeEntityEvents and SubscribeTransformEvents
    // (EntityRequests.h), SubscribeSceneEvents and SubscribeSceneStateEvents (SceneRequests.h),
    // SubscribePhysicsEvents and SubscribeLightingEvents (SceneViewRequests.h),
    // SubscribeAudioEvents (AudioRequests.h), SubscribePlaybackEvents (RecordingRequests.h),
    // SubscribeLayerEvents (LayerRequests.h), SubscribeTimelineEvents (TimelineRequests.h),
    // SubscribeAniGraphEvents (AniGraphRequests.h).

    // The asset requests (AssetRequests.h) with the camera and tile requests of
    // SceneViewRequests.h among them.
    void SubscribeAssetEvents();
    // The graph and state name lists, and the script list (AssetRequests.h).
    void SubscribeAnimGraphListEvents();
    void SubscribeScriptEvents();

    // All fourteen, in their fixed order.
    void SubscribeEditorRequests();
}
