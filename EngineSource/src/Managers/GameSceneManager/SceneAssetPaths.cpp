/*
 * Turns names into path texts below one asset root, and paths back into root-relative ones. The
 * root is settled on the first request, from the content source file or else the default, and then
 * kept in a variable guarded by a mutex. A root set before that first request means the lookup
 * never reads the file. The other functions fetch the root through that same getter and join texts
 * by plain concatenation, so a root must bring its own trailing separator.
 */
#include "Managers/GameSceneManager/SceneAssetPaths.h"

#include "Debug/Diagnostics.h"
#include "Platform/FileSystem.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace SceneAssetPaths
{
    namespace
    {
        const char* const DEFAULT_ROOT = "../Assets/";
        const char* const CONTENT_SOURCE_FILE = "../ContentSource.txt";
        // Holds one path; anything longer is not that file.
        constexpr std::uint64_t MAX_CONTENT_SOURCE_BYTES = 64 * 1024;
        const char* const SCENE_EXTENSION = ".scene";
        const char* const SCENE_FOLDER = "Scene\\";

        std::mutex g_rootMutex;
        bool g_rootKnown = false;
        std::string g_root;

        std::string ReadRoot()
        {
            // The default goes in first because a failed read leaves the text alone, so the result
            // needs no check.
            std::string root = DEFAULT_ROOT;
            ReadContentSource(root);
            return root;
        }

        bool EndsWith(const std::string& text, const std::string& end)
        {
            return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
        }
    }

    bool ReadContentSource(std::string& root)
    {
        std::string text;
        const Platform::FileRead read = Platform::ReadWholeFile(CONTENT_SOURCE_FILE, MAX_CONTENT_SOURCE_BYTES, text);
        if (read == Platform::FileRead::NotFound)
            return false;
        if (read != Platform::FileRead::Read)
        {
            Debug::Diagnostic("SceneAssetPaths", std::string("\"") + CONTENT_SOURCE_FILE + "\" " +
                                                     Platform::FileReadProblem(read, MAX_CONTENT_SOURCE_BYTES) +
                                                     "; the default asset root is used.");
            return false;
        }
        // Without a newline, find gives npos and substr takes the whole text. An empty first line
        // still counts as success and gives an empty root.
        std::string line = text.substr(0, text.find('\n'));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        root = std::move(line);
        return true;
    }

    std::string GetRootPath()
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        if (!g_rootKnown)
        {
            // Read while the lock is held, so threads that ask at the same time wait and share one
            // result. The mutex is not recursive: nothing called from here may ask for the root.
            g_root = ReadRoot();
            g_rootKnown = true;
        }
        return g_root;
    }

    void SetRootPath(const std::string& root)
    {
        std::lock_guard<std::mutex> lock(g_rootMutex);
        g_root = root;
        g_rootKnown = true;
    }

    std::string GetRootedPath(const std::string& relative)
    {
        return GetRootPath() + relative;
    }

    std::string GetResourcePath(const std::string& fileName)
    {
        // The match is exact, case included. With the default root, "Menu.scene" becomes
        // "../Assets/Scene\Menu.scene" and "Menu.json" becomes "../Assets/Menu.json".
        if (EndsWith(fileName, SCENE_EXTENSION))
            return GetRootPath() + SCENE_FOLDER + fileName;
        return GetRootPath() + fileName;
    }

    std::string MakeRelativePath(const std::string& path)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path root = fs::weakly_canonical(fs::path(Platform::NormalizePath(GetRootPath())), error);
        if (!error)
        {
            // The weak form also accepts a path whose last parts do not exist yet.
            const fs::path full = fs::weakly_canonical(fs::path(Platform::NormalizePath(path)), error);
            if (!error)
                return full.lexically_relative(root).string();
        }
        Debug::Diagnostic("SceneAssetPaths", "weakly_canonical: \"" + path + "\": " + error.message());
        return path;
    }
}
