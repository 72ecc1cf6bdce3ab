#include "EditorHub/RecordingPaths.h"

#include "Serialization/DataFilePaths.h"

namespace RecordingPaths
{
    std::string Folder()
    {
        return Serializer::ResolveRootedPath("Recordings");
    }

    bool IsAcceptableName(const std::string& name, std::size_t maxLength, std::string& why)
    {
        if (name.empty())
            why = "the name is empty";
        else if (name.size() > maxLength)
            why = "the name has " + std::to_string(name.size()) + " characters, at most " + std::to_string(maxLength) +
                  " fit";
        else if (name.find_first_of("/\\") != std::string::npos)
            why = "the name contains a folder separator";
        else if (name.find("..") != std::string::npos)
            why = "the name contains \"..\"";
        else if (name.front() == '.')
            why = "the name starts with \".\"";
        else
            return true;
        return false;
    }
}
