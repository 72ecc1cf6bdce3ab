/*
 * Stores GPU textures by name and finds them even when a request has another extension or folder.
 * In record mode, look-ups made after loading append rows to parallel lists, with a range of rows
 * per scene, and SaveTextureTable writes them out. In light-weight mode SetLoadMode reads those
 * lists back, SetThreadCount then divides them, and each worker loads its share, so the three
 * calls must come in that order. _tableMutex guards the textures and the last-look-up cache,
 * _listMutex guards the lists, and the two are not held together here.
 */
#include "Managers/ResourceManager/Texture2DResourceManager.h"

#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Platform/FileSystem.h"
#include "Renderer/GLContextScope.h"
#include "WinFramework/FrameTimer.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
    const char* const SOURCE = "Texture2DResourceManager";
    const char* const MASK_PREFIX = "Mask_";
    constexpr std::size_t MIN_NAME_LENGTH = 3;
    // A name from a scene may be any length; the line shows this much of it.
    constexpr std::size_t MAX_PRINTED_NAME = 200;
    constexpr unsigned NOT_FOUND_BURST = 16;
    constexpr double NOT_FOUND_INTERVAL_SECONDS = 5.0;
    // Tried in this order in place of a requested name's extension.
    const char* const FALLBACK_EXTENSIONS[] = {".png", ".DDS", ".jpg"};

    Texture2DResourceManager* g_instance = nullptr;

    // The match is exact: "a.DDS" counts as compressed and "a.dds" does not.
    bool IsCompressedPath(const std::string& path)
    {
        const std::size_t dot = path.rfind('.');
        return (dot == std::string::npos ? path : path.substr(dot + 1)) == "DDS";
    }

    // The file name's position after its folders ("\" or "/").
    std::size_t FileNameStart(const std::string& path)
    {
        const std::size_t separator = path.find_last_of("\\/");
        return separator == std::string::npos ? 0 : separator + 1;
    }

    // The name with its extension replaced by extension (appended when it has none).
    std::string WithExtension(const std::string& name, const char* extension)
    {
        // A dot before the file name belongs to a folder: "a.b/rock" with ".png" becomes
        // "a.b/rock.png", not "a.png".
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot < FileNameStart(name))
            return name + extension;
        return name.substr(0, dot) + extension;
    }

    // File name without folders and extension.
    std::string StemOf(const std::string& path)
    {
        // "ui/rock.png" gives "rock". A dot in first place does not start an extension, so ".png"
        // stays as it is.
        const std::string file = path.substr(FileNameStart(path));
        const std::size_t dot = file.rfind('.');
        return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    }

    // Without a scene manager the assets count as not loaded, so GetTexture records nothing.
    bool AssetsLoaded()
    {
        GameSceneManager* scenes = GameSceneManager::Get();
        return scenes != nullptr && scenes->AreAssetsLoaded();
    }
}

Texture2DResourceManager::~Texture2DResourceManager()
{
    // The caller has the context current; the records delete their GPU textures.
    _textures.clear();
    // Unload and Clear only set records aside, so their GPU textures are deleted here and not
    // before.
    _retired.Release();
}

void Texture2DResourceManager::SetInstance(Texture2DResourceManager* instance)
{
    g_instance = instance;
}

Texture2DResourceManager* Texture2DResourceManager::Get()
{
    return g_instance;
}

