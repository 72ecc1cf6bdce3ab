/*
 * Keeps the sounds, channel groups and channels of one sound system in three tables guarded by one
 * mutex. A sound is stored under its file name, a play puts its channel under a fresh number, and
 * the sound remembers the latest number so that later calls by name can find that channel. Update
 * drops channels that have ended. The Find helpers rely on the mutex being held, while the public
 * methods take it themselves, so a method holding it must not call one that locks.
 */
#include "GameSystems/Audio/AudioImplementation.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "GameSystems/Audio/AudioAssets.h"

#include <iterator>

using Platform::SoundResult;

namespace
{
    constexpr const char* SOURCE = "AudioImplementation";

    struct GroupName
    {
        CHANNEL_GTYPE type;
        const char* name;
    };
    // Creation order.
    constexpr GroupName GROUPS[] = {{BGM, "BGM"}, {SFX, "SFX"}, {NARRATION, "NARRATION"}, {SFX_PAUSE, "SFX_PAUSE"}};

    const char* ReasonOf(SoundResult result)
    {
        switch (result)
        {
        case SoundResult::FILE_NOT_FOUND: return "the file does not exist";
        case SoundResult::BAD_FILE: return "the file is unreadable, truncated or holds no sound";
        case SoundResult::FILE_NOT_REGULAR: return "the path is not a regular file";
        case SoundResult::FILE_TOO_LARGE:
            return "the file is larger than 256 MiB or decodes to more than ten minutes of stereo at 48 kHz";
        case SoundResult::NOT_INITIALISED: return "the sound system is not running";
        default: return "the sound could not be created";
        }
    }
}

AudioImplementation::AudioImplementation()
{
    Platform::SoundSystem::create(&_system);
    _system->init(MAX_CHANNELS, 0, nullptr);
    for (const GroupName& group : GROUPS)
    {
        Platform::ChannelGroup* created = nullptr;
        _system->createChannelGroup(group.name, &created);
        // A group that could not be created is left out of the table; plays into it then give 0
        // and its group calls do nothing.
        if (!ENGINE_ASSERT(created != nullptr && "Channel group creation FAILED."))
            continue;
        _channelGroups.emplace(group.type, created);
    }
}

AudioImplementation::~AudioImplementation()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Sounds and groups are released before the system that created them, and the tables are
    // cleared last so no released pointer stays behind.
    for (auto& [name, entry] : _sounds)
        entry.sound->release();
    for (auto& [type, group] : _channelGroups)
        group->release();
    _system->release();
    _system = nullptr;
    _sounds.clear();
    _channels.clear();
    _channelGroups.clear();
}

void AudioImplementation::Update()
{
    _system->update();
    // The update freed the channels whose plays are over; their entries go with them, or the
    // table would grow by one per play for as long as the game runs. Ids are never handed out
    // again, so a pruned id (a sound's last channel among them) finds nothing and does nothing.
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _channels.begin(); it != _channels.end();)
    {
        // Starts as false, so a handle for which isPlaying writes nothing counts as over.
        bool playing = false;
        it->second.channel.isPlaying(&playing);
        // erase returns the following entry, which keeps the walk valid after a removal.
        it = playing ? std::next(it) : _channels.erase(it);
    }
}

// The caller holds _mutex. Locking here would deadlock, since std::mutex cannot be taken twice by
// one thread.
AudioImplementation::SoundEntry* AudioImplementation::FindSound(const std::string& name)
{
    const auto found = _sounds.find(name);
    return found != _sounds.end() ? &found->second : nullptr;
}

// Also needs _mutex held. Null for a number without a group, which callers treat as nothing to do.
Platform::ChannelGroup* AudioImplementation::FindGroup(std::int32_t group) const
{
    const auto found = _channelGroups.find(group);
    return found != _channelGroups.end() ? found->second : nullptr;
}

// Works in three stages: look for the name under the lock, find and decode the file without it,
// then lock again to store the result. The name has to be looked up a second time because the
// table may have changed in between.
void AudioImplementation::LoadSound(const std::string& name, std::int32_t group, bool loop, bool is3D)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (FindSound(name) != nullptr)
            return;
    }
    // Neither the manager's look-up nor the decoding holds the lock: plays go on meanwhile.
    const std::string path = AudioAssets::GetSoundFile(name);
    // A name the look-up does not know is skipped without a diagnostic.
    if (path.empty())
        return;
    // One flag from each pair: a looping sound that is not 3D gets SOUND_2D with
    // SOUND_LOOP_NORMAL.
    const Platform::SoundMode mode = (is3D ? Platform::SOUND_3D : Platform::SOUND_2D) |
                                     (loop ? Platform::SOUND_LOOP_NORMAL : Platform::SOUND_LOOP_OFF);
    Platform::Sound* sound = nullptr;
    const SoundResult result = _system->createSound(path.c_str(), mode, nullptr, &sound);
    std::lock_guard<std::mutex> lock(_mutex);
    if (sound == nullptr)
    {
        // insert reports true only for a new name, so a file that keeps failing is tried on each
        // call but reported once.
        if (_reportedFailures.insert(name).second)
            Debug::Diagnostic(SOURCE, "Sound \"" + name + "\" could not be loaded from \"" + path + "\": " +
                                          ReasonOf(result) + ".");
        return;
    }
    if (FindSound(name) != nullptr)
    {
        // Another thread loaded it meanwhile; its sound and mode stay.
        sound->release();
        return;
    }
    // The 0 means not played yet; channel ids start at 1.
    _sounds.emplace(name, SoundEntry{sound, 0, group});
    // A line of its own, through the shared output lock: the loader thread announces sounds
    // while others write their diagnostics.
    Debug::WriteLine("Created Successfully");
}

