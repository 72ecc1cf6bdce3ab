#pragma once
// Paths below the asset root that scene management names: scene files ("Scene\" and the file
// name) and fixed data files ("Data/GameSceneManager.json"). The root is "../Assets/", or the
// first line of "../ContentSource.txt" when that file opens, read once on first use. Path texts
// keep the game's form; they open through the platform layer's path helper.

#include <string>

namespace SceneAssetPaths
{
    // The first line of "../ContentSource.txt" (a trailing carriage return dropped) into root.
    // False, root unchanged, when the file is not there, or is refused with one line: not a
    // regular file, or larger than a path list can be.
    bool ReadContentSource(std::string& root);
    // The asset root as a plain prefix (it ends with a separator).
    std::string GetRootPath();
    // Replaces the root (tests and tools run on their own copy of the content).
    void SetRootPath(const std::string& root);
    // Root + relative path, plain concatenation.
    std::string GetRootedPath(const std::string& relative);
    // Root + "Scene\" + name for a name ending in ".scene"; root + name otherwise.
    std::string GetResourcePath(const std::string& fileName);
    // The path relative to the root, both made weakly canonical first; the path unchanged when
    // that fails (reported).
    std::string MakeRelativePath(const std::string& path);
}
