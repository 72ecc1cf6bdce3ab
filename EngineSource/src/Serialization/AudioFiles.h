#pragma once
// ".audio" files: the playback settings of one sound file.

#include <cstdint>
#include <string>

// Channel groups of the sound layer (CHANNEL_GTYPE): 0 SFX, 1 BGM, 2 NARRATION, 3 SFX_PAUSE.
constexpr std::int32_t CHANNEL_GROUP_COUNT = 4;

// One ".audio" file, with the values a record starts from before its file is read.
struct AudioDataType
{
    std::int32_t channelGroup = 0; // CHANNEL_GTYPE
    bool looping = false;
    float volume = 1.0f;
    std::string audioName; // the sound file's name
    bool is3D = false;
};

namespace Serializer
{
    // Volume used when the file gives none it can be read as.
    constexpr float DEFAULT_AUDIO_VOLUME = 1.0f;

    // Reads the settings at path (full path of an indexed asset). volume always receives a value:
    // DEFAULT_AUDIO_VOLUME when "Volume" cannot be read. A channel group outside 0 to 3 is
    // reported and not stored. True when the whole file was read without a problem; the first
    // problem is reported as one line naming the file.
    bool ReadAudioMetaFile(std::int32_t& channelGroup, std::string& audioName, const std::string& path, bool& looping,
                           float& volume, bool& is3D);
    // Resolves fileName with Serializer::ResolveResourcePath; the path written, or "" on failure.
    std::string WriteAudioMetaFile(std::int32_t channelGroup, const std::string& audioName, const std::string& fileName,
                                   bool looping, float volume, bool is3D);
}
