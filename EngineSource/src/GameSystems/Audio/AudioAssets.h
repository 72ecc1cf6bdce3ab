#pragma once
// What the sound layer and the sound requests ask of the audio-settings manager, through
// functions the program installs once that manager exists. Until then (and for any function
// left empty) nothing is known: no sound file, no record, no names.

#include "Serialization/AudioFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace AudioAssets
{
    // The text the lookups give for an ".audio" name that names no record.
    constexpr const char* INVALID_NAME = "INVALID";

    struct Lookup
    {
        // Path of a sound file (a ".wav" or ".mp3" name as the asset index recorded it), or "".
        std::function<std::string(const std::string& soundFileName)> soundFile;
        // Copies the record of an ".audio" name into out; false when there is none.
        std::function<bool(const std::string& audioName, AudioDataType& out)> audioRecord;
        // Names of every ".audio" record, in the manager's order.
        std::function<std::vector<std::string>()> audioNames;
        // Reads (or re-reads) the ".audio" file at path as the record of name.
        std::function<void(const std::string& audioName, const std::string& path)> loadRecord;
    };

    // Replaces the installed functions; safe while other threads look up.
    void SetLookup(Lookup lookup);

    std::string GetSoundFile(const std::string& soundFileName);
    bool GetAudio(const std::string& audioName, AudioDataType& out);
    // The record's sound file name, or INVALID_NAME.
    std::string GetAudioFileName(const std::string& audioName);
    std::vector<std::string> GetAudioNames();
    void LoadRecord(const std::string& audioName, const std::string& path);
}
