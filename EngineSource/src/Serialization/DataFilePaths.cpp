/*
 * Turns file names into paths through two replaceable callbacks, kept behind one mutex and swapped
 * as a pair.
 */
#include "Serialization/DataFilePaths.h"

#include <mutex>

namespace Serializer
{
    namespace
    {
        // Resolvers are set on the main thread and used from the loader threads.
        std::mutex g_resolverMutex;
        PathResolver g_resourcePath;
        PathResolver g_rootedPath;

        std::string Resolve(const PathResolver& slot, const std::string& name)
        {
            PathResolver resolver;
            {
                std::lock_guard<std::mutex> lock(g_resolverMutex);
                // Copied under the lock and called after its release, so a slow resolver does not
                // block other threads and one that calls back into these functions does not
                // deadlock on the non-recursive mutex.
                resolver = slot;
            }
            return resolver ? resolver(name) : name;
        }
    }

    void SetDataFilePathResolvers(PathResolver resourcePath, PathResolver rootedPath)
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        g_resourcePath = std::move(resourcePath);
        g_rootedPath = std::move(rootedPath);
    }

    std::string ResolveResourcePath(const std::string& fileName)
    {
        return Resolve(g_resourcePath, fileName);
    }

    std::string ResolveRootedPath(const std::string& relativePath)
    {
        return Resolve(g_rootedPath, relativePath);
    }
}
