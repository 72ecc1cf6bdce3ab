/*
 * Keeps two tables, sprite sheets and the tilemaps built from them. Sheet files are read without
 * the lock and stored under it, and changes to that table bump a generation number so that users
 * know to look again. Loading a tilemap asks the sprite manager for each tile's sheet and GPU
 * texture id, so sheets and textures have to be loaded first. What cannot be resolved gets id 0 or
 * a default rectangle instead of failing the load.
 */
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"

#include "Debug/Diagnostics.h"
#include "Managers/ResourceManager/FileRunLoad.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"

namespace
{
    // The file text that marks an empty tile.
    const char* const EMPTY_TILE_FILE = ".sprite";

    SpriteMetaDataResourceManager* g_sprites = nullptr;
    TilemapResourceManager* g_tilemaps = nullptr;

    // Cuts at the last dot only: "a.b.sprite" gives "a.b", and a name without a dot comes back
    // whole.
    std::string StemOf(const std::string& fileName)
    {
        const std::size_t dot = fileName.rfind('.');
        return dot == std::string::npos ? fileName : fileName.substr(0, dot);
    }
}

// Sprite metadata

void SpriteMetaDataResourceManager::SetInstance(SpriteMetaDataResourceManager* instance)
{
    g_sprites = instance;
}

SpriteMetaDataResourceManager* SpriteMetaDataResourceManager::Get()
{
    return g_sprites;
}

void SpriteMetaDataResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    {
        // Spares the file read for a name already stored. The lock is dropped before reading so
        // that workers do not wait on each other's files, which is why the emplace below has to
        // decide again.
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (_sprites.count(name) != 0)
            return;
    }
    SpriteMetaData record;
    Serializer::ReadSpriteMetaFile(record.uvFrames, record.textureId, record.textureName, path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    if (_sprites.emplace(name, std::move(record)).second) // a record stored meanwhile stays
        _generation.Bump();
}

bool SpriteMetaDataResourceManager::Reload(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return false;
    // Read into a local record, so a failed read has touched nothing stored and the lock is not
    // held during file access.
    SpriteMetaData record;
    if (!Serializer::ReadSpriteMetaFile(record.uvFrames, record.textureId, record.textureName, path))
        return false;
    std::lock_guard<std::mutex> lock(_tableMutex);
    StoreInPlace(_sprites, name, std::move(record));
    // The record keeps its address, but its frame vector was replaced, so pointers into the old
    // uvFrames no longer hold; the new generation tells their users.
    _generation.Bump();
    return true;
}

void SpriteMetaDataResourceManager::LoadFiles(const std::vector<const FileInfo*>& files)
{
    LoadRunKeepingFirst(_sprites, _tableMutex, files, [](SpriteMetaData& record, const FileInfo& file) {
        Serializer::ReadSpriteMetaFile(record.uvFrames, record.textureId, record.textureName, file.path);
    });
    // One bump covers the whole run, even when no file was new; a needless bump costs users only
    // another look-up.
    _generation.Bump();
}

void SpriteMetaDataResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_tableMutex);
    // An unknown name leaves the generation alone, so users need not look up again for nothing.
    if (_retired.Retire(_sprites, name))
        _generation.Bump();
}

void SpriteMetaDataResourceManager::Clear()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Extracting moves map nodes and not the records inside them, so pointers handed out earlier
    // still point at the same records.
    _retired.RetireAll(_sprites);
    _generation.Bump();
}

SpriteMetaData* SpriteMetaDataResourceManager::GetSpriteMetaData(const std::string& name)
{
    // The lock covers the look-up, not the use of the result. The pointer outlives it because the
    // map does not move its elements when it grows and removed records are retired, not freed.
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _sprites.find(name);
    return found == _sprites.end() ? nullptr : &found->second;
}

std::string SpriteMetaDataResourceManager::GetTextureName(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        const auto found = _sprites.find(name);
        if (found != _sprites.end())
            return found->second.textureName;
    }
    Debug::WriteLine("SpriteMetaData resource was not found");
    return "INVALID";
}

std::uint32_t SpriteMetaDataResourceManager::GetTextureId(const std::string& name)
{
    std::string textureName;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        const auto found = _sprites.find(name);
        if (found == _sprites.end())
            return 0;
        // Copied out so that the sprite lock can end before GetTexture takes the texture manager's
        // own lock. The id is then asked of the texture itself, not taken from the record's
        // textureId.
        textureName = found->second.textureName;
    }
    Texture2DResourceManager* textures = Texture2DResourceManager::Get();
    const Texture* texture = textures ? textures->GetTexture(textureName) : nullptr;
    return texture ? texture->GetID() : 0;
}

std::vector<std::string> SpriteMetaDataResourceManager::GetSpriteMetaDataNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_sprites);
}

// Tilemaps

void TilemapResourceManager::SetInstance(TilemapResourceManager* instance)
{
    g_tilemaps = instance;
}

TilemapResourceManager* TilemapResourceManager::Get()
{
    return g_tilemaps;
}

void TilemapResourceManager::Load(const char* name, const char* fileName)
{
    if (name == nullptr || fileName == nullptr)
        return;
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    // Without an index the name itself is opened as the path.
    const std::string path = index ? index->GetResourcePath(name) : std::string(name);
    TilemapData record;
    Serializer::ReadTilemapFile(record, path);

    SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
    // Fills all TILE_COUNT places at once, so tiles that are skipped or unresolved below still
    // have a rectangle at their index.
    record.uvRectangles.assign(TilemapData::TILE_COUNT, UVRectangle{});
    for (std::size_t tile = 0; tile < TilemapData::TILE_COUNT; ++tile)
    {
        const std::string& file = record.files[tile];
        if (file == EMPTY_TILE_FILE)
        {
            record.textureIds[tile] = 0;
            continue;
        }
        // "grass.sprite" is shown as "grass", while the look-ups below use the full file name, the
        // key the sheets are stored under.
        record.spriteNames[tile] = StemOf(file);
        record.textureIds[tile] = sprites ? sprites->GetTextureId(file) : 0;
        const SpriteMetaData* sheet = sprites ? sprites->GetSpriteMetaData(file) : nullptr;
        // Frames count from 1: with 4 frames, 1 reads uvFrames[0] and 4 reads uvFrames[3], while 0
        // and 5 keep the default rectangle. Zero has to be ruled out because the unsigned frame -
        // 1 would wrap to a huge index.
        const std::uint32_t frame = record.frames[tile];
        if (sheet != nullptr && frame != 0 && frame <= sheet->uvFrames.size())
            record.uvRectangles[tile] = sheet->uvFrames[frame - 1];
    }
    record.name = fileName;
    // The ids and rectangles are copies taken now, so a sheet reloaded later does not show in this
    // tilemap until it is loaded again.
    StoreInPlace(_tilemaps, name, std::move(record));
}

TilemapData* TilemapResourceManager::GetTilemap(const std::string& name)
{
    const auto found = _tilemaps.find(name);
    return found == _tilemaps.end() ? nullptr : &found->second;
}

std::vector<std::string> TilemapResourceManager::GetTilemapNames() const
{
    return NamesOf(_tilemaps);
}
