/*
 * Stores animation clips, graphs and states in three tables by name, each with its own lock,
 * generation counter and program-wide instance pointer. Loading parses the file into a local
 * record without the lock, then takes the lock only to store it. A second load of a name differs
 * by table: clips keep the first record, graphs and states take the new one. Look-ups return
 * pointers that are used after the lock is gone, which works because records keep their address
 * while stored and removed graphs and states are retired instead of destroyed.
 */
#include "Managers/ResourceManager/AnimationResourceManagers.h"

#include "Managers/ResourceManager/FileRunLoad.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceTables.h"

#include <utility>

namespace
{
    // Set from outside and not owned here; each is null until SetInstance is called.
    AnimationMetaDataResourceManager* g_clips = nullptr;
    AnimGraphResourceManager* g_graphs = nullptr;
    AnimStateResourceManager* g_states = nullptr;

    // The exchange of a stored record and a caller's one, holding the table's lock.
    template <typename Record>
    void SwapStored(std::unordered_map<std::string, Record>& table, const std::string& name, Record& other)
    {
        const auto found = table.find(name);
        // A caller may pass the very record a look-up returned; there is nothing to exchange then.
        if (found == table.end() || &found->second == &other)
            return;
        // Exchanges contents, not map nodes, so pointers to the stored record stay valid and see
        // the new data.
        std::swap(found->second, other);
    }
}

// Clips

void AnimationMetaDataResourceManager::SetInstance(AnimationMetaDataResourceManager* instance)
{
    g_clips = instance;
}

AnimationMetaDataResourceManager* AnimationMetaDataResourceManager::Get()
{
    return g_clips;
}

void AnimationMetaDataResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    {
        // A first check that saves reading the file. The lock is released for the read, so the
        // name has to be checked again when storing.
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (_clips.count(name) != 0)
            return;
    }
    AnimMetaDataType clip;
    Serializer::ReadAnimationClipFile(clip, path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Another worker may have stored the name meanwhile; the first record stays.
    if (_clips.emplace(name, std::move(clip)).second)
        _generation.Bump();
}

void AnimationMetaDataResourceManager::LoadFiles(const std::vector<const FileInfo*>& files)
{
    // The callback only parses one file into the record it is given; locking and the rule that the
    // first record stays are left to the helper.
    LoadRunKeepingFirst(_clips, _tableMutex, files, [](AnimMetaDataType& clip, const FileInfo& file) {
        Serializer::ReadAnimationClipFile(clip, file.path);
    });
    // Raised once for the whole run, even if every name was already stored. Holders then merely
    // look up their records once more.
    _generation.Bump();
}

AnimMetaDataType* AnimationMetaDataResourceManager::GetAnimation(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _clips.find(name);
    // The pointer outlives the lock: an unordered_map keeps its elements in place when it grows.
    // The lock protects the search, not later use of the record.
    return found == _clips.end() ? nullptr : &found->second;
}

std::vector<std::string> AnimationMetaDataResourceManager::GetAnimationNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_clips);
}

void AnimationMetaDataResourceManager::SwapAnimation(const std::string& name, AnimMetaDataType& clip)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    SwapStored(_clips, name, clip);
    _generation.Bump();
}

// Graphs

void AnimGraphResourceManager::SetInstance(AnimGraphResourceManager* instance)
{
    g_graphs = instance;
}

AnimGraphResourceManager* AnimGraphResourceManager::Get()
{
    return g_graphs;
}

void AnimGraphResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    // Parsed into a fresh record, so nothing of an earlier graph of that name mixes with the new
    // one.
    AnimationGraph graph;
    Serializer::ReadAnimGraphFile(graph, path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Assigns into an existing record instead of replacing the map entry, so holders of the
    // pointer see the reloaded graph.
    StoreInPlace(_graphs, name, std::move(graph));
    _generation.Bump();
}

void AnimGraphResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        // False means the name was not stored. Returning here also keeps the file on disk from
        // being deleted.
        if (!_retired.Retire(_graphs, name))
            return;
        _generation.Bump();
    }
    // The lock is released first: no manager calls another while holding its own.
    if (ResourceFileinfoManager* index = ResourceFileinfoManager::Get())
        index->DeleteAssetFile(name);
}

AnimationGraph* AnimGraphResourceManager::GetGraph(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _graphs.find(name);
    return found == _graphs.end() ? nullptr : &found->second;
}

std::vector<std::string> AnimGraphResourceManager::GetGraphNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_graphs);
}

void AnimGraphResourceManager::SwapGraph(const std::string& name, AnimationGraph& graph)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    SwapStored(_graphs, name, graph);
    // Raised for an unknown name as well, where nothing was exchanged.
    _generation.Bump();
}

// States

void AnimStateResourceManager::SetInstance(AnimStateResourceManager* instance)
{
    g_states = instance;
}

AnimStateResourceManager* AnimStateResourceManager::Get()
{
    return g_states;
}

void AnimStateResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    AnimState state;
    Serializer::ReadAnimStateFile(state, path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    // As with graphs, the latest load wins and the record's address stays the same.
    StoreInPlace(_states, name, std::move(state));
    _generation.Bump();
}

void AnimStateResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Unlike a graph's Unload, this touches only the table, so no other manager is called.
    if (_retired.Retire(_states, name))
        _generation.Bump();
}

AnimState* AnimStateResourceManager::GetState(const std::string& name)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _states.find(name);
    return found == _states.end() ? nullptr : &found->second;
}

std::vector<std::string> AnimStateResourceManager::GetStateNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return NamesOf(_states);
}
