/*
 * Keeps two tables under one mutex, playback settings by asset name and sound-file paths by file
 * name, and connects them to the sound layer. SetInstance hands AudioAssets lookup functions bound
 * to the manager. Load stores a settings record and then asks the engine for its sound, whose path
 * is looked up through this manager, so AddSoundFile and SetInstance must come before the first
 * Load.
 */
#include "Managers/ResourceManager/AudioResourceManager.h"

#include "GameSystems/Audio/AudioAssets.h"
#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/ResourceManager/ResourceTables.h"

namespace
{
    AudioResourceManager* g_instance = nullptr;
}

// The functions capture the raw pointer, so the manager must outlive them. Passing null hands over
// a Lookup with none of them set, which has to happen before the manager is destroyed.
void AudioResourceManager::SetInstance(AudioResourceManager* instance)
{
    g_instance = instance;
    // The sound layer and the sound requests find sound files and records through this manager.
    AudioAssets::Lookup lookup;
    if (instance != nullptr)
    {
        // An unknown file gives an empty string here, where GetSoundFile gives null.
        lookup.soundFile = [instance](const std::string& name) {
            const std::string* path = instance->GetSoundFile(name);
            return path ? *path : std::string();
        };
        lookup.audioRecord = [instance](const std::string& name, AudioDataType& out) {
            return instance->CopyAudio(name, out);
        };
        lookup.audioNames = [instance] { return instance->GetAudioNames(); };
        lookup.loadRecord = [instance](const std::string& name, const std::string& path) {
            instance->Load(name.c_str(), path.c_str());
        };
    }
    AudioAssets::SetLookup(std::move(lookup));
}

AudioResourceManager* AudioResourceManager::Get()
{
    return g_instance;
}

void AudioResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    AudioDataType record;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        Serializer::ReadAudioMetaFile(record.channelGroup, record.audioName, path, record.looping, record.volume,
                                      record.is3D);
        // Assigning in place keeps the map node, so a pointer that GetAudio gave out earlier sees
        // the new settings.
        const auto found = _settings.find(name);
        if (found != _settings.end())
            found->second = record;
        else
            _settings.emplace(name, record);
    }
    // Without the lock: the sound layer asks this manager for the sound file's path.
    if (AudioEngine* engine = AudioEngine::Get())
        engine->LoadSound(record.audioName, record.channelGroup, record.looping, record.is3D);
}

void AudioResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_tableMutex);
    _settings.erase(name);
}

void AudioResourceManager::Clear()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    _settings.clear();
}

void AudioResourceManager::AddSoundFile(const std::string& name, const std::string& path)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    _soundFiles[name] = path;
}

// The lock covers the search, not the caller's use of the record. Storing other names leaves the
// pointer valid, as the map's nodes do not move, but removing the record through Unload or Clear
// ends it; CopyAudio gives a copy instead.
AudioDataType* AudioResourceManager::GetAudio(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _settings.find(name);
    return found == _settings.end() ? nullptr : &found->second;
}

std::string AudioResourceManager::GetAudioFileName(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _settings.find(name);
    return found == _settings.end() ? std::string("INVALID") : found->second.audioName;
}

const std::string* AudioResourceManager::GetSoundFile(const std::string& soundFileName) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _soundFiles.find(soundFileName);
    return found == _soundFiles.end() ? nullptr : &found->second;
}

std::vector<std::string> AudioResourceManager::GetAudioNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_settings);
}

bool AudioResourceManager::CopyAudio(const std::string& name, AudioDataType& out) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _settings.find(name);
    if (found == _settings.end())
        return false;
    out = found->second;
    return true;
}
