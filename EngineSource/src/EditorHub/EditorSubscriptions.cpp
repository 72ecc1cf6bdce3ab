#include "EditorHub/EditorSubscriptions.h"

namespace EditorLink
{
    // Still empty: each group gets its handlers when its editing requests are built. Until then
    // the front end's requests of these groups reach no handler (Publish returns false).
    void SubscribeAssetEvents() {}
    void SubscribeAnimGraphListEvents() {}
    void SubscribeSceneEvents() {}
    void SubscribeSceneStateEvents() {}
    void SubscribeScriptEvents() {}
    void SubscribePhysicsEvents() {}
    void SubscribeLightingEvents() {}
    void SubscribeTimelineEvents() {}
    void SubscribeAniGraphEvents() {}
    void SubscribeLayerEvents() {}

    void SubscribeEditorRequests()
    {
        SubscribeAssetEvents();
        SubscribeEntityEvents();
        SubscribeAnimGraphListEvents();
        SubscribeSceneEvents();
        SubscribeSceneStateEvents();
        SubscribeScriptEvents();
        SubscribeTransformEvents();
        SubscribePhysicsEvents();
        SubscribeLightingEvents();
        SubscribeTimelineEvents();
        SubscribeAudioEvents();
        SubscribeAniGraphEvents();
        SubscribePlaybackEvents();
        SubscribeLayerEvents();
    }
}
