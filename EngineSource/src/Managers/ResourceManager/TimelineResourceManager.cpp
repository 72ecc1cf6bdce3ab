/*
 * Keeps three things in step under one lock: the timeline records, the path each was read from or
 * written to, and a pool of reusable file numbers. Loading fills records and paths but leaves the
 * numbering alone, so RebuildFreeNumbers has to run afterwards to derive the pool from the stored
 * names. A new timeline then takes two calls: NextTimelineFileName hands out a name, and
 * AddTimeline stores the record under it and writes the file. SaveTimeline rewrites the file of a
 * stored record, while Unload deletes the file, retires the record and gives its number back to
 * the pool.
 */
#include "Managers/ResourceManager/TimelineResourceManager.h"

#include "Debug/Diagnostics.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace
{
    const char* const SOURCE = "TimelineResourceManager";
    const char* const NUMBER_PREFIX = "Timeline_";
    const char* const EXTENSION = ".timeline";

    // Null until SetInstance is called; the pointer is only borrowed, as nothing here deletes the
    // manager.
    TimelineResourceManager* g_instance = nullptr;

    // Asks the file index when one is registered and otherwise resolves the path directly, so a
    // path results with or without an index. ResourcePath does the same for bare file names.
    std::string RootedPath(const std::string& relative)
    {
        if (ResourceFileinfoManager* index = ResourceFileinfoManager::Get())
            return index->GetRootedPath(relative);
        return Serializer::ResolveRootedPath(relative);
    }

    std::string ResourcePath(const std::string& fileName)
    {
        if (ResourceFileinfoManager* index = ResourceFileinfoManager::Get())
            return index->GetResourcePath(fileName);
        return Serializer::ResolveResourcePath(fileName);
    }
}

void TimelineResourceManager::SetInstance(TimelineResourceManager* instance)
{
    g_instance = instance;
}

TimelineResourceManager* TimelineResourceManager::Get()
{
    return g_instance;
}

bool TimelineResourceManager::ParseTimelineNumber(const std::string& fileName, std::uint32_t& number)
{
    const std::string prefix = NUMBER_PREFIX;
    if (fileName.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::size_t dot = fileName.find('.', prefix.size());
    // For "Timeline_12.timeline" the prefix takes 9 characters and the dot is at 11, which leaves
    // "12". Without a dot the count is npos, so the rest of the name is taken.
    const std::string digits = fileName.substr(prefix.size(), dot == std::string::npos ? dot : dot - prefix.size());
    // At most 9 digits means at most 999999999, so stoul cannot throw for range even where
    // unsigned long has 32 bits. The digit test also keeps out signs and spaces, which stoul would
    // accept.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long value = std::stoul(digits);
    if (value > MAX_TIMELINE_NUMBER)
        return false;
    // Written on success only: after false the caller's number is unchanged. Leading zeros are
    // accepted, so "Timeline_007" also gives 7.
    number = static_cast<std::uint32_t>(value);
    return true;
}

void TimelineResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    TimelineData record;
    Serializer::ReadTimelineFile(record, path);
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Assigned in place: timeline components keep pointers to stored records.
    StoreInPlace(_timelines, name, std::move(record));
    _paths[name] = path;
}

void TimelineResourceManager::LoadFiles(const std::vector<const FileInfo*>& files)
{
    // The tables' nodes are made outside the lock, which is then held only to link them in. Of
    // two equal names the later file's record and path are kept, as Load does.
    decltype(_timelines) records;
    decltype(_paths) paths;
    for (const FileInfo* file : files)
    {
        TimelineData record;
        Serializer::ReadTimelineFile(record, file->path);
        records[file->fileName] = std::move(record);
        paths[file->fileName] = file->path;
    }
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Each pass extracts one node, so the loop ends with the local table empty and no node is
    // allocated under the lock.
    while (!records.empty())
    {
        // Assigned in place when stored: timeline components keep pointers to stored records.
        auto stored = _timelines.insert(records.extract(records.begin()));
        // When the name is already stored, insert leaves the table as it was and hands the node
        // back in stored.node; its record is then moved over the old one.
        if (!stored.inserted)
            stored.position->second = std::move(stored.node.mapped());
    }
    while (!paths.empty())
    {
        auto recorded = _paths.insert(paths.extract(paths.begin()));
        if (!recorded.inserted)
            recorded.position->second = std::move(recorded.node.mapped());
    }
}

void TimelineResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    // Copied out under the lock, so the file can be deleted after the lock is released.
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (_timelines.count(name) == 0)
            return;
        const auto recorded = _paths.find(name);
        path = recorded != _paths.end() ? recorded->second : std::string();
    }
    // Without a recorded path, or with an empty one, the default location for the file name is
    // used.
    if (path.empty())
        path = ResourcePath(name);
    // Neither a missing file nor a failed removal ends the call: the record is retired and its
    // number freed below in both cases.
    if (!Platform::FileExists(path))
        Debug::WriteLine("Timeline Not Deleted successfully");
    else
    {
        std::string error;
        if (!Platform::RemoveFile(path, error))
            Debug::Diagnostic(SOURCE, "remove: \"" + path + "\": " + error);
    }
    std::lock_guard<std::mutex> lock(_tableMutex);
    _retired.Retire(_timelines, name);
    _paths.erase(name);
    std::uint32_t number = 0;
    // The search keeps each number in the pool once; a duplicate would make NextTimelineFileName
    // hand out the same name twice. After "Timeline_3.timeline" is unloaded, 3 is at the end of
    // the pool and is the next number used.
    if (ParseTimelineNumber(name, number) &&
        std::find(_freeNumbers.begin(), _freeNumbers.end(), number) == _freeNumbers.end())
        _freeNumbers.push_back(number);
}

