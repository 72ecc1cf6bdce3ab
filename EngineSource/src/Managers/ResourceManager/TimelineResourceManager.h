#pragma once
// The timelines of the game (".timeline" files), keyed by file name and kept in file-name order.
// Editing requests create timelines under generated names ("Timeline_" + number + ".timeline"),
// save and delete them, and log each creation and deletion to "Data/GameTimelineManager.txt".
//
// Threads: loader workers call Load at once while the main thread may look records up; every
// access to the table, the free numbers and the counter holds the lock. Files are read and
// written without it.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Managers/ResourceManager/ResourceTables.h"
#include "Serialization/TimelineFiles.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FileInfo;

class TimelineResourceManager : public IResourceManager
{
public:
    static constexpr const char* LOG_FILE = "Data/GameTimelineManager.txt";
    // Highest number a "Timeline_<n>" name may use; higher ones take no part in the numbering,
    // so one odd file name cannot make the list of free numbers huge.
    static constexpr std::uint32_t MAX_TIMELINE_NUMBER = 100000;

    static void SetInstance(TimelineResourceManager* instance);
    static TimelineResourceManager* Get();

    // Reads the timeline at path and stores it under name; a name already stored has its record
    // replaced in place.
    void Load(const char* name, const char* path) override;
    // Load of each file under its file name, in order, with one table lock after the reads: the
    // loader's workers call it at once for runs of files.
    void LoadFiles(const std::vector<const FileInfo*>& files);
    // Deletes the record's file (the path it was read from or written to), removes the record
    // and frees its "Timeline_<n>" number. "Timeline Not Deleted successfully" when the file was
    // already gone. A name not stored: nothing. The record lives on, as it was, until the
    // manager is destroyed: timeline components hold pointers to it.
    void Unload(const char* name) override;

    TimelineData* GetTimeline(const std::string& fileName);
    // File name of the first record (file-name order) whose timeline name is timelineName, or
    // "INVALID".
    std::string FindFileByTimelineName(const std::string& timelineName) const;
    // The timeline names (not the file names) in file-name order.
    std::vector<std::string> GetTimelineNames() const;
    // "Timeline_<n>.timeline": n is the last free number, or the counter (which then grows).
    std::string NextTimelineFileName();
    // Stores a copy of data under fileName and writes its file; a name already stored keeps its
    // record and nothing is written. Returns fileName.
    std::string AddTimeline(const TimelineData& data, const std::string& fileName);
    // When fileName is stored, the stored record and data exchange contents and the file is
    // rewritten from the new stored record; otherwise nothing.
    void SaveTimeline(const std::string& fileName, TimelineData& data);
    // Free numbers and counter from the stored "Timeline_<n>" names; once after loading.
    void RebuildFreeNumbers();
    // Appends one creation or deletion line to the log file (created when missing).
    void LogTimelineChange(bool created, std::uint32_t entity, std::uint64_t world, const std::string& name);

    // For tests and editing views: the free numbers (used from the end) and the counter.
    std::vector<std::uint32_t> GetFreeNumbers() const;
    std::uint32_t GetNumberCounter() const;

    // The number n of a "Timeline_<n>..." name (digits up to the first dot, at most
    // MAX_TIMELINE_NUMBER); false otherwise.
    static bool ParseTimelineNumber(const std::string& fileName, std::uint32_t& number);

private:
    mutable std::mutex _tableMutex;
    std::map<std::string, TimelineData> _timelines;
    RetiredRecords<std::map<std::string, TimelineData>> _retired; // removed, still held
    std::unordered_map<std::string, std::string> _paths; // where each record's file lies
    std::vector<std::uint32_t> _freeNumbers;
    std::uint32_t _numberCounter = 0;
};
