#pragma once
// Sprite sheets (".sprite" files: a texture name and its UV frames) and tilemaps (".tilemap"
// files of 64 tiles resolved against the sprite sheets and the textures), keyed by file name.
//
// Threads: loader workers call the sprite manager's Load at once while the main thread looks
// records up; every table access holds its lock, released before the texture manager is asked.
// Tilemaps are written only by the loader thread after its workers have ended: no lock.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Serialization/SpriteFiles.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FileInfo;

class SpriteMetaDataResourceManager : public IResourceManager
{
public:
    static void SetInstance(SpriteMetaDataResourceManager* instance);
    static SpriteMetaDataResourceManager* Get();

    // A name already stored keeps its record and the file is not read.
    void Load(const char* name, const char* path) override;
    // Load of each file under its file name, in order, with one table lock before the reads and
    // one after them: the loader's workers call it at once for runs of files.
    void LoadFiles(const std::vector<const FileInfo*>& files);
    // Reads the file into the record stored under name, in place, so sprites holding it show
    // the new frames (a new name is stored). False, with the table unchanged, when it did not read.
    bool Reload(const char* name, const char* path);
    // Both take records out of the table but keep them, as they were, until the manager is
    // destroyed: sprites hold pointers to their sheets.
    void Unload(const char* name) override;
    void Clear() override;

    SpriteMetaData* GetSpriteMetaData(const std::string& name);
    // A copy of the record's texture name; "SpriteMetaData resource was not found" and
    // "INVALID" for a name not stored.
    std::string GetTextureName(const std::string& name);
    // The GPU texture id of the record's texture; 0 when the record or the texture is missing.
    std::uint32_t GetTextureId(const std::string& name);
    std::vector<std::string> GetSpriteMetaDataNames() const;
    // Changes with every store and removal: users that keep records they found by name look again.
    std::uint64_t Generation() const { return _generation.Get(); }

private:
    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, SpriteMetaData> _sprites;
    RetiredRecords<std::unordered_map<std::string, SpriteMetaData>> _retired; // removed, still held
    TableGeneration _generation;
};

class TilemapResourceManager : public IResourceManager
{
public:
    static void SetInstance(TilemapResourceManager* instance);
    static TilemapResourceManager* Get();

    // Reads root + "Tilemaps\" + name (not the scanned path), resolves each tile's texture id,
    // sprite name and UV rectangle, and stores the record under name (replacing one stored in
    // place); the record's name field is fileName.
    void Load(const char* name, const char* fileName) override;

    TilemapData* GetTilemap(const std::string& name);
    std::vector<std::string> GetTilemapNames() const;

private:
    std::unordered_map<std::string, TilemapData> _tilemaps;
};
