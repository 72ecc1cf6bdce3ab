#pragma once
// Decoding of whole sound files into float32 frames (platform sources only).

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    struct DecodedSound
    {
        std::vector<float> samples; // interleaved, frames * channels
        std::uint64_t frames = 0;
        int channels = 0; // 1 or 2: the first two channels of wider files are kept
        int sampleRate = 0;
    };

    enum class DecodeStatus
    {
        OK,
        NOT_FOUND,
        BAD_FILE,
    };

    // Reads every frame of a WAV or MP3 file. error receives the reason of a failure.
    DecodeStatus DecodeSoundFile(const std::string& path, DecodedSound& out, std::string& error);
}
