#pragma once

#include "Managers/ResourceManager/ResourceFileinfoManager.h"

#include <mutex>
#include <vector>

// Stores a run of files as loading them one by one would where the first record of a name stays:
// names already stored, or met earlier in the run, are not read. The records are made outside the
// table's lock, which is held only to check the names and to link the new nodes in.
template <typename Table, typename ReadInto>
void LoadRunKeepingFirst(Table& table, std::mutex& tableMutex, const std::vector<const FileInfo*>& files,
                         ReadInto readInto)
{
    std::vector<const FileInfo*> fresh;
    fresh.reserve(files.size());
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        for (const FileInfo* file : files)
        {
            bool namedEarlier = false;
            for (const FileInfo* earlier : fresh)
                namedEarlier = namedEarlier || earlier->fileName == file->fileName;
            if (!namedEarlier && table.count(file->fileName) == 0)
                fresh.push_back(file);
        }
    }
    Table made;
    for (const FileInfo* file : fresh)
        readInto(made[file->fileName], *file);
    std::lock_guard<std::mutex> lock(tableMutex);
    while (!made.empty())
        table.insert(made.extract(made.begin())); // a record stored meanwhile stays
}
