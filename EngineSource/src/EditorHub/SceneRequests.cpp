#include "EditorHub/SceneRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EngineEvents.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditedWorld.h"
#include "EditorHub/EditorHub.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"

#include <string>
#include <vector>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "SceneRequests";
        constexpr std::uint8_t WRITER_TAG = 1;
        // Tag of the shared editing selection (handles 4, 7, and 8 when play mode stops).
        constexpr std::uint8_t SELECTION_TAG = 2;
        // Play mode runs and stops world 0, whatever world the editor edits.
        constexpr std::uint64_t PLAY_WORLD = 0;

        std::string Quoted(const std::string& text)
        {
            return "\"" + text + "\"";
        }

        GameSceneManager* SceneManager()
        {
            GameSceneManager* scenes = GameSceneManager::Get();
            if (scenes == nullptr)
                Debug::Diagnostic(SOURCE, "There is no scene manager; the request was ignored.");
            return scenes;
        }

        bool PublishSceneNames(EditorHubHandle handle, std::vector<std::string> (GameSceneManager::*names)() const)
        {
            GameSceneManager* scenes = SceneManager();
            EditorHub* hub = EditorHub::Get();
            if (scenes == nullptr || hub == nullptr)
                return false;
            hub->PublishNameList(handle, (scenes->*names)());
            return true;
        }

        void InvalidatePacket(EditorHubHandle handle, bool free, std::uint8_t readerTag)
        {
            if (EditorHub* hub = EditorHub::Get())
                hub->InvalidateData(handle, free, readerTag);
        }

        void WritePlayState(std::uint8_t playing)
        {
            if (EditorHub* hub = EditorHub::Get())
                hub->WriteData(&playing, sizeof playing, sizeof playing, Hdl_SCENE_PLAYSTATE, WRITER_TAG);
        }

        void StopAllSounds()
        {
            if (AudioEngine* audio = AudioEngine::Get())
                audio->StopGroup(0, true);
        }

        // The current world is emptied only once the scene manager has accepted the change:
        // the frame loop then loads the new scene into it.
        void EmptyWorldForSceneChange(GameSceneManager& scenes)
        {
            scenes.SetSaveThroughTemp(false);
            Core::Get().DestroyAllEntities();
        }

        bool Play(GameSceneManager& scenes)
        {
            Core& core = Core::Get();
            core.SerializeScene();
            scenes.TakeSnapshot();
            core.SetWorldFlags(PLAY_WORLD, false, false, true);
            if (scenes.IsPaused())
                scenes.TogglePause(false);
            core.Publish(new Events_Engine::OnCPPScriptInit());
            core.Publish(new Events_Engine::OnTimelineRebind());
            WritePlayState(1);
            return true;
        }

        bool Stop(GameSceneManager& scenes)
        {
            // Restoring without a snapshot of this play would empty the world for nothing.
            if (!scenes.HasSnapshot())
            {
                Debug::Diagnostic(SOURCE, "Stop without a play; the scene is left as it is.");
                return false;
            }
            Core& core = Core::Get();
            // A paused world refuses the end event, and the scripts of its entities would then
            // be deleted without End (their subscriptions left behind): run it for the event.
            core.SetWorldFlags(PLAY_WORLD, false, false, true);
            core.Publish(new Events_Engine::OnCPPScriptEnd());
            core.SetWorldFlags(PLAY_WORLD, false, true, true);
            StopAllSounds();
            scenes.RestoreSnapshot();
            // The restored entities are made anew, so a kept id could name another entity.
            WriteSelectedEntity(0, SELECTION_TAG);
            // Before handle 8's invalidation: the selection handler collects entity 0's (empty)
            // components into it again, and the editor must see no component list in edit mode.
            PublishSelection(0);
            InvalidatePacket(Hdl_ENTITY_COMPONENTS, false, SELECTION_TAG);
            WritePlayState(0);
            return true;
        }
    }

    bool OnRequestSceneList(std::int32_t, Editor_UI::OnRequestSceneList*)
    {
        return PublishSceneNames(Hdl_LIST_SCENES, &GameSceneManager::GetSceneList);
    }

    bool OnRequestCommonSceneList(std::int32_t, Editor_UI::OnRequestCommonSceneList*)
    {
        return PublishSceneNames(Hdl_LIST_COMMONSCENES, &GameSceneManager::GetCommonSceneList);
    }

    bool OnNewSceneCreate(std::int32_t, Editor_UI::OnNewSceneCreate* event)
    {
        GameSceneManager* scenes = SceneManager();
        if (scenes == nullptr)
            return false;
        // Before anything is destroyed: a refused name must leave the world as it was.
        std::string why;
        if (!scenes->CanCreateScene(event->sceneFileName, why))
        {
            Debug::Diagnostic(SOURCE, "No new scene " + Quoted(event->sceneFileName) + ": " + why + ".");
            return false;
        }
        if (!event->keepEntities)
            Core::Get().DestroyAllEntities();
        if (!scenes->CreateSceneFromWorld(event->sceneFileName, event->worldName))
            return false;
        InvalidatePacket(Hdl_LIST_SCENES, false, WRITER_TAG);
        InvalidatePacket(Hdl_ENTITY_COMPONENTS, true, WRITER_TAG);
        // The file was written under the cut name ("Room.backup" -> "Room.scene").
        if (!scenes->ChangeScene(GameSceneManager::NewSceneFileName(event->sceneFileName)))
            return false;
        EmptyWorldForSceneChange(*scenes);
        return true;
    }

    bool OnOpenExistingScene(std::int32_t, Editor_UI::OnOpenExistingScene* event)
    {
        GameSceneManager* scenes = SceneManager();
        if (scenes == nullptr)
            return false;
        if (event->asOverlay)
        {
            if (!scenes->LoadOverlayScene(event->sceneName, false))
                return false;
            InvalidatePacket(Hdl_ENTITY_COMPONENTS, true, WRITER_TAG);
            return true;
        }
        if (!scenes->ChangeScene(event->sceneName))
            return false;
        InvalidatePacket(Hdl_ENTITY_COMPONENTS, true, WRITER_TAG);
        EmptyWorldForSceneChange(*scenes);
        return true;
    }

    bool OnSaveScene(std::int32_t, Editor_UI::OnSaveScene*)
    {
        GameSceneManager* scenes = SceneManager();
        return scenes != nullptr && scenes->SaveCurrentScene();
    }

    bool OnSaveCommonSceneList(std::int32_t, Editor_UI::OnSaveCommonSceneList* event)
    {
        GameSceneManager* scenes = SceneManager();
        if (scenes == nullptr)
            return false;
        // The scene chain and the menus index the list up to its last common scene.
        if (event->commonScenes.size() != static_cast<std::size_t>(COMMON_SCENE_COUNT))
        {
            Debug::Diagnostic(SOURCE, "A common-scene list of " + std::to_string(event->commonScenes.size()) +
                                          " entries was refused; it needs " + std::to_string(COMMON_SCENE_COUNT) +
                                          ".");
            return false;
        }
        return scenes->SetCommonSceneList(event->commonScenes);
    }

    bool OnEditorSceneStateChange(std::int32_t, Editor_UI::OnEditorSceneStateChange* event)
    {
        GameSceneManager* scenes = SceneManager();
        if (scenes == nullptr)
            return false;
        Core& core = Core::Get();
        switch (event->state)
        {
        case Editor_UI::SCENE_STATE_PLAY:
            return Play(*scenes);
        case Editor_UI::SCENE_STATE_PAUSE:
            core.SetWorldFlags(PLAY_WORLD, false, true, true);
            StopAllSounds();
            return true;
        case Editor_UI::SCENE_STATE_RESUME:
            core.SetWorldFlags(PLAY_WORLD, false, false, true);
            return true;
        case Editor_UI::SCENE_STATE_STOP:
            return Stop(*scenes);
        default:
            Debug::Diagnostic(SOURCE, "Unknown play state " + std::to_string(event->state) + "; nothing changed.");
            return false;
        }
    }

    void SubscribeSceneEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::OnRequestSceneList>(&OnRequestSceneList, 0);
        bus->Subscribe<Editor_UI::OnRequestCommonSceneList>(&OnRequestCommonSceneList, 0);
        bus->Subscribe<Editor_UI::OnNewSceneCreate>(&OnNewSceneCreate, 0);
        bus->Subscribe<Editor_UI::OnOpenExistingScene>(&OnOpenExistingScene, 0);
        bus->Subscribe<Editor_UI::OnSaveScene>(&OnSaveScene, 0);
        bus->Subscribe<Editor_UI::OnSaveCommonSceneList>(&OnSaveCommonSceneList, 0);
    }

    void SubscribeSceneStateEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::OnEditorSceneStateChange>(&OnEditorSceneStateChange, 0);
        WritePlayState(0);
    }
}
