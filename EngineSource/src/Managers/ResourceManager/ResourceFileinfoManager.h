#pragma once
// The asset index: where the asset folder is, every file in it by file name, and the path of
// any asset built from its file name. Registered with the memory manager as
// "ResourceFile Manager", the first of the resource managers.
//
// Names are file names with their extension ("Walk.anim"); file names are unique across the
// asset tree (of two equally named files the first met by the sorted walk stays).
//
// Threads: the scan runs on the asset-loader thread before its workers start; the workers read
// a copy of the entries. Every access to the table holds the index's lock.

#include "Managers/ResourceManager/IResourceManager.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// One indexed file.
struct FileInfo
{
    std::string fileName;  // with its extension, as on disk
    std::string extension; // with its dot (".DDS"); empty when none (also for ".hidden")
    std::string path;      // as the walk produced it: root, sub-folders, file name
};

class ResourceFileinfoManager : public IResourceManager
{
public:
    static constexpr const char* DEFAULT_ROOT = "../Assets/";
    // Relative to the working directory; its first line replaces the default root.
    static constexpr const char* CONTENT_SOURCE_FILE = "../ContentSource.txt";

    // Keeps defaultRoot unless CONTENT_SOURCE_FILE opens (a trailing carriage return of its first
    // line is dropped; an empty file gives an empty root). The root is used as a plain prefix,
    // so it ends with a separator.
    explicit ResourceFileinfoManager(const std::string& defaultRoot = DEFAULT_ROOT);
    ResourceFileinfoManager(const ResourceFileinfoManager&) = delete;
    ResourceFileinfoManager& operator=(const ResourceFileinfoManager&) = delete;

    // Publishes the index and makes it the source of asset paths: the data-file path resolvers
    // of the serializer and the scene asset root follow it. Null restores the serializer's
    // pass-through resolvers.
    static void SetInstance(ResourceFileinfoManager* instance);
    static ResourceFileinfoManager* Get();

    // Walks the root recursively (links to folders are not followed) in sorted path order and
    // adds every regular file under its file name unless the name is indexed already. A folder
    // or entry that cannot be read is reported and skipped; the walk goes on. Returns a copy of
    // all entries in index order (scan order, then later Loads).
    std::vector<FileInfo> ScanAssetTree();
    // Adds path (a regular file) under name unless name is indexed already.
    void Load(const char* name, const char* path) override;
    // Unload keeps the base behaviour: the index never deletes through the generic interface.

    // Deletes from disk the file recorded for name; the entry stays. Nothing happens for a name
    // not indexed or a file already gone; another failure is reported. True when no file of
    // that entry remains.
    bool DeleteAssetFile(const std::string& name);

    // The entry of a file name, or null. Entries are never removed or changed, so the pointer
    // stays valid while the index lives.
    const FileInfo* FindEntry(const std::string& fileName) const;
    // A copy of all entries in index order.
    std::vector<FileInfo> GetEntries() const;
    std::size_t GetEntryCount() const;

    std::string GetRootPath() const { return _root; }
    // Root + relative, plain concatenation ("Data/GameTags.json").
    std::string GetRootedPath(const std::string& relative) const { return _root + relative; }
    // Root + the folder of the file name's extension (letter case matters) + the file name.
    std::string GetResourcePath(const std::string& fileName) const;
    // The folder GetResourcePath inserts for a file name ("Animation\"), or "" for none.
    static const char* FolderForFileName(const std::string& fileName);
    // path relative to the root, both made weakly canonical first; the path unchanged when
    // that fails (reported).
    std::string MakeRelativePath(const std::string& path) const;

private:
    // Adds the entry unless its name is present; caller holds the lock.
    void AddEntryLocked(FileInfo info);

    std::string _root; // written only by the constructor
    mutable std::mutex _tableMutex;
    std::deque<FileInfo> _entries; // stable addresses for FindEntry
    std::unordered_map<std::string, std::size_t> _byName;
};
