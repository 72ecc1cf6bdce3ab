#pragma once
// Sound requests on the global bus: published by cAudioSource's setters (which store the new
// value first, so handlers read it from the component) and by the editing front end.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>
#include <string>

class cAudioSource;

namespace Editor_UI
{
    // The component's current sound plays in its channel group at its volume.
    struct OnSetAudioPlay
    {
        cAudioSource* component = nullptr;
    };
    struct OnSetAudioStop
    {
        cAudioSource* component = nullptr;
    };
    struct OnSetAudioLoop
    {
        cAudioSource* component = nullptr;
    };
    struct OnSetAudioVolume
    {
        cAudioSource* component = nullptr;
    };
    struct OnSetAudio3DPos
    {
        cAudioSource* component = nullptr;
    };
    struct OnSetAudio3DMode
    {
        cAudioSource* component = nullptr;
    };

    // Gives the component the ".audio" record name and that record's settings.
    struct OnSetComponentSoundFile
    {
        std::string name;
        cAudioSource* component = nullptr;
    };

    // The same for the cAudioSource of an entity of the current world.
    struct OnSetEntitySoundFile
    {
        Entity entity = 0;
        std::string name;
    };

    // Asks for the entity's ".audio" name in handle 51.
    struct OnReqEntitySoundSelectedFile
    {
        Entity entity = 0;
    };

    // Loads a sound file and records its settings as an ".audio" file.
    struct OnImportAudioFile
    {
        std::int32_t channelGroup = 0;
        std::string soundFileName;
        bool loop = false;
        float volume = 1.0f;
        std::string audioFileName; // ends in ".audio"
        bool is3D = false;
    };

    // Asks for the names of all ".audio" records in handle 15.
    struct OnRequestAudioList
    {
    };

    // mode 0: BGM, 1: SFX, 2: both.
    struct OnToggleAudioChannelPause
    {
        std::int32_t mode = 0;
        bool paused = false;
    };
}
