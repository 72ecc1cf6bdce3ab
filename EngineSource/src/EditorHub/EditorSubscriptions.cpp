#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/EventHandlerMap.h"

namespace EditorLink
{
    void SubscribeAssetEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        // The asset requests from SaveAnimationDetils to OnRequestAvailAnimMetaData come first.
        bus->Subscribe<Editor_UI::OnResetCamera>(&OnResetCamera, 0);
        bus->Subscribe<Editor_UI::OnSetCameraPos>(&OnSetCameraPos, 0);
        bus->Subscribe<Editor_UI::OnSetCameraZoom>(&OnSetCameraZoom, 0);
        bus->Subscribe<Editor_UI::OnTileCreate>(&OnTileCreate, 0);
        // The asset requests OnTileMapReq and OnTileMapSave come here.
        bus->Subscribe<Editor_UI::OnDestroyTile>(&OnDestroyTile, 0);
    }

    // Still empty: each group gets its handlers when its editing requests are built. Until then
    // the front end's requests of these groups reach no handler (Publish returns false).
    void SubscribeAnimGraphListEvents() {}
    void SubscribeScriptEvents() {}
    void SubscribeTimelineEvents() {}
    void SubscribeAniGraphEvents() {}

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
