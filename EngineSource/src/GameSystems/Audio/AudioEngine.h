#pragma once
// The sound facade: one instance for the life of the program, reached through its global
// pointer. Every operation but Init does nothing (PlaySound gives 0) before Init and after
// Shutdown. Volumes are 0 to 1.

#include "GameSystems/Audio/ChannelGroupType.h"
#include "Math/Vector3D.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

class AudioImplementation;

class AudioEngine
{
public:
    AudioEngine();
    // Destroys a remaining implementation as Shutdown does.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Creates a new implementation, destroying the one held before.
    void Init();
    void Update();
    void Shutdown();

    // Creates the sound of a sound file name once: a later call with other flags keeps the first.
    void LoadSound(const std::string& name, std::int32_t group, bool loop, bool is3D);
    // Starts a new channel of the sound in group at (0, 0, 0); the channel's id (from 1), or 0.
    std::int32_t PlaySound(const std::string& name, std::int32_t group, float volume);
    // The per-sound calls act on the sound's most recent channel only.
    void StopSound(const std::string& name);
    void SetSoundVolume(std::int32_t group, const std::string& name, float volume);
    void SetSound3DPosition(const std::string& name, const MathLib::Vector3D& position);
    // Mode changes apply to the sound's later plays.
    void SetSoundLoop(const std::string& name, bool loop);
    void SetSound3D(const std::string& name, bool is3D);
    void SetGroupVolume(std::int32_t group, float volume);
    void SetGroupPaused(std::int32_t group, bool paused);
    // Stops every channel of group, or of every group when all is set.
    void StopGroup(std::int32_t group, bool all = false);

    // The implementation, or null outside Init .. Shutdown. For inspection only.
    AudioImplementation* GetImplementation() const { return _impl.get(); }

    // The program's facade, set by the program entry; null before.
    static AudioEngine* Get();
    static void SetInstance(AudioEngine* engine);

    // Shared by the options screens: music, sound effects (SFX and SFX_PAUSE), narration.
    float _bgmVolume = 1.0f;
    float _sfxVolume = 1.0f;
    float _narrationVolume = 1.0f;

private:
    std::unique_ptr<AudioImplementation> _impl;
    // Operations share it; Init and Shutdown take it alone, so no call sees a dying implementation.
    mutable std::shared_mutex _implMutex;
};
