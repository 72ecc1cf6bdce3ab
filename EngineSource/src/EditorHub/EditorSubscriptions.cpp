/*
 * Connects editor-request events to the free functions that answer them. The three group functions
 * each fetch the global bus and register one handler per event type, and SubscribeEditorRequests
 * runs them together with the other groups. The bus has to exist before the first call, because
 * these three register nothing and report nothing when they find none. No state is kept here: the
 * subscriptions live in the bus.
 */
#include "EditorHub/EditorSubscriptions.h"

#include "Architecture/ECS/EventHandlerMap.h"

namespace EditorLink
{
    void SubscribeAssetEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        // A missing bus is passed over silently and the subscriptions are not tried again, so
        // these handlers stay unreachable until the function is called once more.
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::SaveAnimationDetils>(&SaveAnimationDetils, 0);
        bus->Subscribe<Editor_UI::ReqAnimationDetils>(&ReqAnimationDetils, 0);
        bus->Subscribe<Editor_UI::OnSpriteTextureReq>(&OnSpriteTextureReq, 0);
        bus->Subscribe<Editor_UI::OnAnyTextureReq>(&OnAnyTextureReq, 0);
        bus->Subscribe<Editor_UI::OnRequestAvailTextures>(&OnRequestAvailTextures, 0);
        bus->Subscribe<Editor_UI::OnRequestAvailSpriteMetaData>(&OnRequestAvailSpriteMetaData, 0);
        bus->Subscribe<Editor_UI::OnSpriteDataReq>(&OnSpriteDataReq, 0);
        bus->Subscribe<Editor_UI::OnSpriteDataRec>(&OnSpriteDataRec, 0);
        bus->Subscribe<Editor_UI::OnRequestAvailAnimMetaData>(&OnRequestAvailAnimMetaData, 0);
        bus->Subscribe<Editor_UI::OnResetCamera>(&OnResetCamera, 0);
        bus->Subscribe<Editor_UI::OnSetCameraPos>(&OnSetCameraPos, 0);
        bus->Subscribe<Editor_UI::OnSetCameraZoom>(&OnSetCameraZoom, 0);
        bus->Subscribe<Editor_UI::OnTileCreate>(&OnTileCreate, 0);
        bus->Subscribe<Editor_UI::OnTileMapReq>(&OnTileMapReq, 0);
        bus->Subscribe<Editor_UI::OnTileMapSave>(&OnTileMapSave, 0);
        bus->Subscribe<Editor_UI::OnDestroyTile>(&OnDestroyTile, 0);
    }

    void SubscribeAnimGraphListEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::OnRequestAvailAnimGraph>(&OnRequestAvailAnimGraph, 0);
        bus->Subscribe<Editor_UI::OnRequestAvailAnimGraphState>(&OnRequestAvailAnimGraphState, 0);
    }

    void SubscribeScriptEvents()
    {
        if (EventHandlerMap* bus = EventHandlerMap::GetGlobal())
            bus->Subscribe<Editor_UI::OnRequestScriptingCPP>(&OnRequestScriptingCPP, 0);
    }

    // Gives no result, so the caller has to make sure beforehand that the bus is there; the calls
    // below spell out the fixed order of the groups.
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
