#pragma once
// Where every sound file of the asset tree lies (".wav" and ".mp3", recorded by the loader's
// workers) and the playback settings of every sound asset (".audio" files).
//
// Threads: workers call AddSoundFile at once; the loader calls Load after they have ended while
// the main thread may look records up. One lock guards both tables, and it is never held while
// the sound layer is called (the sound layer calls back into GetSoundFile).

#include "Managers/ResourceManager/IResourceManager.h"
#include "Serialization/AudioFiles.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class AudioResourceManager : public IResourceManager
{
public:
    static void SetInstance(AudioResourceManager* instance);
    static AudioResourceManager* Get();

    // Reads the ".audio" file at path into a fresh record stored under name (a record already
    // stored is replaced in place), then has the sound layer load its sound.
    void Load(const char* name, const char* path) override;
    // Removes the settings record; the sound stays loaded in the sound layer.
    void Unload(const char* name) override;
    // Removes every settings record; the sound-file table stays.
    void Clear() override;

    // Records a sound file's path, replacing an earlier entry of that name.
    void AddSoundFile(const std::string& name, const std::string& path);

    AudioDataType* GetAudio(const std::string& name);
    // Copies the record of name into out under the lock; false when there is none.
    bool CopyAudio(const std::string& name, AudioDataType& out) const;
    // A copy of the record's sound file name, or "INVALID".
    std::string GetAudioFileName(const std::string& name) const;
    // The recorded path of a sound file name, or null. Entries are replaced only by
    // AddSoundFile, which the loader's workers call before any sound is loaded.
    const std::string* GetSoundFile(const std::string& soundFileName) const;
    std::vector<std::string> GetAudioNames() const;

private:
    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, AudioDataType> _settings;
    std::unordered_map<std::string, std::string> _soundFiles;
};
