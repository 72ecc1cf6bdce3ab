#pragma once
// The descriptors open in the process's table, to show that a piece of work leaves none behind.

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include <fcntl.h>

namespace TestSupport
{
    // As /proc/self/fd lists them, less the listing's own descriptor (closed once it is read).
    inline std::set<int> OpenDescriptors()
    {
        std::set<int> listed;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
            listed.insert(std::stoi(entry.path().filename().string()));
        std::set<int> open;
        for (int fd : listed)
            if (fcntl(fd, F_GETFD) != -1)
                open.insert(fd);
        return open;
    }
}
