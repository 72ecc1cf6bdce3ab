/*
 * Connects editor requests to the input recorder and player, and publishes their state and the
 * list of recordings through the EditorHub. The two toggles choose between start and stop by
 * asking the device whether it is active, so no mode is stored here. The handlers return true even
 * when a request could not be carried out; a missing device or hub shows up as a diagnostic or an
 * assertion instead.
 */
#include "EditorHub/RecordingRequests.h"

#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "EditorHub/InputPlayer.h"
#include "EditorHub/InputRecorder.h"
#include "EditorHub/RecordingPaths.h"
#include "Platform/FileSystem.h"

#include <vector>

namespace EditorLink
{
    namespace
    {
        constexpr const char* LOG_SOURCE = "EditorLink";
        constexpr std::uint8_t WRITER_TAG = 1;
    }

    bool OnToggleRecordingMode(std::int32_t, Editor_UI::OnToggleRecordingMode* event)
    {
        InputRecorder* recorder = InputRecorder::Get();
        if (recorder == nullptr)
        {
            Debug::Diagnostic(LOG_SOURCE, "There is no input recorder to toggle.");
            return true;
        }
        // The name matters only when starting. A refused name leaves the recorder inactive, so the
        // next toggle tries to start again.
        if (recorder->IsActive())
            recorder->StopRecording();
        else
            recorder->StartRecording(event->name);
        return true;
    }

    bool OnTogglePlaybackMode(std::int32_t, Editor_UI::OnTogglePlaybackMode* event)
    {
        InputPlayer* player = InputPlayer::Get();
        if (player == nullptr)
        {
            Debug::Diagnostic(LOG_SOURCE, "There is no input player to toggle.");
            return true;
        }
        // A start that fails leaves the player idle, so the following toggle is another start, not
        // a stop.
        if (player->IsActive())
            player->StopPlayback();
        else
            player->StartPlayback(event->fileName);
        return true;
    }

    bool OnRefreshPlaybackFiles(std::int32_t, Editor_UI::OnRefreshPlaybackFiles*)
    {
        EditorHub* hub = EditorHub::Get();
        // The assertion also yields its condition, which lets the handler leave before it uses a
        // null hub.
        if (!ENGINE_ASSERT(hub != nullptr && "There is no EditorHub to publish into."))
            return true;
        // Folders are stripped: "Recordings/Run.recording" is listed as "Run.recording", the form
        // StartPlayback accepts. Files of the same name in different folders cannot be told apart
        // in the list.
        std::vector<std::string> names;
        for (const std::string& path : Platform::ScanDirectory(RecordingPaths::Folder(), true))
            names.push_back(Platform::FileNameOf(path));
        hub->PublishNameList(Hdl_LIST_RECORDINGS, names);
        return true;
    }

    bool OnRequestRecordPlaybackStates(std::int32_t, Editor_UI::OnRequestRecordPlaybackStates*)
    {
        EditorHub* hub = EditorHub::Get();
        if (!ENGINE_ASSERT(hub != nullptr && "There is no EditorHub to publish into."))
            return true;
        const InputRecorder* recorder = InputRecorder::Get();
        const InputPlayer* player = InputPlayer::Get();
        // The order is fixed, recorder first and player second, one byte each. A missing device
        // counts as inactive, so recording without playback gives {1, 0}.
        const std::uint8_t states[2] = {std::uint8_t(recorder != nullptr && recorder->IsActive()),
                                        std::uint8_t(player != nullptr && player->IsActive())};
        hub->WriteData(states, sizeof states, sizeof states, Hdl_RECORDPLAYBACK_STATE, WRITER_TAG);
        return true;
    }

    void SubscribePlaybackEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        // Subscribing needs the global bus, so this must run after the bus is created; otherwise
        // none of the four requests is handled.
        if (!ENGINE_ASSERT(bus != nullptr && "The global event bus must exist before the subscriptions."))
            return;
        bus->Subscribe<Editor_UI::OnToggleRecordingMode>(&OnToggleRecordingMode, 0);
        bus->Subscribe<Editor_UI::OnTogglePlaybackMode>(&OnTogglePlaybackMode, 0);
        bus->Subscribe<Editor_UI::OnRefreshPlaybackFiles>(&OnRefreshPlaybackFiles, 0);
        bus->Subscribe<Editor_UI::OnRequestRecordPlaybackStates>(&OnRequestRecordPlaybackStates, 0);
    }
}
