/*
 * Walks the asset folder on disk into a name-keyed table, and separately computes where an asset
 * belongs from its extension alone. A scan gathers paths without the lock, sorts them, then enters
 * them under the lock; the first entry for a name wins. Lookups go through a map from name to
 * position in the entry list. Path building never consults that table, so it also works for files
 * that do not exist yet. Publishing an instance routes the serializer's file names through it, so
 * this has to happen before data files are expected under the asset root.
 */
#include "Managers/ResourceManager/ResourceFileinfoManager.h"

#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
    const char* const SOURCE = "ResourceFileinfoManager";

    // Not owned: SetInstance only swaps the pointer, and the resolver callbacks read it again on
    // each call.
    ResourceFileinfoManager* g_instance = nullptr;

    // Each folder ends with its separator because GetResourcePath joins root, folder and file name
    // without adding one.
    struct ExtensionFolder
    {
        const char* extension;
        const char* folder;
    };

    // Exact, case-sensitive extensions; every other extension resolves in the root itself.
    constexpr ExtensionFolder EXTENSION_FOLDERS[] = {
        {".jpg", "Sprites\\"},        {".png", "Sprites\\"},     {".DDS", "Sprites\\"},
        {".sprite", "SpritesMetaData\\"}, {".anim", "Animation\\"}, {".prefab", "Prefabs\\"},
        {".tilemap", "Tilemaps\\"},   {".scene", "Scene\\"},     {".mechanim", "Mechanim\\"},
        {".timeline", "Timelines\\"}, {".wav", "Audio\\"},       {".mp4", "Audio\\"},
        {".audio", "AudioMetaData\\"}, {".recording", "Recordings\\"}, {".dialog", "Dialog\\"},
    };

    // Accepts a name with folders in front, where a dot in a folder name must not count; the scan
    // uses ExtensionOfName on bare names instead.
    std::string ExtensionOf(const std::string& fileName)
    {
        return fs::path(fileName).extension().string();
    }

    // The extension of a bare file name, as std::filesystem gives it: from the last dot, none
    // for a name without a dot or whose only dot leads (".hidden").
    std::string ExtensionOfName(const std::string& name)
    {
        const std::size_t dot = name.rfind('.');
        return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    }

    // A file met by the walk: its path as walked, and where the file name starts in it.
    struct FoundFile
    {
        std::string path;
        // Equals the length of the folder prefix: for "../Assets/Audio/Hit.wav" it is 16, so
        // substr(16) gives "Hit.wav".
        std::size_t nameAt;
    };

    std::string ErrorText(int error)
    {
        return std::generic_category().message(error);
    }

    // Regular files below folder, depth first; unreadable folders and entries are reported and
    // skipped so one bad entry never ends the walk. The type readdir gives is trusted, so only
    // links and entries of unknown type cost a stat.
    void CollectFiles(const std::string& folder, std::vector<FoundFile>& files)
    {
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr)
        {
            // Saved at once, since building the message may allocate and change errno.
            const int error = errno;
            Debug::Diagnostic(SOURCE, "Cannot read the folder \"" + folder + "\": " + ErrorText(error) +
                                          "; its files are not indexed.");
            return;
        }
        // The separator is added only when absent, so paths get no doubled slash and prefix.size()
        // is exactly where the file name starts.
        const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
        // Sub-folders are kept until this directory is closed, so the recursion holds one
        // directory handle at a time however deep the tree is.
        std::vector<std::string> folders;
        while (true)
        {
            // readdir returns null both at the end and on failure; only an errno cleared
            // beforehand tells them apart.
            errno = 0;
            const dirent* entry = ::readdir(directory);
            if (entry == nullptr)
            {
                // After a read error the files already found stay, and the sub-folders already
                // collected are still walked.
                if (const int error = errno; error != 0)
                    Debug::Diagnostic(SOURCE, "Reading the folder \"" + folder + "\" stopped: " + ErrorText(error) +
                                                  "; the rest of it is not indexed.");
                break;
            }
            const char* name = entry->d_name;
            // Skips just "." and "..", which would make the recursion endless; other names with a
            // leading dot, such as ".hidden", are indexed.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            std::string path = prefix + name;
            unsigned char type = entry->d_type;
            bool link = type == DT_LNK;
            if (type == DT_UNKNOWN || link)
            {
                // lstat looks at the entry itself, which settles whether an entry of unknown type
                // is a link; stat then replaces status with the link's target. A link to a regular
                // file is therefore indexed under the link's own name, while a link to a folder is
                // dropped below, which keeps cyclic links from looping.
                struct stat status;
                int failed = ::lstat(path.c_str(), &status);
                link = failed == 0 && S_ISLNK(status.st_mode);
                if (link)
                    failed = ::stat(path.c_str(), &status);
                if (failed != 0)
                {
                    // A dangling link, or an entry removed meanwhile, is simply not there.
                    if (const int error = errno; error != ENOENT)
                        Debug::Diagnostic(SOURCE, "Cannot read \"" + path + "\": " + ErrorText(error) +
                                                      "; it is not indexed.");
                    continue;
                }
                type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_REG)
                files.push_back(FoundFile{std::move(path), prefix.size()});
            else if (type == DT_DIR && !link)
                folders.push_back(std::move(path));
        }
        ::closedir(directory);
        for (const std::string& sub : folders)
            CollectFiles(sub, files);
    }
}

