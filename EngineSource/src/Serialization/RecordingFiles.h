#pragma once
// ".recording" files: captured input changes, grouped into samples replayed together.

#include <cstdint>
#include <string>
#include <vector>

// The lists of one recording. The five entry lists run in parallel; each group size counts
// the consecutive entries of one sample.
struct InputRecordingData
{
    std::vector<std::uint8_t> kinds;  // 1 keyboard key, 2 mouse button, 3 controller button
    std::vector<std::uint8_t> codes;  // key code or button number
    std::vector<std::uint8_t> states; // 2 pressed, 1 released
    std::vector<float> values;        // 1.0 or 0.0 for buttons
    std::vector<double> timeStamps;   // seconds since the recording began
    std::vector<std::uint64_t> groupSizes;
};

namespace Serializer
{
    // Prints fileName as one line, then writes Serializer::ResolveRootedPath("Recordings/" +
    // fileName). False when writing failed.
    bool WriteRecordingFile(const InputRecordingData& recording, const std::string& fileName);
    // Reads Serializer::ResolveResourcePath(fileName) into recording, replacing its lists. True
    // when the whole file was read without a problem; the first problem is reported as one
    // line naming the file, and a file that does not parse leaves the lists untouched. An
    // entry whose kind, code or state lies outside 0 to 255 ends the entry lists before it.
    bool ReadRecordingFile(InputRecordingData& recording, const std::string& fileName);
    // The same for a path that is already resolved (a file found below the recordings folder).
    bool ReadRecordingFileAt(InputRecordingData& recording, const std::string& path);
}
