#pragma once
// A fresh temporary folder, removed with everything in it when the object ends.

#include <filesystem>
#include <string>

namespace TestSupport
{
    class TempDir
    {
    public:
        TempDir();
        ~TempDir();
        TempDir(const TempDir&) = delete;
        TempDir& operator=(const TempDir&) = delete;

        const std::filesystem::path& Path() const { return _path; }
        // Writes text to a file below the folder (creating sub-folders) and returns its path.
        std::filesystem::path WriteFile(const std::string& relative, const std::string& text) const;
        static std::string ReadFile(const std::filesystem::path& path);

    private:
        std::filesystem::path _path;
    };
}