ResourceFileinfoManager::ResourceFileinfoManager(const std::string& defaultRoot) : _root(defaultRoot)
{
    SceneAssetPaths::ReadContentSource(_root);
}

void ResourceFileinfoManager::SetInstance(ResourceFileinfoManager* instance)
{
    g_instance = instance;
    if (instance == nullptr)
    {
        Serializer::SetDataFilePathResolvers({}, {});
        return;
    }
    // The index is the one source of asset paths: the data-file readers and writers and scene
    // management resolve through it from now on.
    Serializer::SetDataFilePathResolvers(
        [](const std::string& fileName) {
            // Looked up per call rather than captured, so replacing the instance needs no new
            // resolvers; with none set the name passes through unchanged.
            ResourceFileinfoManager* index = Get();
            return index ? index->GetResourcePath(fileName) : fileName;
        },
        [](const std::string& relative) {
            ResourceFileinfoManager* index = Get();
            return index ? index->GetRootedPath(relative) : relative;
        });
    SceneAssetPaths::SetRootPath(instance->GetRootPath());
}

ResourceFileinfoManager* ResourceFileinfoManager::Get()
{
    return g_instance;
}

// The caller must hold _tableMutex. The position is taken before the push, so it is the index the
// new entry will get: with 3 entries present the name maps to 3. The name is copied into the map
// before info is moved away.
void ResourceFileinfoManager::AddEntryLocked(FileInfo info)
{
    if (_byName.count(info.fileName) != 0)
        return;
    _byName.emplace(info.fileName, _entries.size());
    _entries.push_back(std::move(info));
}

std::vector<FileInfo> ResourceFileinfoManager::ScanAssetTree()
{
    std::vector<FoundFile> files;
    // An empty root is walked as ".", because opendir fails on an empty path.
    CollectFiles(Platform::NormalizePath(_root.empty() ? std::string(".") : _root), files);
    // Sorted by the path's bytes, so every machine meets equally named files in the same order.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        _byName.reserve(_byName.size() + files.size());
        for (FoundFile& file : files)
        {
            // The name is cut out, and the extension taken from it, before the moves below empty
            // both strings.
            std::string name = file.path.substr(file.nameAt);
            std::string extension = ExtensionOfName(name);
            AddEntryLocked(FileInfo{std::move(name), std::move(extension), std::move(file.path)});
        }
    }
    // Called after the lock's block has ended: GetEntries locks the same non-recursive mutex and
    // would deadlock inside it.
    return GetEntries();
}

void ResourceFileinfoManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr || !Platform::FileExists(path))
        return;
    // The key comes from the path, not from name, which is only checked for null; loading
    // "Audio/Hit.wav" indexes "Hit.wav".
    const std::string fileName = Platform::FileNameOf(path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    AddEntryLocked(FileInfo{fileName, ExtensionOf(fileName), path});
}

bool ResourceFileinfoManager::DeleteAssetFile(const std::string& name)
{
    // FindEntry has released the lock by the time it returns, so the disk work does not block
    // other users of the table.
    const FileInfo* entry = FindEntry(name);
    if (entry == nullptr)
        return true;
    std::string error;
    if (Platform::RemoveFile(entry->path, error))
        return true;
    Debug::Diagnostic(SOURCE, "remove: \"" + entry->path + "\": " + error);
    return false;
}

const FileInfo* ResourceFileinfoManager::FindEntry(const std::string& fileName) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _byName.find(fileName);
    // The address is used after the lock is gone. That holds because appending to a deque leaves
    // existing elements in place; a vector could move them.
    return found == _byName.end() ? nullptr : &_entries[found->second];
}

std::vector<FileInfo> ResourceFileinfoManager::GetEntries() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return std::vector<FileInfo>(_entries.begin(), _entries.end());
}

std::size_t ResourceFileinfoManager::GetEntryCount() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _entries.size();
}

// The result points to a string literal, so it never expires. The last extension decides:
// "Map.old.scene" gives "Scene\", while "Tree.PNG" matches no rule and gives "".
const char* ResourceFileinfoManager::FolderForFileName(const std::string& fileName)
{
    const std::string extension = ExtensionOf(fileName);
    for (const ExtensionFolder& rule : EXTENSION_FOLDERS)
        if (extension == rule.extension)
            return rule.folder;
    return "";
}

std::string ResourceFileinfoManager::GetResourcePath(const std::string& fileName) const
{
    // With the root "../Assets/", "Walk.anim" becomes "../Assets/Animation\Walk.anim"; the
    // backslash stays in the result.
    return _root + FolderForFileName(fileName) + fileName;
}

std::string ResourceFileinfoManager::MakeRelativePath(const std::string& path) const
{
    std::error_code error;
    // Weakly canonical form resolves links and dots but tolerates a missing tail, so a file not
    // yet written can be converted too. With the root at "/game/Assets",
    // "/game/Assets/Audio/Hit.wav" gives "Audio/Hit.wav", and a path outside such as
    // "/game/Other/a.wav" gives "../Other/a.wav".
    const fs::path root = fs::weakly_canonical(fs::path(Platform::NormalizePath(_root)), error);
    if (!error)
    {
        const fs::path full = fs::weakly_canonical(fs::path(Platform::NormalizePath(path)), error);
        if (!error)
            return full.lexically_relative(root).string();
    }
    Debug::Diagnostic(SOURCE, "weakly_canonical: \"" + path + "\": " + error.message());
    return path;
}
