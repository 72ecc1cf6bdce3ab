// The sound system's tables, its mixer and its SDL audio output.

#include "Platform/SoundSystem.h"

#include "Platform/SoundDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform
{
    namespace
    {
        // Fixed-point play positions: frames in the high 32 bits, the fraction in the low ones.
        constexpr int POSITION_FRACTION_BITS = 32;
        constexpr std::uint64_t POSITION_ONE = std::uint64_t{1} << POSITION_FRACTION_BITS;
        constexpr std::uint64_t POSITION_FRACTION_MASK = POSITION_ONE - 1;
        // This is 2 to the power of -32, which maps the low 32 bits of a position to a fraction
        // from 0 to 1: 0x80000000 becomes 0.5.
        constexpr float FRACTION_SCALE = 1.0f / 4294967296.0f;

        constexpr int OUTPUT_CHANNELS = 2;
        // Frames per callback asked of the device. At 48 kHz, 1024 frames last about 21 ms, which
        // is also how long a changed volume or a new play may wait for the next mix.
        constexpr Uint16 DEVICE_BUFFER_FRAMES = 1024;
        constexpr SoundMode LOOP_BITS = SOUND_LOOP_OFF | SOUND_LOOP_NORMAL;
        constexpr SoundMode DIMENSION_BITS = SOUND_2D | SOUND_3D;

        // Guards the two defaults below. SoundSystem::init copies them once, so a later
        // SetDefaultOutput affects only systems initialised after it.
        std::mutex g_defaultsMutex;
        SoundOutput g_defaultOutput = SoundOutput::DEVICE;
        int g_offlineRate = SoundSystem::DEFAULT_SAMPLE_RATE;

        // Systems holding an SDL audio device: the dummy fallback restarts SDL's audio
        // subsystem, which only one device holder may do.
        std::mutex g_deviceMutex;
        int g_openDevices = 0;

        SoundMode NormalisedMode(SoundMode mode)
        {
            // Reduces any flag set to exactly one loop bit and one dimension bit. If both of a
            // pair are given, looping and 3D win; if neither is given, the result is no loop and
            // 2D.
            SoundMode result = (mode & SOUND_LOOP_NORMAL) ? SOUND_LOOP_NORMAL : SOUND_LOOP_OFF;
            result |= (mode & SOUND_3D) ? SOUND_3D : SOUND_2D;
            return result;
        }

        // out and in never overlap: the output block and a sound's samples are separate buffers.
        void AddScaled(float* __restrict out, const float* __restrict in, std::uint64_t count, float gain)
        {
            // The count is in floats, not frames, so a stereo caller passes twice its frame count.
            for (std::uint64_t i = 0; i < count; ++i)
                out[i] += in[i] * gain;
        }

        // Here the count is in source frames: each input sample goes to the left and right output,
        // so out must have room for twice that many floats.
        void AddMonoScaled(float* __restrict out, const float* __restrict in, std::uint64_t count, float gain)
        {
            for (std::uint64_t i = 0; i < count; ++i)
            {
                out[2 * i] += in[i] * gain;
                out[2 * i + 1] += in[i] * gain;
            }
        }

        // NaN becomes 1.
        void ClampToUnit(float* __restrict samples, std::uint64_t count)
        {
            // Both loops share i: the vector loop takes whole groups of four and the scalar loop
            // the rest. With a count of 10, samples 0 to 7 go through SSE and 8 and 9 one by one.
            std::uint64_t i = 0;
#if defined(__SSE2__)
            // The compiler keeps the scalar form's NaN and signed-zero rules and will not use
            // min/max itself; four at a time here halves the cost of a one-voice mix.
            const __m128 high = _mm_set1_ps(1.0f);
            const __m128 low = _mm_set1_ps(-1.0f);
            // The operand order is part of the NaN rule. _mm_min_ps returns its second operand
            // when either is NaN, so high must stay second for NaN to become 1 as in the scalar
            // loop.
            for (; i + 4 <= count; i += 4)
                _mm_storeu_ps(samples + i, _mm_max_ps(_mm_min_ps(_mm_loadu_ps(samples + i), high), low));
#endif
            for (; i < count; ++i)
            {
                float v = samples[i];
                // A comparison with NaN is false, so NaN takes the 1.0f branch here and passes the
                // lower bound unchanged.
                v = v < 1.0f ? v : 1.0f;
                samples[i] = v > -1.0f ? v : -1.0f;
            }
        }

        // Gain falls with the inverse of the distance from the origin, so the position is taken
        // relative to the listener. It is 1 up to the minimum distance and 0.5 at twice that, and
        // stops falling at the maximum distance, so a far sound keeps a small constant gain.
        float Attenuation(const SoundVector& p)
        {
            const float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (!(distance > SOUND_3D_MIN_DISTANCE)) // also NaN
                return 1.0f;
            return SOUND_3D_MIN_DISTANCE / std::min(distance, SOUND_3D_MAX_DISTANCE);
        }
    }

    // One playback slot. It goes from free to active in playSound, to ended when the mixer runs
    // out of samples, and back to free through SoundMixer::Free. A Channel refers to it by slot
    // index and generation, never by pointer, so a handle may outlive the play. The sound and
    // group pointers are not owned; releasing a sound or group clears or redirects them first.
    struct SoundVoice
    {
        bool active = false; // the slot holds a play (running, paused or ended)
        bool ended = false;  // the play is over; the slot is freed by update or a later play
        // Raised whenever the slot is freed, so a Channel kept from an earlier play no longer
        // matches and is answered with INVALID_HANDLE.
        std::uint32_t generation = 1;
        Sound* sound = nullptr;
        ChannelGroup* group = nullptr;
        bool paused = false;
        // Copied from the sound's mode when the play starts, as is is3D, so Sound::setMode changes
        // later plays and leaves running ones alone.
        bool loop = false;
        bool is3D = false;
        float volume = 1.0f;
        float attenuation = 1.0f;
        std::uint64_t position = 0; // fixed point, in frames of the sound
        std::uint64_t step = 0;     // position advance per output frame
    };

    // State shared by the public calls and the audio callback. Calls change voices, groups and
    // sounds under mutex; the callback or renderOffline takes the same mutex and mixes one block
    // from them. A long hold therefore delays the sound output. The methods that touch voices,
    // sounds or groups expect the lock to be held already, except DeviceCallback, which takes it
    // itself. StartDevice and StopDevice use g_deviceMutex instead and are called without the
    // mixer's lock.
    struct SoundMixer
    {
        mutable std::mutex mutex;
        SoundSystem* owner = nullptr;
        bool initialised = false;
        SoundOutput output = SoundOutput::DEVICE;
        int rate = 0;
        std::string driver = "none";
        SDL_AudioDeviceID device = 0;
        bool startedSubsystem = false; // SDL_InitSubSystem(SDL_INIT_AUDIO) succeeded for us
        bool startedDirect = false;    // SDL_AudioInit("dummy") was called by us
        std::vector<SoundVoice> voices;
        std::size_t activeVoices = 0; // slots holding a play; the mix stops scanning after them
        // Held by unique_ptr because callers and voices keep raw pointers to the objects: the
        // vector may move its elements as it grows, while the objects stay where they are.
        std::vector<std::unique_ptr<Sound>> sounds;
        std::vector<std::unique_ptr<ChannelGroup>> groups; // [0] is the master group

        // Null before init, when no group exists yet.
        ChannelGroup* Master() { return groups.empty() ? nullptr : groups.front().get(); }

        // Compares addresses only and never reads through the pointer, so even a handle to a
        // released sound can be tested and refused.
        bool OwnsSound(const Sound* sound) const
        {
            for (const auto& s : sounds)
                if (s.get() == sound)
                    return true;
            return false;
        }

        bool OwnsGroup(const ChannelGroup* group) const
        {
            for (const auto& g : groups)
                if (g.get() == group)
                    return true;
            return false;
        }

        // Resolves a channel handle, or gives null if the slot is out of range, free, ended or
        // reused since. The pointer is valid only while the lock is held. An ended play counts as
        // gone even before its slot is freed.
        SoundVoice* Find(std::uint32_t slot, std::uint32_t generation)
        {
            if (slot >= voices.size())
                return nullptr;
            SoundVoice& voice = voices[slot];
            if (!voice.active || voice.ended || voice.generation != generation)
                return nullptr;
            return &voice;
        }

        // Clears the slot but carries the generation on, raised by one, which invalidates every
        // copy of the old handle. The active count is lowered before the reset wipes the flag it
        // depends on.
        void Free(SoundVoice& voice)
        {
            if (voice.active)
                --activeVoices;
            const std::uint32_t next = voice.generation + 1;
            voice = SoundVoice{};
            voice.generation = next == 0 ? 1 : next; // 0 never names a live play
        }

        // A paused group silences everything below it, so the walk goes up to the master. The
        // voice's own flag is tested separately in Mix.
        static bool GroupPaused(const ChannelGroup* group)
        {
            for (; group != nullptr; group = group->_parent)
                if (group->_paused)
                    return true;
            return false;
        }

        // Volumes multiply along the chain: a group at 0.5 under a master at 0.5 gives 0.25.
        static float GroupVolume(const ChannelGroup* group)
        {
            float volume = 1.0f;
            for (; group != nullptr; group = group->_parent)
                volume *= group->_volume;
            return volume;
        }

        // Adds one voice into out (stereo, frames long). Lock held.
        void MixVoice(SoundVoice& voice, float* out, std::uint64_t frames)
        {
            const Sound& sound = *voice.sound;
            const float* src = sound._samples.data();
            const std::uint64_t length = sound._frames;
            // The shift needs a length below 2 to the power of 32 frames. The decoder's limit of
            // 57,600,000 samples keeps it far below that. Sounds without frames are refused by the
            // decoder, so the modulo further down never divides by zero.
            const std::uint64_t end = length << POSITION_FRACTION_BITS;
            const int channels = sound._channels;
            // Worked out once per block, so a volume or distance change is heard from the next
            // block on.
            const float gain = voice.volume * GroupVolume(voice.group) * (voice.is3D ? voice.attenuation : 1.0f);
            std::uint64_t written = 0;
            while (written < frames)
            {
                if (voice.position >= end)
                {
                    // The end is noticed only when another frame is wanted. A one-shot that fills
                    // a block exactly to its last frame is marked ended in the following mix and
                    // counts as playing until then.
                    if (!voice.loop)
                    {
                        voice.ended = true;
                        return;
                    }
                    // The remainder is kept instead of going back to 0, so the loop does not
                    // drift: with 100 frames, position 100.25 continues at 0.25. It also covers a
                    // step longer than the whole sound.
                    voice.position %= end;
                }
                float* o = out + written * OUTPUT_CHANNELS;
                // Both conditions are needed: a step of exactly one frame, and a position without
                // a fraction. Then each output frame is a source frame and no interpolation is
                // required.
                if (voice.step == POSITION_ONE && (voice.position & POSITION_FRACTION_MASK) == 0)
                {
                    // Same rate, on a frame: a straight scaled add the compiler vectorises.
                    const std::uint64_t index = voice.position >> POSITION_FRACTION_BITS;
                    // Stops at the end of the block or of the sound, whichever is nearer. With
                    // 1024 frames wanted and 300 left in the sound, 300 are added and the outer
                    // loop then wraps or ends the voice.
                    const std::uint64_t count = std::min(frames - written, length - index);
                    if (channels == 1)
                        AddMonoScaled(o, src + index, count, gain);
                    else
                        AddScaled(o, src + index * 2, count * 2, gain);
                    voice.position += count << POSITION_FRACTION_BITS;
                    written += count;
                    continue;
                }
                // Resampling: linear between this frame and the next; the first frame follows
                // the last one of a loop, silence follows the last one of a one-shot.
                while (written < frames && voice.position < end)
                {
                    // At position 2.25 the index is 2 and t is 0.25. With samples 0.4 and 0.8 in
                    // frames 2 and 3, the value before gain is 0.4 + 0.4 * 0.25 = 0.5.
                    const std::uint64_t index = voice.position >> POSITION_FRACTION_BITS;
                    const float t = static_cast<float>(voice.position & POSITION_FRACTION_MASK) * FRACTION_SCALE;
                    const bool last = index + 1 >= length;
                    const std::uint64_t next = last ? 0 : index + 1;
                    for (int c = 0; c < OUTPUT_CHANNELS; ++c)
                    {
                        // A mono sound has only sample 0 in each frame, so both output channels
                        // read it.
                        const int sc = channels == 1 ? 0 : c;
                        const float a = src[index * channels + sc];
                        const float b = (last && !voice.loop) ? 0.0f : src[next * channels + sc];
                        out[written * OUTPUT_CHANNELS + c] += (a + (b - a) * t) * gain;
                    }
                    voice.position += voice.step;
                    ++written;
                }
            }
        }

        // Lock held.
        void Mix(float* out, std::uint64_t frames)
        {
            // The block is cleared first because voices only add to it; it also makes the output
            // silent when nothing plays.
            std::fill(out, out + frames * OUTPUT_CHANNELS, 0.0f);
            std::size_t seen = 0;
            for (SoundVoice& voice : voices)
            {
                if (seen == activeVoices)
                    break;
                if (!voice.active)
                    continue;
                // Counted before the paused and ended tests, because activeVoices includes those
                // slots too. Counting only audible voices would keep the scan from stopping early.
                ++seen;
                if (voice.ended || voice.paused || GroupPaused(voice.group))
                    continue;
                MixVoice(voice, out, frames);
            }
            // Clamped once, after all voices are summed: 0.8 and 0.7 together give 1.5 and leave
            // as 1. Clamping each voice would not bound the sum.
            ClampToUnit(out, frames * OUTPUT_CHANNELS);
        }

        void StopVoicesWhere(const Sound* sound, const ChannelGroup* group)
        {
            // A null argument switches its criterion off, so callers pass one of the two. A group
            // must match exactly; voices in groups below it are left alone.
            for (SoundVoice& voice : voices)
                if (voice.active && ((sound != nullptr && voice.sound == sound) || (group != nullptr && voice.group == group)))
                    Free(voice);
        }

        // Called by SDL on its audio thread. The length is in bytes and a stereo float frame takes
        // 8, so 8192 bytes are 1024 frames.
        static void SDLCALL DeviceCallback(void* userdata, Uint8* stream, int length)
        {
            SoundMixer* mixer = static_cast<SoundMixer*>(userdata);
            std::lock_guard<std::mutex> lock(mixer->mutex);
            mixer->Mix(reinterpret_cast<float*>(stream),
                       static_cast<std::uint64_t>(length) / (sizeof(float) * OUTPUT_CHANNELS));
        }

        bool OpenDevice()
        {
            SDL_AudioSpec want;
            SDL_zero(want);
            want.freq = SoundSystem::DEFAULT_SAMPLE_RATE;
            want.format = AUDIO_F32SYS;
            want.channels = OUTPUT_CHANNELS;
            want.samples = DEVICE_BUFFER_FRAMES;
            want.callback = &SoundMixer::DeviceCallback;
            want.userdata = this;
            SDL_AudioSpec have;
            SDL_zero(have);
            // SDL converts format and channel layout; the mixer resamples to whatever rate opens.
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
            if (device == 0)
                return false;
            // The device may open at another rate than requested. The rate it reports is the one
            // to keep, since playSound derives each voice's step from it.
            rate = have.freq;
            const char* name = SDL_GetCurrentAudioDriver();
            driver = name != nullptr ? name : "none";
            return true;
        }

        void StartDevice()
        {
            // Held across the whole attempt, so that no other system can open a device between the
            // test of g_openDevices and the restart of the audio subsystem.
            std::lock_guard<std::mutex> lock(g_deviceMutex);
            startedSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (startedSubsystem && OpenDevice())
            {
                ++g_openDevices;
                return;
            }
            // No device: run on SDL's dummy driver so every call keeps working, silently. Only
            // when no other system holds a device, since the restart would close it.
            if (g_openDevices == 0)
            {
                // Ends the real driver before the dummy one starts. startedSubsystem stays true on
                // this path, because SDL still counts the subsystem as started and StopDevice must
                // give that start back.
                if (startedSubsystem)
                    SDL_AudioQuit();
                else
                    startedDirect = true;
                if (SDL_AudioInit("dummy") == 0 && OpenDevice())
                {
                    ++g_openDevices;
                    return;
                }
            }
            // Reached when even the dummy driver failed or could not be tried. The rate still has
            // to be nonzero, as playSound divides by it.
            rate = SoundSystem::DEFAULT_SAMPLE_RATE;
            driver = "none";
        }

        void StopDevice()
        {
            std::lock_guard<std::mutex> lock(g_deviceMutex);
            if (device != 0)
            {
                // Waits for a running callback, which takes the mixer's lock: not held here.
                SDL_CloseAudioDevice(device);
                device = 0;
                --g_openDevices;
            }
            // Undoes whichever start was made, after the device is closed. The flags are then
            // cleared, so a second call does nothing.
            if (startedSubsystem)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            else if (startedDirect)
                SDL_AudioQuit();
            startedSubsystem = false;
            startedDirect = false;
        }
    };

    // ---- defaults ----

    void SoundSystem::SetDefaultOutput(SoundOutput output, int offlineRate)
    {
        std::lock_guard<std::mutex> lock(g_defaultsMutex);
        g_defaultOutput = output;
        // Zero or a negative rate falls back to the default, which keeps the later division by the
        // rate valid.
        g_offlineRate = offlineRate > 0 ? offlineRate : DEFAULT_SAMPLE_RATE;
    }

    // ---- system ----

    SoundSystem::SoundSystem() : _mixer(new SoundMixer) { _mixer->owner = this; }
    SoundSystem::~SoundSystem() = default;

    SoundResult SoundSystem::create(SoundSystem** system)
    {
        if (system == nullptr)
            return SoundResult::INVALID_PARAM;
        *system = new SoundSystem();
        return SoundResult::OK;
    }

    SoundResult SoundSystem::init(int maxChannels, std::uint32_t, void*)
    {
        if (maxChannels < 1)
            return SoundResult::INVALID_PARAM;
        SoundOutput output;
        int offlineRate;
        {
            // The defaults are copied and their lock released before the mixer's lock is taken, so
            // the two are never held together.
            std::lock_guard<std::mutex> lock(g_defaultsMutex);
            output = g_defaultOutput;
            offlineRate = g_offlineRate;
        }
        {
            std::lock_guard<std::mutex> lock(_mixer->mutex);
            if (_mixer->initialised)
                return SoundResult::INVALID_PARAM;
            // The number of slots is fixed here until release. A Channel stores an index into this
            // vector, and playSound returns NO_FREE_CHANNEL when all are busy instead of growing
            // it.
            _mixer->voices.assign(static_cast<std::size_t>(maxChannels), SoundVoice{});
            std::unique_ptr<ChannelGroup> master(new ChannelGroup());
            master->_system = this;
            master->_name = "Master";
            _mixer->groups.push_back(std::move(master));
            _mixer->output = output;
            _mixer->initialised = true;
            // Offline output never touches SDL: time moves only when renderOffline is called.
            if (output == SoundOutput::OFFLINE)
            {
                _mixer->rate = offlineRate;
                _mixer->driver = "offline";
                return SoundResult::OK;
            }
        }
        _mixer->StartDevice();
        // SDL opens devices paused, so the callback first runs after this call, with the rate
        // already set. Without a device init still returns OK: plays are accepted, but nothing
        // mixes them, so their positions stand still.
        if (_mixer->device != 0)
            SDL_PauseAudioDevice(_mixer->device, 0);
        return SoundResult::OK;
    }

    SoundResult SoundSystem::createSound(const char* path, SoundMode mode, void* exinfo, Sound** sound)
    {
        if (sound == nullptr || path == nullptr || exinfo != nullptr)
            return SoundResult::INVALID_PARAM;
        *sound = nullptr;
        {
            // Tested before decoding so that an uninitialised system does not read a whole file
            // for nothing.
            std::lock_guard<std::mutex> lock(_mixer->mutex);
            if (!_mixer->initialised)
                return SoundResult::NOT_INITIALISED;
        }
        // Decoding takes long: done outside the lock so playback and the mixer go on meanwhile.
        DecodedSound decoded;
        std::string error;
        const DecodeStatus status = DecodeSoundFile(path, decoded, error);
        if (status != DecodeStatus::OK)
        {
            switch (status)
            {
            case DecodeStatus::NOT_FOUND: return SoundResult::FILE_NOT_FOUND;
            case DecodeStatus::NOT_REGULAR: return SoundResult::FILE_NOT_REGULAR;
            case DecodeStatus::TOO_LARGE: return SoundResult::FILE_TOO_LARGE;
            default: return SoundResult::BAD_FILE;
            }
        }
        // Filled in completely before it joins the list, so no lock is needed up to there. On an
        // early return the unique_ptr deletes it and the caller's pointer stays null.
        std::unique_ptr<Sound> created(new Sound());
        created->_system = this;
        created->_mode = NormalisedMode(mode);
        created->_frames = decoded.frames;
        created->_channels = decoded.channels;
        created->_sampleRate = decoded.sampleRate;
        created->_samples = std::move(decoded.samples);
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        if (!_mixer->initialised)
            return SoundResult::NOT_INITIALISED;
        *sound = created.get();
        _mixer->sounds.push_back(std::move(created));
        return SoundResult::OK;
    }

    SoundResult SoundSystem::createChannelGroup(const char* name, ChannelGroup** group)
    {
        if (group == nullptr)
            return SoundResult::INVALID_PARAM;
        *group = nullptr;
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        if (!_mixer->initialised)
            return SoundResult::NOT_INITIALISED;
        std::unique_ptr<ChannelGroup> created(new ChannelGroup());
        created->_system = this;
        created->_name = name != nullptr ? name : "";
        // Each group made here hangs directly below the master, which is how the master's volume
        // and pause reach it.
        created->_parent = _mixer->Master();
        *group = created.get();
        _mixer->groups.push_back(std::move(created));
        return SoundResult::OK;
    }

    SoundResult SoundSystem::getMasterChannelGroup(ChannelGroup** group)
    {
        if (group == nullptr)
            return SoundResult::INVALID_PARAM;
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        *group = _mixer->Master();
        return *group != nullptr ? SoundResult::OK : SoundResult::NOT_INITIALISED;
    }

    SoundResult SoundSystem::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel* channel)
    {
        if (channel == nullptr)
            return SoundResult::INVALID_PARAM;
        *channel = Channel();
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        if (!_mixer->initialised)
            return SoundResult::NOT_INITIALISED;
        // Ownership is tested before anything is read from the pointers, so released objects and
        // those of another system are refused.
        if (sound == nullptr || !_mixer->OwnsSound(sound) || (group != nullptr && !_mixer->OwnsGroup(group)))
            return SoundResult::INVALID_HANDLE;
        std::vector<SoundVoice>& voices = _mixer->voices;
        // Takes the lowest free slot, which keeps active voices near the front, where Mix finds
        // them all after a short scan.
        auto free = std::find_if(voices.begin(), voices.end(), [](const SoundVoice& v) { return !v.active; });
        if (free == voices.end())
        {
            // Reclaim an ended play before giving up.
            free = std::find_if(voices.begin(), voices.end(), [](const SoundVoice& v) { return v.ended; });
            if (free == voices.end())
                return SoundResult::NO_FREE_CHANNEL;
            // Freeing raises the generation and lowers activeVoices; the increment below then
            // counts the slot once and not twice.
            _mixer->Free(*free);
        }
        SoundVoice& voice = *free;
        // Position, volume and attenuation need no setting: a free slot is already at its defaults
        // of 0, 1 and 1.
        voice.active = true;
        ++_mixer->activeVoices;
        voice.sound = sound;
        voice.group = group != nullptr ? group : _mixer->Master();
        // Set under the same lock that makes the voice active. A play started paused is not mixed
        // at all before the caller has set its volume or position and unpauses it.
        voice.paused = paused;
        voice.loop = (sound->_mode & SOUND_LOOP_NORMAL) != 0;
        voice.is3D = (sound->_mode & SOUND_3D) != 0;
        // Source frames per output frame in fixed point. A 22050 Hz sound on a 44100 Hz output
        // gets 0x80000000, half a frame, and equal rates give exactly POSITION_ONE and so the fast
        // path. The decoder's 384000 Hz limit keeps the shift within 64 bits.
        voice.step = (static_cast<std::uint64_t>(sound->_sampleRate) << POSITION_FRACTION_BITS) /
                     static_cast<std::uint64_t>(_mixer->rate);
        *channel = Channel(this, static_cast<std::uint32_t>(free - voices.begin()), voice.generation);
        return SoundResult::OK;
    }

    SoundResult SoundSystem::update()
    {
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        if (!_mixer->initialised)
            return SoundResult::NOT_INITIALISED;
        // Returns ended slots to the free pool. playSound can also reclaim them, but until one of
        // the two happens Mix still counts them in its scan.
        for (SoundVoice& voice : _mixer->voices)
            if (voice.active && voice.ended)
                _mixer->Free(voice);
        return SoundResult::OK;
    }

    SoundResult SoundSystem::release()
    {
        // Comes first and without the mixer's lock: closing the device waits for a running
        // callback, which needs that lock. After it no audio thread can reach the tables being
        // cleared.
        _mixer->StopDevice();
        {
            std::lock_guard<std::mutex> lock(_mixer->mutex);
            _mixer->voices.clear();
            _mixer->activeVoices = 0;
            _mixer->sounds.clear();
            _mixer->groups.clear();
            _mixer->initialised = false;
        }
        // Follows the inner block so that the lock is released before the mutex is destroyed. The
        // system and all its sounds, groups and channels are unusable from here on.
        delete this;
        return SoundResult::OK;
    }

    SoundResult SoundSystem::renderOffline(float* out, std::uint64_t frames)
    {
        // A null buffer is accepted when no frames are wanted. Otherwise it must hold two floats
        // per frame.
        if (out == nullptr && frames > 0)
            return SoundResult::INVALID_PARAM;
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        if (!_mixer->initialised)
            return SoundResult::NOT_INITIALISED;
        // With a device the callback is what advances the voices; rendering here as well would
        // take frames away from it.
        if (_mixer->output != SoundOutput::OFFLINE)
            return SoundResult::INVALID_PARAM;
        _mixer->Mix(out, frames);
        return SoundResult::OK;
    }

    int SoundSystem::getOutputRate() const
    {
        // Gives 0 before init has run.
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        return _mixer->rate;
    }

    std::string SoundSystem::getDriverName() const
    {
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        return _mixer->driver;
    }

    int SoundSystem::getChannelsPlaying() const
    {
        std::lock_guard<std::mutex> lock(_mixer->mutex);
        // Paused plays are counted; ended ones are not, even if update has not freed them yet.
        return static_cast<int>(std::count_if(_mixer->voices.begin(), _mixer->voices.end(),
                                              [](const SoundVoice& v) { return v.active && !v.ended; }));
    }

    // ---- sound ----

    SoundResult Sound::setMode(SoundMode mode)
    {
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        // Each pair changes only if the caller names one of its bits, so passing just SOUND_3D
        // leaves looping as it was. If both bits of a pair are given, looping or 3D wins.
        if (mode & LOOP_BITS)
            _mode = (_mode & ~LOOP_BITS) | ((mode & SOUND_LOOP_NORMAL) ? SOUND_LOOP_NORMAL : SOUND_LOOP_OFF);
        if (mode & DIMENSION_BITS)
            _mode = (_mode & ~DIMENSION_BITS) | ((mode & SOUND_3D) ? SOUND_3D : SOUND_2D);
        return SoundResult::OK;
    }

    SoundResult Sound::getMode(SoundMode* mode) const
    {
        if (mode == nullptr)
            return SoundResult::INVALID_PARAM;
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        *mode = _mode;
        return SoundResult::OK;
    }

    SoundResult Sound::getFormat(std::uint64_t* frames, int* channels, int* sampleRate) const
    {
        // No lock is taken, because these three values are set before createSound hands the sound
        // out and do not change afterwards. Null arguments are skipped.
        if (frames != nullptr)
            *frames = _frames;
        if (channels != nullptr)
            *channels = _channels;
        if (sampleRate != nullptr)
            *sampleRate = _sampleRate;
        return SoundResult::OK;
    }

    SoundResult Sound::release()
    {
        SoundMixer& mixer = _system->Mixer();
        std::lock_guard<std::mutex> lock(mixer.mutex);
        // Voices read the sample data through a raw pointer, so they are freed before the sound.
        // Under the lock no mix can run between the two steps.
        mixer.StopVoicesWhere(this, nullptr);
        auto found = std::find_if(mixer.sounds.begin(), mixer.sounds.end(),
                                  [this](const std::unique_ptr<Sound>& s) { return s.get() == this; });
        if (found == mixer.sounds.end())
            return SoundResult::INVALID_HANDLE;
        // No member may be used after this. The lock and mixer stay valid because they belong to
        // the system, not to the sound.
        mixer.sounds.erase(found); // deletes this
        return SoundResult::OK;
    }

    // ---- channel group ----

    SoundResult ChannelGroup::stop()
    {
        SoundMixer& mixer = _system->Mixer();
        std::lock_guard<std::mutex> lock(mixer.mutex);
        // Frees the voices, so their channels turn invalid, while the group itself stays usable
        // for new plays.
        mixer.StopVoicesWhere(nullptr, this);
        return SoundResult::OK;
    }

    SoundResult ChannelGroup::setPaused(bool paused)
    {
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        // Only the group's flag changes. Voices keep their position and their own paused flag, so
        // one paused individually stays paused when the group resumes.
        _paused = paused;
        return SoundResult::OK;
    }

    SoundResult ChannelGroup::getPaused(bool* paused) const
    {
        if (paused == nullptr)
            return SoundResult::INVALID_PARAM;
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        *paused = _paused;
        return SoundResult::OK;
    }

    SoundResult ChannelGroup::setVolume(float volume)
    {
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        // Stored without a range check. Values above 1 amplify, and only the finished mix is
        // clamped.
        _volume = volume;
        return SoundResult::OK;
    }

    SoundResult ChannelGroup::getVolume(float* volume) const
    {
        if (volume == nullptr)
            return SoundResult::INVALID_PARAM;
        std::lock_guard<std::mutex> lock(_system->Mixer().mutex);
        *volume = _volume;
        return SoundResult::OK;
    }

    SoundResult ChannelGroup::release()
    {
        SoundMixer& mixer = _system->Mixer();
        std::lock_guard<std::mutex> lock(mixer.mutex);
        if (_parent == nullptr)
            return SoundResult::INVALID_HANDLE; // the master lives as long as the system
        // Plays go on under the parent instead of stopping. They must be moved before the erase,
        // since Mix follows the group pointer of every audible voice.
        for (SoundVoice& voice : mixer.voices)
            if (voice.group == this)
                voice.group = _parent;
        auto found = std::find_if(mixer.groups.begin(), mixer.groups.end(),
                                  [this](const std::unique_ptr<ChannelGroup>& g) { return g.get() == this; });
        if (found == mixer.groups.end())
            return SoundResult::INVALID_HANDLE;
        // Deletes the object, so _parent and the other members are out of reach after this.
        mixer.groups.erase(found); // deletes this
        return SoundResult::OK;
    }

    // ---- channel ----

    namespace
    {
        // Runs f on the live voice of a handle under the mixer's lock.
        template <typename F>
        SoundResult WithVoice(SoundSystem* system, std::uint32_t slot, std::uint32_t generation, F&& f)
        {
            // Each Channel method that needs its voice comes through here, so a default or
            // outdated handle gives INVALID_HANDLE and f never sees a dead slot. The lock is held
            // while f runs and is not recursive: f must not call public methods of the system, its
            // sounds or its groups.
            if (system == nullptr)
                return SoundResult::INVALID_HANDLE;
            SoundMixer& mixer = system->Mixer();
            std::lock_guard<std::mutex> lock(mixer.mutex);
            SoundVoice* voice = mixer.Find(slot, generation);
            if (voice == nullptr)
                return SoundResult::INVALID_HANDLE;
            return f(mixer, *voice);
        }
    }

    SoundResult Channel::stop()
    {
        return WithVoice(_system, _slot, _generation, [](SoundMixer& mixer, SoundVoice& voice) {
            // All copies of this handle become invalid, so a second stop returns INVALID_HANDLE.
            mixer.Free(voice);
            return SoundResult::OK;
        });
    }

    SoundResult Channel::setPaused(bool paused)
    {
        return WithVoice(_system, _slot, _generation, [paused](SoundMixer&, SoundVoice& voice) {
            voice.paused = paused;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::getPaused(bool* paused) const
    {
        if (paused == nullptr)
            return SoundResult::INVALID_PARAM;
        return WithVoice(_system, _slot, _generation, [paused](SoundMixer&, SoundVoice& voice) {
            *paused = voice.paused;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::setVolume(float volume)
    {
        return WithVoice(_system, _slot, _generation, [volume](SoundMixer&, SoundVoice& voice) {
            voice.volume = volume;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::getVolume(float* volume) const
    {
        if (volume == nullptr)
            return SoundResult::INVALID_PARAM;
        return WithVoice(_system, _slot, _generation, [volume](SoundMixer&, SoundVoice& voice) {
            *volume = voice.volume;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::set3DAttributes(const SoundVector* position, const SoundVector*)
    {
        return WithVoice(_system, _slot, _generation, [position](SoundMixer&, SoundVoice& voice) {
            // A null position keeps the last attenuation. For a 2D play the value is stored but
            // MixVoice ignores it.
            if (position != nullptr)
                voice.attenuation = Attenuation(*position);
            return SoundResult::OK;
        });
    }

    SoundResult Channel::setChannelGroup(ChannelGroup* group)
    {
        return WithVoice(_system, _slot, _generation, [group](SoundMixer& mixer, SoundVoice& voice) {
            // Checked under the same lock that assigns it, so the group cannot be released in
            // between. Null moves the voice to the master.
            if (group != nullptr && !mixer.OwnsGroup(group))
                return SoundResult::INVALID_HANDLE;
            voice.group = group != nullptr ? group : mixer.Master();
            return SoundResult::OK;
        });
    }

    SoundResult Channel::getChannelGroup(ChannelGroup** group) const
    {
        if (group == nullptr)
            return SoundResult::INVALID_PARAM;
        return WithVoice(_system, _slot, _generation, [group](SoundMixer&, SoundVoice& voice) {
            *group = voice.group;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::isPlaying(bool* playing) const
    {
        if (playing == nullptr)
            return SoundResult::INVALID_PARAM;
        *playing = false;
        // A finished or stopped play leaves false and returns INVALID_HANDLE, so callers should
        // read the flag and not treat that result as an error. A paused play reports true.
        return WithVoice(_system, _slot, _generation, [playing](SoundMixer&, SoundVoice&) {
            *playing = true;
            return SoundResult::OK;
        });
    }

    SoundResult Channel::getPosition(std::uint64_t* frames) const
    {
        if (frames == nullptr)
            return SoundResult::INVALID_PARAM;
        // Counts whole frames of the sound at its own rate, not output frames: 44100 is one second
        // into a 44.1 kHz sound. Since a loop wraps at the start of the next mixing step, the
        // value can briefly reach the length or pass it.
        return WithVoice(_system, _slot, _generation, [frames](SoundMixer&, SoundVoice& voice) {
            *frames = voice.position >> POSITION_FRACTION_BITS;
            return SoundResult::OK;
        });
    }
}
