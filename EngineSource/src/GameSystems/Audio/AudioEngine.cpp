/*
 * Guards one implementation with a reader-writer lock and forwards the sound calls to it. Calls
 * share the lock and can run side by side, so the implementation has to do its own locking between
 * them; Init and Shutdown wait until running calls have left.
 */
#include "GameSystems/Audio/AudioEngine.h"

#include "GameSystems/Audio/AudioImplementation.h"

#include <atomic>
#include <mutex>

namespace
{
    // Holds the pointer without owning it; whoever sets it keeps the engine alive.
    std::atomic<AudioEngine*> g_engine{nullptr};
}

AudioEngine* AudioEngine::Get() { return g_engine.load(); }
void AudioEngine::SetInstance(AudioEngine* engine) { g_engine.store(engine); }

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine()
{
    Shutdown();
}

void AudioEngine::Init()
{
    std::unique_lock<std::shared_mutex> lock(_implMutex);
    // The old one goes first, so two systems never hold the audio device at once.
    _impl.reset();
    _impl = std::make_unique<AudioImplementation>();
}

void AudioEngine::Shutdown()
{
    // Declared outside the block so that the implementation is destroyed after the lock is
    // released: other calls then find null at once instead of waiting for the teardown. A second
    // Shutdown moves a null pointer and does nothing.
    std::unique_ptr<AudioImplementation> old;
    {
        std::unique_lock<std::shared_mutex> lock(_implMutex);
        old = std::move(_impl);
    }
}

// Forwards to the implementation when there is one.
#define WITH_IMPL(call)                                    \
    do                                                     \
    {                                                      \
        std::shared_lock<std::shared_mutex> lock(_implMutex); \
        if (_impl)                                         \
            _impl->call;                                   \
    } while (false)

void AudioEngine::Update() { WITH_IMPL(Update()); }

void AudioEngine::LoadSound(const std::string& name, std::int32_t group, bool loop, bool is3D)
{
    WITH_IMPL(LoadSound(name, group, loop, is3D));
}

std::int32_t AudioEngine::PlaySound(const std::string& name, std::int32_t group, float volume)
{
    // Written out because the macro cannot return a value. The lock is held until the id is
    // returned.
    std::shared_lock<std::shared_mutex> lock(_implMutex);
    return _impl ? _impl->PlaySound(name, group, volume, MathLib::Vector3D(0.0f, 0.0f, 0.0f)) : 0;
}

void AudioEngine::StopSound(const std::string& name) { WITH_IMPL(StopSound(name)); }

void AudioEngine::SetSoundVolume(std::int32_t group, const std::string& name, float volume)
{
    WITH_IMPL(SetSoundVolume(group, name, volume));
}

void AudioEngine::SetSound3DPosition(const std::string& name, const MathLib::Vector3D& position)
{
    WITH_IMPL(SetSound3DPosition(name, position));
}

void AudioEngine::SetSoundLoop(const std::string& name, bool loop) { WITH_IMPL(SetSoundLoop(name, loop)); }
void AudioEngine::SetSound3D(const std::string& name, bool is3D) { WITH_IMPL(SetSound3D(name, is3D)); }
void AudioEngine::SetGroupVolume(std::int32_t group, float volume) { WITH_IMPL(SetGroupVolume(group, volume)); }
void AudioEngine::SetGroupPaused(std::int32_t group, bool paused) { WITH_IMPL(SetGroupPaused(group, paused)); }
void AudioEngine::StopGroup(std::int32_t group, bool all) { WITH_IMPL(StopGroup(group, all)); }

#undef WITH_IMPL