void Texture2DResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    {
        // A cheap way out for a stored name. The lock ends before the texture is made, so the name
        // is checked once more before storing.
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (_textures.count(name) != 0)
            return;
    }
    const std::string textureName = name;
    // "Mask_Circle" clamps to the border, while "mask_circle" repeats. Names shorter than five
    // characters compare unequal.
    const std::uint32_t wrap = textureName.compare(0, 5, MASK_PREFIX) == 0 ? WRAP_CLAMP_TO_BORDER : WRAP_REPEAT;
    // Made without the table lock: creation takes GLContextMutex. The path opens through the
    // path helper, so Windows-style texts load here too.
    std::optional<Texture> made;
    made.emplace(Platform::NormalizePath(path), textureName, FILTER_NEAREST, wrap, IsCompressedPath(path));
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (_textures.count(textureName) == 0)
        {
            _textures.emplace(textureName, std::move(*made));
            _generation.Bump();
            return; // the moved-from record deletes nothing
        }
    }
    // Another worker stored the name meanwhile: the first stays, and this one's GPU texture is
    // deleted with the context held, as it was made.
    GLContextScope scope(SOURCE);
    // made was declared before scope, so its own destructor would run after scope has ended; the
    // reset deletes the texture while the context is still held.
    made.reset();
}

// "NA" is shorter than MIN_NAME_LENGTH, so no request that reaches the cache test can equal it and
// the null pointer is not taken for a hit. The caller holds _tableMutex.
void Texture2DResourceManager::ForgetCacheLocked()
{
    _cacheName = "NA";
    _cacheTexture = nullptr;
}

void Texture2DResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_tableMutex);
    if (!_retired.Retire(_textures, name))
        return;
    // The retired texture still exists, so without this a request for the last name looked up
    // would go on returning it.
    ForgetCacheLocked();
    _generation.Bump();
}

void Texture2DResourceManager::Clear()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    _retired.RetireAll(_textures);
    ForgetCacheLocked();
    _generation.Bump();
}

// Counts the stored records themselves, not the pixels on the GPU, and leaves retired records out.
std::uint64_t Texture2DResourceManager::GetMemoryUsage()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _textures.size() * sizeof(Texture);
}

Texture* Texture2DResourceManager::FindLocked(const std::string& name)
{
    const auto found = _textures.find(name);
    return found == _textures.end() ? nullptr : &found->second;
}

void Texture2DResourceManager::ReportNotFound(const std::string& name)
{
    std::string line = "Resource Not Found: " + Debug::Printable(name.substr(0, MAX_PRINTED_NAME));
    if (name.size() > MAX_PRINTED_NAME)
        line += "... (" + std::to_string(name.size()) + " characters)";
    {
        // Look-ups run every frame: a scene of many missing textures must not flood the output.
        std::lock_guard<std::mutex> lock(_notFoundMutex);
        const double now = FrameTimer::GetTimeSinceStartDouble();
        // The first 16 failures each print. A 17th one second after the 16th is only counted; the
        // first to come at least 5 seconds after the last line prints with that count added. The
        // burst is not refilled here.
        if (_notFoundBurst < NOT_FOUND_BURST)
            ++_notFoundBurst;
        else if (now - _notFoundLastLine < NOT_FOUND_INTERVAL_SECONDS)
        {
            ++_notFoundSkipped;
            return;
        }
        _notFoundLastLine = now;
        if (_notFoundSkipped != 0)
            line += " (" + std::to_string(_notFoundSkipped) + " more look-ups failed since the last line)";
        _notFoundSkipped = 0;
    }
    // Written after the lock has ended, so slow output does not hold up other threads' failed
    // look-ups.
    Debug::WriteLine(line);
}

