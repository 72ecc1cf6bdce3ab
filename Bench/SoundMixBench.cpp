// The sound mixer's cost per voice against the memory-bandwidth floor: one second of 48 kHz
// stereo mixed from N playing voices, against a plain copy of the same N seconds of samples.

#include "Platform/SoundSystem.h"

#include "Support/SoundFixtures.h"
#include "Support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int RATE = 48000;
    constexpr std::size_t BLOCK_FRAMES = 1024; // what the device asks for per callback
    // 2 × 48000 = 96000 floats: left and right are counted as separate samples.
    constexpr std::size_t SECOND_SAMPLES = 2 * RATE;

    // Fills frames × 2 floats from a seeded generator, so the same seed gives the same samples in
    // every run and in both the mixed and the copied sources.
    std::vector<float> StereoNoise(std::size_t frames, unsigned seed)
    {
        std::vector<float> out(2 * frames);
        unsigned state = seed * 2654435761u + 1;
        for (float& v : out)
        {
            state = state * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits, which a float holds exactly; the result lies in
            // [-0.5, 0.5). A shifted value of 8388608 gives 0.5 - 0.5 = 0.
            v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
        return out;
    }

    // N looping one-second stereo sounds, each its own buffer, playing at once.
    struct MixFixture
    {
        MixFixture(int voices, int sourceRate)
        {
            Platform::SoundSystem::create(&system);
            system->init(300, 0, nullptr);
            system->createChannelGroup("SFX", &group);
            for (int v = 0; v < voices; ++v)
            {
                const std::string path = (dir.Path() / ("v" + std::to_string(v) + ".wav")).string();
                // sourceRate frames make each file one second long at either rate, and v as the
                // seed gives each voice its own noise.
                TestSupport::WriteSoundFile(path, StereoNoise(static_cast<std::size_t>(sourceRate), v), 2, sourceRate);
                Platform::Sound* sound = nullptr;
                // Looping keeps the voices sounding however many iterations are run; without it
                // they would end after a second and later iterations would time fewer voices.
                system->createSound(path.c_str(), Platform::SOUND_2D | Platform::SOUND_LOOP_NORMAL, nullptr, &sound);
                Platform::Channel channel;
                system->playSound(sound, group, false, &channel);
                // The gains add up to 1, so the sum stays within the range of a single source: 64
                // voices play at 1/64 each.
                channel.setVolume(1.0f / voices);
            }
        }
        ~MixFixture() { system->release(); }

        // Declared first, so it is built before the constructor body creates the system and
        // destroyed after the destructor has released it.
        TestSupport::OfflineSound offline{RATE};
        TestSupport::TempDir dir;
        Platform::SoundSystem* system = nullptr;
        Platform::ChannelGroup* group = nullptr;
    };

    // Building the fixture stays outside the timed loop; only the rendering is measured.
    void MixOneSecond(benchmark::State& state, int sourceRate)
    {
        const int voices = static_cast<int>(state.range(0));
        MixFixture fixture(voices, sourceRate);
        std::vector<float> block(2 * BLOCK_FRAMES);
        for (auto _ : state)
        {
            // 48000 is no multiple of 1024: 46 full blocks cover 47104 frames and the 47th call
            // asks for the remaining 896.
            for (std::size_t done = 0; done < static_cast<std::size_t>(RATE); done += BLOCK_FRAMES)
            {
                fixture.system->renderOffline(block.data(), std::min(BLOCK_FRAMES, static_cast<std::size_t>(RATE) - done));
                benchmark::DoNotOptimize(block.data());
            }
            benchmark::ClobberMemory();
        }
        // kIsRate divides the count by the measured time and kInvert turns that into seconds per
        // sample. Samples are counted at the output rate, so the resampled case uses the same
        // unit.
        state.counters["ns_per_voice_sample"] = benchmark::Counter(
            static_cast<double>(voices) * SECOND_SAMPLES * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_MixVoices(benchmark::State& state) { MixOneSecond(state, RATE); }
    // A 44.1 kHz source resampled to the mix rate (the interpolating path).
    void BM_MixVoicesResampled(benchmark::State& state) { MixOneSecond(state, 44100); }

    // The floor: every voice's second of samples copied once into the output, block by block.
    void BM_CopyFloor(benchmark::State& state)
    {
        const int voices = static_cast<int>(state.range(0));
        std::vector<std::vector<float>> sources;
        for (int v = 0; v < voices; ++v)
            sources.push_back(StereoNoise(RATE, v));
        std::vector<float> block(2 * BLOCK_FRAMES);
        for (auto _ : state)
        {
            for (std::size_t done = 0; done < static_cast<std::size_t>(RATE); done += BLOCK_FRAMES)
            {
                const std::size_t frames = std::min(BLOCK_FRAMES, static_cast<std::size_t>(RATE) - done);
                // Each voice overwrites the same block, since only the memory traffic counts here,
                // not a sum. Offsets are doubled because done counts stereo frames.
                for (const std::vector<float>& source : sources)
                    std::memcpy(block.data(), source.data() + 2 * done, 2 * frames * sizeof(float));
                benchmark::DoNotOptimize(block.data());
            }
            benchmark::ClobberMemory();
        }
        state.counters["ns_per_voice_sample"] = benchmark::Counter(
            static_cast<double>(voices) * SECOND_SAMPLES * state.iterations(),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK(BM_MixVoices)->ArgName("voices")->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFloor)->ArgName("voices")->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
// Compare with the 64-voice run of BM_MixVoices; the difference is the cost of resampling.
BENCHMARK(BM_MixVoicesResampled)->ArgName("voices")->Arg(64)->Unit(benchmark::kMicrosecond);
