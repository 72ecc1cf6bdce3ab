#pragma once
// Writing sound files from float32 frames: the content builder's generated sounds.

#include <string>
#include <vector>

namespace Platform
{
    enum class SoundFileKind
    {
        WAV_FLOAT, // 32-bit float samples: values come back exactly
        WAV_PCM16,
        MP3,
    };

    // Writes interleaved samples (frames * channels); true when the whole file was written.
    bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                        SoundFileKind kind);
}
