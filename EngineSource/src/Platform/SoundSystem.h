#pragma once
// The sound system under the sound layer: sounds decoded whole into memory at creation, played
// on a fixed pool of channels, each channel in one channel group below a master group, mixed
// in float32 stereo into the audio device (or into a caller's buffer when rendered offline).
// Every call may come from any thread; one lock serialises them with the mixer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{
    class SoundSystem;
    struct SoundMixer;

    enum class SoundResult
    {
        OK,
        INVALID_HANDLE,  // a released object, or a channel that has finished or been stopped
        NOT_INITIALISED, // init has not run, or release has
        FILE_NOT_FOUND,
        BAD_FILE,        // unreadable, truncated or empty sound data
        FILE_NOT_REGULAR, // a folder, a pipe or a device where the file should be
        FILE_TOO_LARGE,  // above the file cap, or decoding to more than ten minutes of stereo
        NO_FREE_CHANNEL, // every channel of the pool is busy
        INVALID_PARAM,
    };

    // Mode flags of a sound. A set of flags given to setMode replaces only the categories it
    // names (looping, dimension); the rest of the mode stays.
    using SoundMode = std::uint32_t;
    constexpr SoundMode SOUND_LOOP_OFF = 1;
    constexpr SoundMode SOUND_LOOP_NORMAL = 2;
    constexpr SoundMode SOUND_2D = 8;
    constexpr SoundMode SOUND_3D = 16;

    struct SoundVector
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    // Distances of the 3D roll-off: gain 1 up to MIN, then MIN / distance, held beyond MAX.
    constexpr float SOUND_3D_MIN_DISTANCE = 1.0f;
    constexpr float SOUND_3D_MAX_DISTANCE = 10000.0f;

    // A decoded sound, owned by its system until release.
    class Sound
    {
    public:
        SoundResult setMode(SoundMode mode);
        SoundResult getMode(SoundMode* mode) const;
        // Length in frames at the file's own rate; channels is 1 or 2 (more are cut to 2).
        SoundResult getFormat(std::uint64_t* frames, int* channels, int* sampleRate) const;
        // Stops every channel playing it and frees it; the pointer is dead afterwards.
        SoundResult release();

    private:
        friend class SoundSystem;
        friend struct SoundMixer;
        Sound() = default;
        SoundSystem* _system = nullptr;
        std::uint32_t _mode = 0; // read and written under the system's lock
        std::uint64_t _frames = 0;
        int _channels = 0;
        int _sampleRate = 0;
        std::vector<float> _samples; // interleaved, _frames * _channels
    };

    class ChannelGroup
    {
    public:
        SoundResult stop();
        SoundResult setPaused(bool paused);
        SoundResult getPaused(bool* paused) const;
        SoundResult setVolume(float volume);
        SoundResult getVolume(float* volume) const;
        const std::string& getName() const { return _name; }
        // Moves its channels to the master group and frees it (not allowed on the master).
        SoundResult release();

    private:
        friend class SoundSystem;
        friend struct SoundMixer;
        ChannelGroup() = default;
        SoundSystem* _system = nullptr;
        std::string _name;
        ChannelGroup* _parent = nullptr; // the master group, or null for the master itself
        bool _paused = false;
        float _volume = 1.0f;
    };

    // A handle to one play of a sound. Once the play has ended, been stopped or its channel
    // reused, every call on the handle does nothing and reports INVALID_HANDLE.
    class Channel
    {
    public:
        Channel() = default;

        SoundResult stop();
        // A paused channel keeps its position and resumes from it.
        SoundResult setPaused(bool paused);
        SoundResult getPaused(bool* paused) const;
        SoundResult setVolume(float volume);
        SoundResult getVolume(float* volume) const;
        // Position in world units; velocity is accepted and not used. No effect on 2D plays.
        SoundResult set3DAttributes(const SoundVector* position, const SoundVector* velocity);
        SoundResult setChannelGroup(ChannelGroup* group);
        SoundResult getChannelGroup(ChannelGroup** group) const;
        // False for a handle whose play is over.
        SoundResult isPlaying(bool* playing) const;
        // Frames of the sound played so far (wrapped for loops).
        SoundResult getPosition(std::uint64_t* frames) const;

        bool isNull() const { return _system == nullptr; }

    private:
        friend class SoundSystem;
        Channel(SoundSystem* system, std::uint32_t slot, std::uint32_t generation)
            : _system(system), _slot(slot), _generation(generation) {}
        SoundSystem* _system = nullptr;
        std::uint32_t _slot = 0;
        std::uint32_t _generation = 0;
    };

    // How a system sends its mix out.
    enum class SoundOutput
    {
        DEVICE,  // SDL's audio device, falling back to SDL's dummy driver when none opens
        OFFLINE, // no device: the mix comes only from renderOffline
    };

    class SoundSystem
    {
    public:
        static constexpr int DEFAULT_SAMPLE_RATE = 48000;

        static SoundResult create(SoundSystem** system);

        // Output of the systems that init opens from now on (tests choose OFFLINE). rate is the
        // offline mix rate in frames per second.
        static void SetDefaultOutput(SoundOutput output, int offlineRate = DEFAULT_SAMPLE_RATE);

        // maxChannels plays at once (at least 1); flags and extraDriverData are accepted and
        // unused. Opens the output chosen by SetDefaultOutput.
        SoundResult init(int maxChannels, std::uint32_t flags, void* extraDriverData);
        // Decodes the whole file (WAV or MP3; "\" separators accepted). exinfo must be null.
        SoundResult createSound(const char* path, SoundMode mode, void* exinfo, Sound** sound);
        // A new group below the master group.
        SoundResult createChannelGroup(const char* name, ChannelGroup** group);
        SoundResult getMasterChannelGroup(ChannelGroup** group);
        // Starts the sound on a free channel in group (the master when null), paused or not.
        // NO_FREE_CHANNEL leaves *channel a null handle.
        SoundResult playSound(Sound* sound, ChannelGroup* group, bool paused, Channel* channel);
        // Per-frame work: frees the channels whose plays have ended.
        SoundResult update();
        // Closes the output, frees every sound, group and channel, then the system itself.
        SoundResult release();

        // Mixes frames of stereo float32 into out (2 * frames values), advancing every play as
        // the device would. Only for a system whose output is OFFLINE.
        SoundResult renderOffline(float* out, std::uint64_t frames);

        // Mix rate in frames per second (0 before init).
        int getOutputRate() const;
        // "offline", the SDL driver's name ("dummy", "disk", "alsa", ...), or "none".
        std::string getDriverName() const;
        // Channels that are playing or paused (not yet ended).
        int getChannelsPlaying() const;

        // The mixer; its internals live in the platform sources.
        SoundMixer& Mixer() { return *_mixer; }

    private:
        friend class Sound;
        friend class ChannelGroup;
        friend class Channel;
        SoundSystem();
        ~SoundSystem();
        std::unique_ptr<SoundMixer> _mixer;
    };
}
