#pragma once
// Where recordings live and which names from requests may be joined into their paths.

#include <cstddef>
#include <string>

namespace RecordingPaths
{
    // "Recordings" of the asset root, through the data-file path resolver: the folder the
    // recordings are written into, listed from and searched for playback.
    std::string Folder();

    // Whether a name from a request may be joined into a path below the recordings folder:
    // at most maxLength characters and a plain file name (Platform::IsPlainFileName). On
    // refusal why says what is wrong.
    bool IsAcceptableName(const std::string& name, std::size_t maxLength, std::string& why);
}