// Tries the last name looked up, the exact name, other extensions and finally a scan by stem, from
// cheapest to dearest. Names under three characters give null without a report. The pointer stays
// usable after the lock ends because removal retires records instead of freeing them.
Texture* Texture2DResourceManager::GetTexture(const std::string& name)
{
    if (name.size() < MIN_NAME_LENGTH)
        return nullptr;
    Texture* texture = nullptr;
    std::string resolved;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        // A hit also skips the recording step further down.
        if (name == _cacheName)
            return _cacheTexture;
        if ((texture = FindLocked(name)) != nullptr)
        {
            _cacheName = name;
            _cacheTexture = texture;
            resolved = name;
            // Left empty to mark an exact hit; the index is searched for the path only when the
            // use is recorded, so ordinary look-ups do not pay for it.
            path = "";
        }
        else
        {
            // A request for "rock.tga" tries "rock.png", "rock.DDS" and "rock.jpg". The cache
            // takes the requested name, so repeating the same request skips these attempts.
            for (const char* extension : FALLBACK_EXTENSIONS)
                if ((texture = FindLocked(WithExtension(name, extension))) != nullptr)
                {
                    _cacheName = name;
                    _cacheTexture = texture;
                    // The requested name is recorded, not the key that matched, so a light-weight
                    // load stores the texture under the name asked for and finds it at the first
                    // attempt.
                    resolved = name;
                    path = texture->GetPath();
                    break;
                }
        }
        if (texture == nullptr)
        {
            // Compares the stem of every stored path, ignoring folders and extensions, until one
            // fits; with several candidates the first in table order wins. The result is not
            // cached, so a repeated request scans again.
            const std::string stem = StemOf(name);
            for (auto& [key, candidate] : _textures)
                if (StemOf(candidate.GetPath()) == stem)
                {
                    texture = &candidate;
                    resolved = candidate.GetName();
                    path = candidate.GetPath();
                    break;
                }
        }
    }
    if (texture == nullptr)
    {
        ReportNotFound(name);
        return nullptr;
    }
    // Waits for loading to finish, so look-ups made during it are not listed. It runs after
    // _tableMutex has ended because RecordTextureUse takes _listMutex.
    if (_loadMode == LOAD_MODE_RECORD && AssetsLoaded())
    {
        if (resolved == name && path.empty())
        {
            // An exact hit is recorded with the path the asset index holds for it.
            const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
            const FileInfo* entry = index ? index->FindEntry(name) : nullptr;
            path = entry ? entry->path : texture->GetPath();
        }
        RecordTextureUse(name, resolved, path);
    }
    return texture;
}

std::vector<std::string> Texture2DResourceManager::GetTextureNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_textures);
}

// 2 records, 6 reads the saved lists and loads from them, and any other value is the normal mode.
void Texture2DResourceManager::SetLoadMode(int mode)
{
    if (mode == 2)
    {
        _loadMode = LOAD_MODE_RECORD;
        return;
    }
    if (mode == 6)
    {
        std::lock_guard<std::mutex> lock(_listMutex);
        // Fills the lists but not the workers' share, which SetThreadCount derives from their
        // size.
        Serializer::ReadLightWeightTextureFile(_requestedNames, _resolvedNames, _relativePaths, _sceneNames,
                                               _sceneRanges, _reducedCount);
        _loadMode = LOAD_MODE_LIGHT_WEIGHT;
        return;
    }
    _loadMode = LOAD_MODE_NORMAL;
}

void Texture2DResourceManager::SetThreadCount(std::uint64_t threads)
{
    std::lock_guard<std::mutex> lock(_listMutex);
    // At least one thread, which keeps the division below from dividing by zero.
    _threadCount = std::max<std::uint64_t>(threads, 1);
    // Rounded down: 10 rows for 4 threads give a share of 2. With fewer rows than threads the
    // share is 0 and the last worker takes them all.
    _share = _resolvedNames.size() / _threadCount;
}

void Texture2DResourceManager::LoadThreadShare(std::uint64_t worker)
{
    if (_loadMode != LOAD_MODE_LIGHT_WEIGHT)
        return;
    // Rows are copied so that the list lock is not held while textures load, which would make the
    // workers run one after another.
    std::vector<std::pair<std::string, std::string>> rows;
    {
        std::lock_guard<std::mutex> lock(_listMutex);
        const std::uint64_t first = std::min<std::uint64_t>(worker * _share, _resolvedNames.size());
        // The last worker runs to the end of the list to take the remainder: with 10 rows and 4
        // threads, workers 0 to 2 take two rows each and worker 3 takes rows 6 to 9.
        const std::uint64_t end =
            worker + 1 >= _threadCount ? _resolvedNames.size() : std::min<std::uint64_t>(first + _share, _resolvedNames.size());
        for (std::uint64_t row = first; row < end; ++row)
            rows.emplace_back(_resolvedNames[row], _relativePaths[row]);
    }
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    for (const auto& [name, relative] : rows)
    {
        const std::string path = index ? index->GetRootedPath(relative) : relative;
        Load(name.c_str(), path.c_str());
        // Counted per row, whether Load stored the texture or found its name already there.
        if (GameSceneManager* scenes = GameSceneManager::Get())
            scenes->IncrementLoadedAssetCount();
    }
}

