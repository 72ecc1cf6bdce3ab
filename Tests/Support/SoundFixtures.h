#pragma once
// Sound fixtures and the offline render: test sound files written with libsndfile, the sound
// layer on an offline mix, and an installable table standing in for the audio-settings
// manager's look-ups.

#include "GameSystems/Audio/AudioAssets.h"
#include "Platform/SoundFileWriter.h"
#include "Platform/SoundSystem.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class AudioEngine;

namespace TestSupport
{
    using SoundFileKind = Platform::SoundFileKind;

    // Writes interleaved samples; true when the whole file was written.
    bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                        SoundFileKind kind = SoundFileKind::WAV_FLOAT);

    // frames of a ramp (i + 1) / (frames + 1) * peak: every frame differs, none is zero.
    std::vector<float> Ramp(std::size_t frames, float peak = 0.5f);
    // frames of a sine of the given frequency (Hz) and amplitude at sampleRate.
    std::vector<float> Sine(std::size_t frames, float frequency, float amplitude, int sampleRate);

    // While it lives, new sound systems mix offline at rate frames per second.
    class OfflineSound
    {
    public:
        explicit OfflineSound(int rate = Platform::SoundSystem::DEFAULT_SAMPLE_RATE)
        {
            Platform::SoundSystem::SetDefaultOutput(Platform::SoundOutput::OFFLINE, rate);
        }
        ~OfflineSound() { Platform::SoundSystem::SetDefaultOutput(Platform::SoundOutput::DEVICE); }
        OfflineSound(const OfflineSound&) = delete;
        OfflineSound& operator=(const OfflineSound&) = delete;
    };

    // frames of stereo mix (2 * frames values) from a system or from an engine's implementation
    // (empty when the engine has none).
    std::vector<float> Render(Platform::SoundSystem& system, std::uint64_t frames);
    std::vector<float> Render(AudioEngine& engine, std::uint64_t frames);
    // The left channel of a stereo mix.
    std::vector<float> Left(const std::vector<float>& stereo);
    float Peak(const std::vector<float>& samples);

    // The audio-settings manager's look-ups over tables the test fills; installed while it lives.
    class AudioAssetTable
    {
    public:
        AudioAssetTable();
        ~AudioAssetTable();
        AudioAssetTable(const AudioAssetTable&) = delete;
        AudioAssetTable& operator=(const AudioAssetTable&) = delete;

        void AddSoundFile(const std::string& soundFileName, const std::string& path);
        void AddRecord(const std::string& audioName, const AudioDataType& record);
        // Paths that loadRecord was asked to read, by record name.
        std::map<std::string, std::string> LoadedRecords() const;

    private:
        mutable std::mutex _mutex;
        std::map<std::string, std::string> _soundFiles;
        std::map<std::string, AudioDataType> _records;
        std::map<std::string, std::string> _loaded;
    };
}
