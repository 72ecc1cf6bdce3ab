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
        NOT_REGULAR, // a folder, a pipe, a device: never read
        TOO_LARGE,   // above the file cap, or decoding to more than MAX_DECODED_SAMPLES
        BAD_FILE,
    };

    // Most samples a sound decodes to (kept channels times frames): ten minutes of stereo at
    // 48 kHz, 220 MiB of float32. A file that decodes to more is refused, not cut short.
    constexpr std::uint64_t MAX_DECODED_SAMPLES = 600ull * 48000 * 2;

    // Reads every frame of a WAV or MP3 file. error receives the reason of a failure.
    DecodeStatus DecodeSoundFile(const std::string& path, DecodedSound& out, std::string& error);
}
