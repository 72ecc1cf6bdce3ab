#pragma once
// A temporary asset root for the data-file readers and writers: while it lives, resource file
// names and rooted paths resolve below a fresh folder that already has "Data/" and
// "Recordings/".

#include "Serialization/DataFilePaths.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <string>

namespace TestSupport
{
    class DataFileRoot
    {
    public:
        DataFileRoot()
        {
            std::filesystem::create_directories(_dir.Path() / "Data");
            std::filesystem::create_directories(_dir.Path() / "Recordings");
            const std::string root = _dir.Path().string() + "/";
            Serializer::SetDataFilePathResolvers([root](const std::string& name) { return root + name; },
                                                 [root](const std::string& name) { return root + name; });
        }
        ~DataFileRoot() { Serializer::SetDataFilePathResolvers({}, {}); }
        DataFileRoot(const DataFileRoot&) = delete;
        DataFileRoot& operator=(const DataFileRoot&) = delete;

        const TempDir& Dir() const { return _dir; }
        std::string PathOf(const std::string& relative) const { return (_dir.Path() / relative).string(); }
        std::string Read(const std::string& relative) const { return TempDir::ReadFile(_dir.Path() / relative); }
        std::string Write(const std::string& relative, const std::string& text) const
        {
            return _dir.WriteFile(relative, text).string();
        }

    private:
        TempDir _dir;
    };
}
