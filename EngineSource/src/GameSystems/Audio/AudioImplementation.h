#pragma once
// The object behind the sound facade: the sound system, the sounds by name, the channels
// still playing (by id, never reused) and the four channel groups by type. Safe to call from the
// asset-loader, scene-load and main threads.

#include "GameSystems/Audio/ChannelGroupType.h"
#include "Math/Vector3D.h"
#include "Platform/SoundSystem.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

class AudioImplementation
{
public:
    static constexpr int MAX_CHANNELS = 300;

    struct SoundEntry
    {
        Platform::Sound* sound = nullptr;
        std::int32_t lastChannelId = 0; // most recent play; 0 until the first
        std::int32_t group = 0;         // as loaded; playback does not use it
    };

    struct ChannelEntry
    {
        CHANNEL_GTYPE group = SFX;
        Platform::Channel channel;
    };

    // Creates the sound system with MAX_CHANNELS channels and the groups BGM, SFX, NARRATION
    // and SFX_PAUSE.
    AudioImplementation();
    // Releases the sounds (name order), the groups (type order), then the system.
    ~AudioImplementation();
    AudioImplementation(const AudioImplementation&) = delete;
    AudioImplementation& operator=(const AudioImplementation&) = delete;

    // The sound system's update, then drops the entries of channels whose plays are over.
    void Update();
    // Creates the sound of name once, from the path the audio-settings manager records for it.
    void LoadSound(const std::string& name, std::int32_t group, bool loop, bool is3D);
    // The new channel's id, or 0 when nothing started.
    std::int32_t PlaySound(const std::string& name, std::int32_t group, float volume,
                           const MathLib::Vector3D& position);
    void StopSound(const std::string& name);
    void SetSoundVolume(std::int32_t group, const std::string& name, float volume);
    void SetSoundLoop(const std::string& name, bool loop);
    void SetSound3D(const std::string& name, bool is3D);
    void SetSound3DPosition(const std::string& name, const MathLib::Vector3D& position);
    void SetGroupVolume(std::int32_t group, float volume);
    void SetGroupPaused(std::int32_t group, bool paused);
    void StopGroup(std::int32_t group, bool all = false);

    // Read-only views of the tables.
    std::int32_t GetNextChannelId() const;
    bool HasSound(const std::string& name) const;
    // The sound's entry (a null sound when name is not loaded).
    SoundEntry GetSoundEntry(const std::string& name) const;
    std::size_t GetChannelCount() const;
    // The channel of an id: a null handle, which answers as stopped, when the id was never
    // handed out or its play ended before the last Update.
    Platform::Channel GetChannel(std::int32_t id) const;
    Platform::ChannelGroup* GetChannelGroup(std::int32_t group) const;
    Platform::SoundSystem* GetSystem() const { return _system; }

private:
    // Lock held; null when name is not loaded.
    SoundEntry* FindSound(const std::string& name);
    Platform::ChannelGroup* FindGroup(std::int32_t group) const;

    std::int32_t _nextChannelId = 1;
    Platform::SoundSystem* _system = nullptr;
    std::map<std::string, SoundEntry> _sounds;
    std::map<std::int32_t, ChannelEntry> _channels;
    std::map<std::int32_t, Platform::ChannelGroup*> _channelGroups;

    // Guards the three tables: the loader thread inserts sounds while others play them.
    mutable std::mutex _mutex;
    // Names whose file could not be loaded and were reported (one line each).
    std::set<std::string> _reportedFailures;
};
