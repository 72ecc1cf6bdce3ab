#pragma once
// A fresh copy of the scene fixtures (Tests/Managers/Fixtures/Assets: scene files and the scene
// list) made the asset root of scene management and of the data-file readers for the object's life.

#include "Support/TempDir.h"

#include <filesystem>
#include <string>

namespace TestSupport
{
    class SceneTestAssets
    {
    public:
        SceneTestAssets();
        ~SceneTestAssets();
        SceneTestAssets(const SceneTestAssets&) = delete;
        SceneTestAssets& operator=(const SceneTestAssets&) = delete;

        // The asset root, ending with "/".
        const std::string& Root() const { return _root; }
        // A scene file's path in the game's form: root + "Scene\" + file.
        std::string ScenePath(const std::string& file) const { return _root + "Scene\\" + file; }
        // A file below the root on disk.
        std::filesystem::path File(const std::string& relative) const { return dir.Path() / "Assets" / relative; }

        TempDir dir;

    private:
        std::string _root;
        std::string _previousRoot;
    };
}
