/*
 * Makes test signals, writes them to sound files, and collects and measures what the sound layer
 * mixes from them. AudioAssetTable answers the audio code's look-ups from its own maps. Its
 * callbacks and its public methods share those maps under one mutex, so a test can add entries
 * while another thread looks them up.
 */
#include "Support/SoundFixtures.h"

#include "GameSystems/Audio/AudioEngine.h"
#include "GameSystems/Audio/AudioImplementation.h"
#include "Platform/SoundFileWriter.h"
#include "Serialization/AudioFiles.h"


#include <algorithm>
#include <cmath>
#include <cstring>

namespace TestSupport
{
    bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                        SoundFileKind kind)
    {
        const Platform::SoundFileKind platformKind = kind == SoundFileKind::WAV_FLOAT ? Platform::SoundFileKind::WAV_FLOAT
                                                     : kind == SoundFileKind::WAV_PCM16 ? Platform::SoundFileKind::WAV_PCM16
                                                                                         : Platform::SoundFileKind::MP3;
        return Platform::WriteSoundFile(path, samples, channels, sampleRate, platformKind);
    }

    // With 3 frames and peak 0.5 the values are 0.125, 0.25 and 0.375, so the peak itself is never
    // reached.
    std::vector<float> Ramp(std::size_t frames, float peak)
    {
        std::vector<float> out(frames);
        for (std::size_t i = 0; i < frames; ++i)
            out[i] = static_cast<float>(i + 1) / static_cast<float>(frames + 1) * peak;
        return out;
    }

    // The phase starts at zero and is worked out in double, which keeps long signals accurate. At
    // 12000 Hz and a rate of 48000 the samples run close to 0, amplitude, 0, -amplitude.
    std::vector<float> Sine(std::size_t frames, float frequency, float amplitude, int sampleRate)
    {
        std::vector<float> out(frames);
        for (std::size_t i = 0; i < frames; ++i)
            out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
        return out;
    }

    std::vector<float> Render(Platform::SoundSystem& system, std::uint64_t frames)
    {
        // Two values per frame, left then right. The fill of 99 lies far outside the usual -1 to 1
        // range, so a value the mix did not write stands out.
        std::vector<float> out(frames * 2, 99.0f);
        system.renderOffline(out.data(), frames);
        return out;
    }

    std::vector<float> Render(AudioEngine& engine, std::uint64_t frames)
    {
        AudioImplementation* impl = engine.GetImplementation();
        return impl != nullptr ? Render(*impl->GetSystem(), frames) : std::vector<float>();
    }

    // {L0, R0, L1, R1} gives {L0, L1}; an unpaired last value is dropped.
    std::vector<float> Left(const std::vector<float>& stereo)
    {
        std::vector<float> out(stereo.size() / 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = stereo[2 * i];
        return out;
    }

    // The sign is ignored, so {-0.7, 0.3} gives 0.7. Empty input gives 0, the same as silence.
    float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

    AudioAssetTable::AudioAssetTable()
    {
        // The callbacks capture this, so the table must stay at its address while installed; the
        // deleted copy operations help to keep that rule.
        AudioAssets::Lookup lookup;
        lookup.soundFile = [this](const std::string& name) {
            std::lock_guard<std::mutex> lock(_mutex);
            const auto found = _soundFiles.find(name);
            // An unknown name gives an empty string.
            return found != _soundFiles.end() ? found->second : std::string();
        };
        lookup.audioRecord = [this](const std::string& name, AudioDataType& out) {
            std::lock_guard<std::mutex> lock(_mutex);
            const auto found = _records.find(name);
            // On a miss, out keeps what the caller had in it.
            if (found == _records.end())
                return false;
            out = found->second;
            return true;
        };
        lookup.audioNames = [this] {
            std::lock_guard<std::mutex> lock(_mutex);
            std::vector<std::string> names;
            for (const auto& [name, record] : _records)
                names.push_back(name);
            return names;
        };
        lookup.loadRecord = [this](const std::string& name, const std::string& path) {
            AudioDataType record;
            // The file is read into a local record before the lock is taken, so other look-ups do
            // not wait for the disk.
            Serializer::ReadAudioMetaFile(record.channelGroup, record.audioName, path, record.looping, record.volume,
                                          record.is3D);
            std::lock_guard<std::mutex> lock(_mutex);
            // The key is the requested name, not the audioName read from the file. Loading a name
            // again replaces both its record and its path.
            _records[name] = record;
            _loaded[name] = path;
        };
        AudioAssets::SetLookup(std::move(lookup));
    }

    AudioAssetTable::~AudioAssetTable() { AudioAssets::SetLookup({}); }

    void AudioAssetTable::AddSoundFile(const std::string& soundFileName, const std::string& path)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _soundFiles[soundFileName] = path;
    }

    // An existing record of the same name is replaced. LoadedRecords does not list records added
    // here, since only loadRecord fills that map.
    void AudioAssetTable::AddRecord(const std::string& audioName, const AudioDataType& record)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _records[audioName] = record;
    }

    std::map<std::string, std::string> AudioAssetTable::LoadedRecords() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Returned by value, as a reference would be read after the lock is released.
        return _loaded;
    }
}
