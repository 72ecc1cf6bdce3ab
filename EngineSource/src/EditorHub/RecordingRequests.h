#pragma once
// Handlers of the editor's input recording and playback requests. Every handler returns true.

#include "EditorHub/EditorEvents.h"

#include <cstdint>

namespace EditorLink
{
    // Recording running: stop it and write the file; else start one with the event's name.
    bool OnToggleRecordingMode(std::int32_t subscriberId, Editor_UI::OnToggleRecordingMode* event);
    // Playback running: stop it; else start playing the event's file name.
    bool OnTogglePlaybackMode(std::int32_t subscriberId, Editor_UI::OnTogglePlaybackMode* event);
    // Publishes the file names (without folders) below the recordings folder, sorted by path,
    // as the name list of handle 16; an empty list when the folder is missing.
    bool OnRefreshPlaybackFiles(std::int32_t subscriberId, Editor_UI::OnRefreshPlaybackFiles* event);
    // Writes handle 66 = {recorder active, player active}, one byte each.
    bool OnRequestRecordPlaybackStates(std::int32_t subscriberId, Editor_UI::OnRequestRecordPlaybackStates* event);

    // Subscribes the four handlers above, in that order, on the global bus with subscriber id 0.
    void SubscribePlaybackEvents();
}
