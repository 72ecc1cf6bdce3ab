#include "Managers/ResourceManager/ResourceFileinfoManager.h"

#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
    const char* const SOURCE = "ResourceFileinfoManager";

    ResourceFileinfoManager* g_instance = nullptr;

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

    std::string ExtensionOf(const std::string& fileName)
    {
        return fs::path(fileName).extension().string();
    }

    // Regular files below folder, depth first; unreadable folders and entries are reported and
    // skipped so one bad entry never ends the walk.
    void CollectFiles(const fs::path& folder, std::vector<fs::path>& files)
    {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error)
        {
            Debug::Diagnostic(SOURCE, "Cannot read the folder \"" + folder.string() + "\": " + error.message() +
                                          "; its files are not indexed.");
            return;
        }
        std::vector<fs::path> folders;
        for (; it != fs::directory_iterator(); it.increment(error))
        {
            const fs::directory_entry& entry = *it;
            std::error_code statusError;
            const fs::file_status linkStatus = entry.symlink_status(statusError);
            fs::file_status status = linkStatus;
            if (!statusError && fs::is_symlink(linkStatus))
                status = entry.status(statusError);
            if (statusError)
            {
                if (statusError != std::errc::no_such_file_or_directory)
                    Debug::Diagnostic(SOURCE, "Cannot read \"" + entry.path().string() + "\": " + statusError.message() +
                                                  "; it is not indexed.");
                continue;
            }
            if (fs::is_regular_file(status))
                files.push_back(entry.path());
            else if (fs::is_directory(status) && !fs::is_symlink(linkStatus))
                folders.push_back(entry.path());
        }
        if (error)
            Debug::Diagnostic(SOURCE, "Reading the folder \"" + folder.string() + "\" stopped: " + error.message() +
                                          "; the rest of it is not indexed.");
        for (const fs::path& sub : folders)
            CollectFiles(sub, files);
    }
}

ResourceFileinfoManager::ResourceFileinfoManager(const std::string& defaultRoot) : _root(defaultRoot)
{
    std::ifstream source(CONTENT_SOURCE_FILE, std::ios::binary);
    if (!source)
        return;
    std::string line;
    std::getline(source, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    _root = line;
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

void ResourceFileinfoManager::AddEntryLocked(FileInfo info)
{
    if (_byName.count(info.fileName) != 0)
        return;
    _byName.emplace(info.fileName, _entries.size());
    _entries.push_back(std::move(info));
}

std::vector<FileInfo> ResourceFileinfoManager::ScanAssetTree()
{
    std::vector<fs::path> files;
    const fs::path root(Platform::NormalizePath(_root.empty() ? std::string(".") : _root));
    CollectFiles(root, files);
    // Sorted by the path's bytes, so every machine meets equally named files in the same order.
    std::vector<std::pair<std::string, const fs::path*>> sorted;
    sorted.reserve(files.size());
    for (const fs::path& file : files)
        sorted.emplace_back(file.generic_string(), &file);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        for (const auto& [key, file] : sorted)
        {
            std::string name = file->filename().string();
            std::string extension = ExtensionOf(name);
            AddEntryLocked(FileInfo{std::move(name), std::move(extension), file->string()});
        }
    }
    return GetEntries();
}

void ResourceFileinfoManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr || !Platform::FileExists(path))
        return;
    const std::string fileName = Platform::FileNameOf(path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    AddEntryLocked(FileInfo{fileName, ExtensionOf(fileName), path});
}

bool ResourceFileinfoManager::DeleteAssetFile(const std::string& name)
{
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
    return _root + FolderForFileName(fileName) + fileName;
}

std::string ResourceFileinfoManager::MakeRelativePath(const std::string& path) const
{
    std::error_code error;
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
