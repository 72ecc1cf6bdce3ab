/*
 * Copies the fixture assets into a temporary folder and points the program's path look-ups there,
 * so that tests can change files without touching the sources.
 */
#include "Support/SceneTestAssets.h"

#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Serialization/DataFilePaths.h"

namespace TestSupport
{
    SceneTestAssets::SceneTestAssets()
    {
        const std::filesystem::path source = std::filesystem::path(TESTS_SOURCE_DIR) / "Managers/Fixtures/Assets";
        std::filesystem::copy(source, dir.Path() / "Assets", std::filesystem::copy_options::recursive);
        _root = (dir.Path() / "Assets").string() + "/";
        _previousRoot = SceneAssetPaths::GetRootPath();
        SceneAssetPaths::SetRootPath(_root);
        // The data files (the scene list) are found below the same root.
        const std::string root = _root;
        // The lambda owns a copy of the root string, so it does not depend on this object.
        Serializer::SetDataFilePathResolvers({}, [root](const std::string& relative) { return root + relative; });
    }

    SceneTestAssets::~SceneTestAssets()
    {
        // Members are destroyed after this body, so the look-ups leave the folder before dir goes.
        SceneAssetPaths::SetRootPath(_previousRoot);
        Serializer::SetDataFilePathResolvers({}, {});
    }
}
