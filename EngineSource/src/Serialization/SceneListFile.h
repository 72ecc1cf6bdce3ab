#pragma once
// "Data/GameSceneManager.json": the common-scene list; position = common-scene index.

#include <string>
#include <vector>

namespace Serializer
{
    // The file, below the asset root.
    constexpr const char* SCENE_LIST_FILE = "Data/GameSceneManager.json";

    // Replaces scenes with the file's list (empty when the file is missing). True when the whole
    // file was read without a problem; the first problem is reported as one line naming the
    // file, and a file that does not parse leaves the list untouched.
    bool ReadSceneManagerFile(std::vector<std::string>& scenes);
    // False when writing failed.
    bool WriteSceneManagerFile(const std::vector<std::string>& scenes);
}
