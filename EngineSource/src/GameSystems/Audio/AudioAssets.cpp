/*
 * Holds one replaceable set of look-up functions behind a mutex, and each query calls the function
 * it needs or gives an empty answer. A query first takes its own reference to the current set, so
 * a replacement does not disturb calls already running.
 */
#include "GameSystems/Audio/AudioAssets.h"

#include <memory>
#include <mutex>

namespace AudioAssets
{
    namespace
    {
        std::mutex g_mutex;
        // Starts as an empty set rather than null, so the queries test only the single function
        // and not the pointer.
        std::shared_ptr<const Lookup> g_lookup = std::make_shared<Lookup>();

        // The functions are called outside the lock: the manager may call back into the
        // sound layer, which looks sound files up again.
        std::shared_ptr<const Lookup> Current()
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            return g_lookup;
        }
    }

    void SetLookup(Lookup lookup)
    {
        // Built before the lock is taken, which keeps the allocation out of it.
        auto installed = std::make_shared<const Lookup>(std::move(lookup));
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lookup = std::move(installed);
    }

    std::string GetSoundFile(const std::string& soundFileName)
    {
        const auto lookup = Current();
        return lookup->soundFile ? lookup->soundFile(soundFileName) : std::string();
    }

    bool GetAudio(const std::string& audioName, AudioDataType& out)
    {
        const auto lookup = Current();
        return lookup->audioRecord ? lookup->audioRecord(audioName, out) : false;
    }

    std::string GetAudioFileName(const std::string& audioName)
    {
        AudioDataType record;
        // INVALID_NAME stands for a missing record only; a record with an empty name gives the
        // empty name.
        return GetAudio(audioName, record) ? record.audioName : std::string(INVALID_NAME);
    }

    std::vector<std::string> GetAudioNames()
    {
        const auto lookup = Current();
        return lookup->audioNames ? lookup->audioNames() : std::vector<std::string>();
    }

    void LoadRecord(const std::string& audioName, const std::string& path)
    {
        const auto lookup = Current();
        if (lookup->loadRecord)
            lookup->loadRecord(audioName, path);
    }
}
