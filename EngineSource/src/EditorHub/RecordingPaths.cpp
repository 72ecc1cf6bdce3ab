/*
 * Locates the recordings folder and screens requested names, testing the length first so that an
 * overlong name is refused with its character count before the plain-name check runs.
 */
#include "EditorHub/RecordingPaths.h"

#include "Platform/FileSystem.h"
#include "Serialization/DataFilePaths.h"

namespace RecordingPaths
{
    std::string Folder()
    {
        return Serializer::ResolveRootedPath("Recordings");
    }

    bool IsAcceptableName(const std::string& name, std::size_t maxLength, std::string& why)
    {
        if (name.size() <= maxLength)
            return Platform::IsPlainFileName(name, why);
        why = "the name has " + std::to_string(name.size()) + " characters, at most " + std::to_string(maxLength) +
              " fit";
        return false;
    }
}
