#pragma once
// A sound source: which audio settings record plays, in which channel group, how loud. The
// component never calls the sound layer: its setters store the value and publish a sound
// request on the global bus, whose handlers make the call.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameSystems/Audio/ChannelGroupType.h"
#include "Math/Vector3D.h"

#include <memory>
#include <string>

struct AudioDataType;

class cAudioSource : public Component
{
public:
    static std::shared_ptr<cAudioSource> CreateShared() { return std::make_shared<cAudioSource>(); }

    // 0 to 1.
    void SetVolume(float volume);
    // True plays the current sound, false stops it.
    void SetisPlaying(bool playing);
    // Applies to the sound's later plays.
    void SetLoop(bool loop);
    // Stops the sound first; the mode applies to its later plays.
    void SetAudio3D(bool is3D);
    // World units.
    void SetPosition(MathLib::Vector3D position);
    // Asks for the ".audio" record name (stopping the current sound); true when a handler took
    // the request. The name itself is stored by the handler.
    bool SetAudioFile(std::string name);

    CHANNEL_GTYPE ChannelGroup = SFX;
    std::string Audio; // name of an audio settings record, "Beneath.audio"
    bool isPlaying = false;
    bool Loop = false;
    bool Audio3D = false;
    float Volume = 0.0f;
    AudioDataType* AudioData = nullptr; // reflected as "Audio"; nothing sets it
    MathLib::Vector3D Position;
};

DECLARE_COMPONENT(cAudioSource);