void Texture2DResourceManager::BeginSceneTextureRange(const std::string& scene)
{
    if (_loadMode != LOAD_MODE_RECORD)
        return;
    std::lock_guard<std::mutex> lock(_listMutex);
    if (std::find(_sceneNames.begin(), _sceneNames.end(), scene) != _sceneNames.end())
        return;
    _sceneNames.push_back(scene);
    // The range opens at the next row to be recorded; a second value of 0 means it is still open.
    // A scene begun again keeps its first range.
    _sceneRanges.emplace_back(_resolvedNames.size(), 0);
}

void Texture2DResourceManager::EndSceneTextureRange(const std::string& scene)
{
    if (_loadMode != LOAD_MODE_RECORD)
        return;
    std::lock_guard<std::mutex> lock(_listMutex);
    const auto found = std::find(_sceneNames.begin(), _sceneNames.end(), scene);
    if (found == _sceneNames.end())
        return;
    Serializer::TextureRange& range = _sceneRanges[static_cast<std::size_t>(found - _sceneNames.begin())];
    // Closes the range once, with the end exclusive: opened at 3 rows and closed at 5, it is (3,
    // 5) and covers rows 3 and 4. Later calls for the scene leave it alone.
    if (range.second == 0)
        range.second = _resolvedNames.size();
}

void Texture2DResourceManager::RecordTextureUse(const std::string& requested, const std::string& resolved,
                                                const std::string& path)
{
    if (_loadMode != LOAD_MODE_RECORD)
        return;
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    const std::string relative = index ? index->MakeRelativePath(path) : path;
    std::lock_guard<std::mutex> lock(_listMutex);
    // A texture gets one row, at its first use, so one already recorded for an earlier scene does
    // not appear in a later scene's range.
    if (std::find(_resolvedNames.begin(), _resolvedNames.end(), resolved) != _resolvedNames.end())
        return;
    // The three lists are parallel: an index names one row in all of them, so they must grow
    // together.
    _requestedNames.push_back(requested);
    _resolvedNames.push_back(resolved);
    _relativePaths.push_back(relative);
}

void Texture2DResourceManager::SaveTextureTable()
{
    std::uint64_t stored = 0;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        stored = _textures.size();
    }
    std::lock_guard<std::mutex> lock(_listMutex);
    // How many stored textures were not used: 10 stored and 7 recorded give 3. The comparison
    // keeps the unsigned subtraction from wrapping when more names are listed than stored.
    _reducedCount = stored > _resolvedNames.size() ? stored - _resolvedNames.size() : 0;
    // Only a recording run writes the file, so a light-weight run leaves the table it loaded from
    // as it was.
    if (_loadMode != LOAD_MODE_RECORD)
        return;
    Serializer::WriteLightWeightTextureFile(_requestedNames, _resolvedNames, _relativePaths, _sceneNames,
                                            _sceneRanges, _reducedCount);
}

// Does nothing without a manager, and the manager itself ignores the call outside record mode, so
// scene loading can call this pair in any mode.
void BeginSceneTextures(const std::string& scenePath)
{
    if (Texture2DResourceManager* textures = Texture2DResourceManager::Get())
        textures->BeginSceneTextureRange(scenePath);
}

void EndSceneTextures(const std::string& scenePath)
{
    if (Texture2DResourceManager* textures = Texture2DResourceManager::Get())
        textures->EndSceneTextureRange(scenePath);
}
