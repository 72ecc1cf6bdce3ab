#pragma once
// The animation data of the game, each table keyed by file name with its extension: sprite-sheet
// clips (".anim"), animation state graphs (".animgraph") and their states (".animstate").
// Records stay at one address while they are stored, so components and systems keep pointers
// to them; a reload or a swap changes a record in place. A graph or state that is unloaded
// leaves the table but lives on, as it was, until the manager is destroyed, so a running
// machine's pointers never dangle (look-ups by name no longer find it).
//
// Threads: loader workers call Load of all three at once while the main thread looks records
// up; every table access holds that manager's lock, and files are read outside it.
//
// Generation() changes with every store, replace, swap and removal, so users that keep the
// records they found by name know when to look again.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Serialization/AnimationFiles.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FileInfo;

class AnimationMetaDataResourceManager : public IResourceManager
{
public:
    static void SetInstance(AnimationMetaDataResourceManager* instance);
    static AnimationMetaDataResourceManager* Get();

    // A name already stored keeps its clip and the file is not read (the start-up preload
    // stores clips the loader meets again).
    void Load(const char* name, const char* path) override;
    // Load of each file under its file name, in order, with one table lock before the reads and
    // one after them: the loader's workers call it at once for runs of files.
    void LoadFiles(const std::vector<const FileInfo*>& files);

    AnimMetaDataType* GetAnimation(const std::string& name);
    std::vector<std::string> GetAnimationNames() const;
    // When name is stored, the stored clip and clip exchange contents; otherwise nothing.
    void SwapAnimation(const std::string& name, AnimMetaDataType& clip);
    std::uint64_t Generation() const { return _generation.Get(); }

private:
    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, AnimMetaDataType> _clips;
    TableGeneration _generation;
};

class AnimGraphResourceManager : public IResourceManager
{
public:
    static void SetInstance(AnimGraphResourceManager* instance);
    static AnimGraphResourceManager* Get();

    // Reads the graph; a name already stored has its record replaced in place.
    void Load(const char* name, const char* path) override;
    // Removes the stored graph (kept alive for its holders), then deletes its file through the
    // asset index (the index entry stays). A name not stored: nothing, nothing deleted.
    void Unload(const char* name) override;

    AnimationGraph* GetGraph(const std::string& name);
    std::vector<std::string> GetGraphNames() const;
    // When name is stored, the stored graph and graph exchange contents; otherwise nothing.
    // Given the stored record itself, it stays unchanged.
    void SwapGraph(const std::string& name, AnimationGraph& graph);
    std::uint64_t Generation() const { return _generation.Get(); }

private:
    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, AnimationGraph> _graphs;
    RetiredRecords<std::unordered_map<std::string, AnimationGraph>> _retired; // removed, still held
    TableGeneration _generation;
};

class AnimStateResourceManager : public IResourceManager
{
public:
    static void SetInstance(AnimStateResourceManager* instance);
    static AnimStateResourceManager* Get();

    // Reads the state into a fresh record (pending edge -1); a name already stored has its
    // record replaced in place.
    void Load(const char* name, const char* path) override;
    // Removes the state (kept alive for its holders); the file stays on disk.
    void Unload(const char* name) override;

    // The state machine asks for "<state>.animstate" and "Any State_<graph stem>.animstate".
    AnimState* GetState(const std::string& name);
    std::vector<std::string> GetStateNames() const;
    std::uint64_t Generation() const { return _generation.Get(); }

private:
    mutable std::mutex _tableMutex;
    std::unordered_map<std::string, AnimState> _states;
    RetiredRecords<std::unordered_map<std::string, AnimState>> _retired; // removed, still held
    TableGeneration _generation;
};
