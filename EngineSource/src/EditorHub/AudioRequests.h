#pragma once
// Handlers of the sound requests: each turns a cAudioSource event (or a front-end request)
// into sound-layer calls. A component names an ".audio" record; the sound layer knows the
// record's sound file name, looked up afresh for every event.

#include "EditorHub/AudioEvents.h"

#include <cstdint>

namespace EditorLink
{
    // Subscribes every handler below on the global bus with subscriber id 0, once at start-up.
    void SubscribeAudioEvents();

    bool OnImportAudioFile(std::int32_t subscriberId, Editor_UI::OnImportAudioFile* event);
    bool OnReqEntitySoundSelectedFile(std::int32_t subscriberId, Editor_UI::OnReqEntitySoundSelectedFile* event);
    bool OnSetEntitySoundFile(std::int32_t subscriberId, Editor_UI::OnSetEntitySoundFile* event);
    bool OnSetComponentSoundFile(std::int32_t subscriberId, Editor_UI::OnSetComponentSoundFile* event);
    bool OnSetAudioVolume(std::int32_t subscriberId, Editor_UI::OnSetAudioVolume* event);
    bool OnSetAudioPlay(std::int32_t subscriberId, Editor_UI::OnSetAudioPlay* event);
    bool OnSetAudioStop(std::int32_t subscriberId, Editor_UI::OnSetAudioStop* event);
    bool OnSetAudioLoop(std::int32_t subscriberId, Editor_UI::OnSetAudioLoop* event);
    bool OnSetAudio3DPos(std::int32_t subscriberId, Editor_UI::OnSetAudio3DPos* event);
    bool OnSetAudio3DMode(std::int32_t subscriberId, Editor_UI::OnSetAudio3DMode* event);
    bool OnRequestAudioList(std::int32_t subscriberId, Editor_UI::OnRequestAudioList* event);
    bool OnToggleAudioChannelPause(std::int32_t subscriberId, Editor_UI::OnToggleAudioChannelPause* event);
}