TimelineData* TimelineResourceManager::GetTimeline(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _timelines.find(fileName);
    // The address outlives the lock because map nodes do not move when other names are added or
    // removed. The lock covers the look-up only, not what the caller does with the record.
    return found == _timelines.end() ? nullptr : &found->second;
}

std::string TimelineResourceManager::FindFileByTimelineName(const std::string& timelineName) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    // Compares record by record, since the table is keyed by file name and not by timeline name.
    for (const auto& [fileName, record] : _timelines)
        if (record.timelineName == timelineName)
            return fileName;
    return "INVALID";
}

std::vector<std::string> TimelineResourceManager::GetTimelineNames() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    std::vector<std::string> names;
    names.reserve(_timelines.size());
    for (const auto& [fileName, record] : _timelines)
        names.push_back(record.timelineName);
    return names;
}

std::string TimelineResourceManager::NextTimelineFileName()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    // With free numbers {1, 4} and the counter at 6, successive calls give 4, 1 and 6, leaving the
    // counter at 7. A number is used up by the call itself, whether or not a timeline is added
    // under the name.
    std::uint32_t number = 0;
    if (!_freeNumbers.empty())
    {
        number = _freeNumbers.back();
        _freeNumbers.pop_back();
    }
    else
        number = _numberCounter++;
    return NUMBER_PREFIX + std::to_string(number) + EXTENSION;
}

std::string TimelineResourceManager::AddTimeline(const TimelineData& data, const std::string& fileName)
{
    const std::string path = ResourcePath(fileName);
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        if (!_timelines.emplace(fileName, data).second)
            return fileName;
        // Recorded before the write, so a later save or unload finds the path even if writing
        // fails now.
        _paths[fileName] = path;
    }
    if (!Serializer::WriteTimelineFileAt(data, fileName, path))
        Debug::Diagnostic(SOURCE, "The timeline \"" + fileName + "\" is stored but its file was not written.");
    return fileName;
}

void TimelineResourceManager::SaveTimeline(const std::string& fileName, TimelineData& data)
{
    TimelineData stored;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        const auto found = _timelines.find(fileName);
        if (found == _timelines.end())
            return;
        // A caller may have edited the stored record in place and pass that same object; there is
        // nothing to exchange then. Otherwise data comes back holding the previous contents.
        if (&found->second != &data)
            std::swap(found->second, data);
        // A copy, so the file is written after the lock is released while other threads may change
        // the record.
        stored = found->second;
        // Back where it was read from, so no second copy appears under "Timelines\".
        const auto recorded = _paths.find(fileName);
        path = recorded != _paths.end() ? recorded->second : ResourcePath(fileName);
    }
    if (!Serializer::WriteTimelineFileAt(stored, fileName, path))
        Debug::Diagnostic(SOURCE, "The timeline \"" + fileName + "\" was changed but its file was not written.");
}

void TimelineResourceManager::RebuildFreeNumbers()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    std::set<std::uint32_t> used;
    for (const auto& [fileName, record] : _timelines)
    {
        std::uint32_t number = 0;
        if (ParseTimelineNumber(fileName, number))
            used.insert(number);
    }
    // The counter must lie above every used number, or a fresh name could meet a stored one. With
    // "Timeline_0", "Timeline_5" and "Intro" stored, the size is 3 and the highest number plus one
    // is 6, so the counter becomes 6 and 1 to 4 become free. With three unnumbered names it is 3,
    // and 0 to 2 are free.
    std::uint64_t counter = _timelines.size();
    if (!used.empty())
        counter = std::max<std::uint64_t>(counter, std::uint64_t(*used.rbegin()) + 1);
    _numberCounter = static_cast<std::uint32_t>(counter);
    _freeNumbers.clear();
    // Filled in ascending order and consumed from the end, so the highest gap is reused first.
    for (std::uint32_t number = 0; number < _numberCounter; ++number)
        if (used.count(number) == 0)
            _freeNumbers.push_back(number);
}

void TimelineResourceManager::LogTimelineChange(bool created, std::uint32_t entity, std::uint64_t world,
                                                const std::string& name)
{
    std::string line = created ? " [Create Timeline: ] " : " [Deleted Timeline: ] ";
    // Deletion lines carry the entity twice: entity 7 in world 2 gives " [Deleted Timeline: ]  7
    // ENTITY:  7 World:  2  -- " and the name.
    if (!created)
        line += " " + std::to_string(entity);
    line += " ENTITY:  " + std::to_string(entity) + " World:  " + std::to_string(world) + "  -- " + name;
    // Binary mode keeps the line end a single '\n' on Windows too. If the file cannot be opened,
    // the line is dropped silently.
    std::ofstream log(Platform::NormalizePath(RootedPath(LOG_FILE)), std::ios::app | std::ios::binary);
    if (log)
        log << line << '\n';
}

std::vector<std::uint32_t> TimelineResourceManager::GetFreeNumbers() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _freeNumbers;
}

std::uint32_t TimelineResourceManager::GetNumberCounter() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _numberCounter;
}
