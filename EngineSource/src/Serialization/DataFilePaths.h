#pragma once
// How the data-file writers and readers turn a file name into a path. The asset index
// installs its resolvers at start-up; until it does, names are used as given, relative to
// the working directory.

#include <functional>
#include <string>

namespace Serializer
{
    using PathResolver = std::function<std::string(const std::string&)>;

    // resourcePath: a resource file name ("Walk.anim") to its path in its folder;
    // rootedPath: a path relative to the asset root ("Data/GameTags.json") to a full path.
    // An empty resolver restores the pass-through.
    void SetDataFilePathResolvers(PathResolver resourcePath, PathResolver rootedPath);

    std::string ResolveResourcePath(const std::string& fileName);
    std::string ResolveRootedPath(const std::string& relativePath);
}