// Starts the channel paused, sets it up, then lets it run, so nothing is heard with the wrong
// volume, position or group. An unknown sound, an unknown group or a failed start gives 0 and uses
// up no id.
std::int32_t AudioImplementation::PlaySound(const std::string& name, std::int32_t group, float volume,
                                            const MathLib::Vector3D& position)
{
    std::lock_guard<std::mutex> lock(_mutex);
    SoundEntry* entry = FindSound(name);
    if (entry == nullptr)
        return 0;
    Platform::ChannelGroup* channelGroup = FindGroup(group);
    if (channelGroup == nullptr)
        return 0;
    Platform::Channel channel;
    if (_system->playSound(entry->sound, nullptr, true, &channel) != SoundResult::OK || channel.isNull())
        return 0;
    Platform::SoundMode mode = 0;
    // The mode is read at each play, which is how SetSound3D affects later plays. The position is
    // passed on only for a 3D sound.
    entry->sound->getMode(&mode);
    if (mode & Platform::SOUND_3D)
    {
        const Platform::SoundVector at{position.x, position.y, position.z};
        channel.set3DAttributes(&at, nullptr);
    }
    channel.setVolume(volume);
    // Into its group before it is unpaused, so a play into a paused group stays silent.
    ENGINE_ASSERT(channelGroup != nullptr && "Channel group HAS FAILED.");
    channel.setChannelGroup(channelGroup);
    channel.setPaused(false);
    const std::int32_t id = _nextChannelId;
    _channels.emplace(id, ChannelEntry{static_cast<CHANNEL_GTYPE>(group), channel});
    // Replaces the previous id. After two plays with ids 1 and 2, StopSound ends channel 2, while
    // channel 1 plays on and can be stopped only through its group.
    entry->lastChannelId = id;
    ++_nextChannelId;
    return id;
}

void AudioImplementation::StopSound(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    SoundEntry* entry = FindSound(name);
    if (entry == nullptr || entry->lastChannelId == 0)
        return;
    if (!ENGINE_ASSERT(!(entry->lastChannelId > _nextChannelId) && "Channel ID more than the given one!"))
        return;
    // The id may be gone already if the play ended and Update removed it. A channel stopped here
    // keeps its entry until Update finds it no longer playing.
    const auto found = _channels.find(entry->lastChannelId);
    if (found != _channels.end())
        found->second.channel.stop();
}

// The group argument is ignored; the name alone picks the channel. A sound not played yet needs no
// test of its own, as id 0 is not in the table.
void AudioImplementation::SetSoundVolume(std::int32_t, const std::string& name, float volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    SoundEntry* entry = FindSound(name);
    if (entry == nullptr)
        return;
    const auto found = _channels.find(entry->lastChannelId);
    if (found != _channels.end())
        found->second.channel.setVolume(volume);
}

void AudioImplementation::SetSoundLoop(const std::string& name, bool loop)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (SoundEntry* entry = FindSound(name))
        entry->sound->setMode(loop ? Platform::SOUND_LOOP_NORMAL : Platform::SOUND_LOOP_OFF);
}

void AudioImplementation::SetSound3D(const std::string& name, bool is3D)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Changes the sound, not its running channels' entries; PlaySound reads the new mode at the
    // next play.
    if (SoundEntry* entry = FindSound(name))
        entry->sound->setMode(is3D ? Platform::SOUND_3D : Platform::SOUND_2D);
}

void AudioImplementation::SetSound3DPosition(const std::string& name, const MathLib::Vector3D& position)
{
    std::lock_guard<std::mutex> lock(_mutex);
    SoundEntry* entry = FindSound(name);
    if (entry == nullptr || entry->lastChannelId == 0)
        return;
    // The sound's mode is not looked at here, unlike in PlaySound.
    const auto found = _channels.find(entry->lastChannelId);
    if (found == _channels.end())
        return;
    const Platform::SoundVector at{position.x, position.y, position.z};
    found->second.channel.set3DAttributes(&at, nullptr);
}

void AudioImplementation::SetGroupVolume(std::int32_t group, float volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (Platform::ChannelGroup* found = FindGroup(group))
        found->setVolume(volume);
}

void AudioImplementation::SetGroupPaused(std::int32_t group, bool paused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (Platform::ChannelGroup* found = FindGroup(group))
        found->setPaused(paused);
}

void AudioImplementation::StopGroup(std::int32_t group, bool all)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // With all set, group is not read, so its value does not matter.
    if (all)
    {
        for (auto& [type, channelGroup] : _channelGroups)
            channelGroup->stop();
        return;
    }
    if (Platform::ChannelGroup* found = FindGroup(group))
        found->stop();
}

std::int32_t AudioImplementation::GetNextChannelId() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _nextChannelId;
}

bool AudioImplementation::HasSound(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _sounds.count(name) != 0;
}

AudioImplementation::SoundEntry AudioImplementation::GetSoundEntry(const std::string& name) const
{
    // Returns a copy, so the caller can read it after the lock is gone. An unknown name gives a
    // default entry.
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _sounds.find(name);
    return found != _sounds.end() ? found->second : SoundEntry{};
}

std::size_t AudioImplementation::GetChannelCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Counts channels that have ended since the last Update too, as their entries are still in the
    // table.
    return _channels.size();
}

Platform::Channel AudioImplementation::GetChannel(std::int32_t id) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _channels.find(id);
    return found != _channels.end() ? found->second.channel : Platform::Channel();
}

Platform::ChannelGroup* AudioImplementation::GetChannelGroup(std::int32_t group) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The locked counterpart of FindGroup for callers outside; the methods here use FindGroup
    // because they already hold the mutex.
    return FindGroup(group);
}
