#include "Managers/ResourceManager/AudioResourceManager.h"

namespace
{
    AudioResourceManager* g_instance = nullptr;
}

void AudioResourceManager::SetInstance(AudioResourceManager* instance)
{
    g_instance = instance;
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
        const auto found = _settings.find(name);
        if (found != _settings.end())
            found->second = record;
        else
            _settings.emplace(name, record);
    }
    // The sound is loaded by the sound layer at this point, without the lock:
    // AudioEngine::LoadSound(record.audioName, record.channelGroup, record.looping, record.is3D).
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
    std::vector<std::string> names;
    names.reserve(_settings.size());
    for (const auto& [name, record] : _settings)
        names.push_back(name);
    return names;
}
