#pragma once
// Every GPU texture of the game, keyed by texture name ("Tree.DDS"). Look-ups forgive the
// extension: a request for "Tree.png" or "Tree" finds "Tree.DDS". Also the light-weight list of
// the two alternative load modes: the record mode notes which textures each scene uses and
// writes "Data/LightWeightTexture.json" at exit; the light-weight mode loads only those.
//
// Threads: loader workers call Load at once while the main thread looks textures up. The
// table lock guards the table and the one-entry cache; it is never held while a texture is made
// or destroyed (both take GLContextMutex) or while a use is recorded.
//
// Records stay valid for the manager's life: Unload and Clear only take them out of the table,
// so components that hold a texture never point at freed memory.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Renderer/Texture.h"
#include "Serialization/TextureTableFile.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Texture2DResourceManager : public IResourceManager
{
public:
    // Load modes; 0 (before SetLoadMode) behaves like the normal mode.
    enum LoadMode : int
    {
        LOAD_MODE_UNSET = 0,
        LOAD_MODE_NORMAL = 1,
        LOAD_MODE_LIGHT_WEIGHT = 2,
        LOAD_MODE_RECORD = 3,
    };
    static constexpr std::uint32_t FILTER_NEAREST = 0x2600;        // GL_NEAREST
    static constexpr std::uint32_t WRAP_REPEAT = 0x2901;           // GL_REPEAT
    static constexpr std::uint32_t WRAP_CLAMP_TO_BORDER = 0x812D;  // GL_CLAMP_TO_BORDER

    Texture2DResourceManager() = default;
    // Destroys every texture, stored or taken out; the caller has the OpenGL context current.
    ~Texture2DResourceManager() override;
    Texture2DResourceManager(const Texture2DResourceManager&) = delete;
    Texture2DResourceManager& operator=(const Texture2DResourceManager&) = delete;

    static void SetInstance(Texture2DResourceManager* instance);
    static Texture2DResourceManager* Get();

    // Creates the texture of path under name unless name is stored (the first stays). DDS when
    // the text after path's last dot is exactly "DDS"; names beginning with "Mask_" clamp to
    // the border, others repeat; nearest filtering. A file that cannot be read is stored too.
    void Load(const char* name, const char* path) override;
    // Takes the texture out of the table and forgets the cache; the record itself lives on.
    void Unload(const char* name) override;
    void Clear() override;
    // Stored textures x the size of one record.
    std::uint64_t GetMemoryUsage() override;

    // Exact name, then the name with ".png", ".DDS", ".jpg" in place of its extension, then the
    // first stored texture whose path has the name's stem; else "Resource Not Found: " + name
    // and null. Names shorter than 3 characters give null at once.
    Texture* GetTexture(const std::string& name);
    std::vector<std::string> GetTextureNames() const;
    // Changes with every store and removal: users that keep textures they found by name look again.
    std::uint64_t Generation() const { return _generation.Get(); }

    // 2: record mode; 6: reads the light-weight list, then light-weight mode; else normal.
    void SetLoadMode(int mode);
    int GetLoadMode() const { return _loadMode; }
    bool LoadsScannedTextures() const { return _loadMode != LOAD_MODE_LIGHT_WEIGHT; }
    // Keeps the worker count and sets each worker's share of list rows.
    void SetThreadCount(std::uint64_t threads);
    // Light-weight mode: worker r loads its share of the list, counting each as loaded.
    void LoadThreadShare(std::uint64_t worker);
    std::uint64_t GetReducedTextureCount() const { return _reducedCount; }

    // Record mode only: a scene's range of list rows, opened before and closed after its load.
    void BeginSceneTextureRange(const std::string& scene);
    void EndSceneTextureRange(const std::string& scene);
    // Record mode only: appends a row unless resolved is listed already.
    void RecordTextureUse(const std::string& requested, const std::string& resolved, const std::string& path);
    // Reduced count = stored textures - list rows; record mode also writes the list's file.
    void SaveTextureTable();

private:
    Texture* FindLocked(const std::string& name);
    void ForgetCacheLocked();
    // The "Resource Not Found" line: the name cut to its first 200 characters; after a burst of
    // 16 lines, one every 5 seconds with the count of those left out.
    void ReportNotFound(const std::string& name);

    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, Texture> _textures;
    // Taken out by Unload and Clear; kept whole so held pointers stay valid.
    RetiredRecords<std::unordered_map<std::string, Texture>> _retired;
    std::string _cacheName = "NA";
    Texture* _cacheTexture = nullptr;
    std::atomic<int> _loadMode{LOAD_MODE_UNSET};
    TableGeneration _generation;

    std::mutex _listMutex; // the light-weight list below
    std::vector<std::string> _requestedNames;
    std::vector<std::string> _resolvedNames;
    std::vector<std::string> _relativePaths;
    std::vector<std::string> _sceneNames;
    std::vector<Serializer::TextureRange> _sceneRanges;
    std::uint64_t _threadCount = 1;
    std::uint64_t _share = 0;
    std::uint64_t _reducedCount = 0;

    std::mutex _notFoundMutex; // the not-found line's limit below
    unsigned _notFoundBurst = 0;
    double _notFoundLastLine = 0.0; // seconds since start
    std::uint64_t _notFoundSkipped = 0;
};

// The program entry's calls around each scene's reset and initialisation (scene paths relative
// to the asset root); they act in the record mode only.
void BeginSceneTextures(const std::string& scenePath);
void EndSceneTextures(const std::string& scenePath);
