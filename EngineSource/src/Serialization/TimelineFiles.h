#pragma once
// ".timeline" files: a keyed track that drives one field of one component over time.
//
// The reader takes the full path of an indexed asset, returns true when the whole file was
// read without a problem and reports the first problem as one line naming the file; a file
// that does not parse leaves the record untouched. The writer resolves its file name with
// Serializer::ResolveResourcePath and returns false when writing failed.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A key value; its alternative's index is its type index in the file.
using TimelineKeyValue = std::variant<std::monostate, // 0 empty: never set
                                      std::int32_t,   // 1 int
                                      std::uint32_t,  // 2 unsigned
                                      float,          // 3 float
                                      bool,           // 4 bool
                                      std::uint32_t,  // 5 argument of a bound function
                                      std::string>;   // 6 text (sprite names)

enum TimelineKeyValueType : std::uint32_t
{
    TIMELINE_VALUE_EMPTY = 0,
    TIMELINE_VALUE_INT = 1,
    TIMELINE_VALUE_UINT = 2,
    TIMELINE_VALUE_FLOAT = 3,
    TIMELINE_VALUE_BOOL = 4,
    TIMELINE_VALUE_FUNCTION_ARGUMENT = 5,
    TIMELINE_VALUE_TEXT = 6,
};

// One ".timeline" file; the three lists have one entry per key frame.
struct TimelineData
{
    std::vector<std::int32_t> frameIndices;
    std::vector<float> frameTimings; // key times, seconds
    std::vector<TimelineKeyValue> values;
    float totalTime = 0.0f; // seconds
    float startTime = 0.0f; // seconds
    std::uint64_t frameCount = 0;
    bool looping = false;
    std::int32_t timelineType = 0;    // kind of field driven: 1 int, 2 unsigned, 3 float, 4 bool, 5 function, 7 and 8 sprite
    std::uint16_t componentSource = 0; // the component owning the driven field
    std::string variableName;
    std::string topLevelVariableName;
    std::string timelineName;
};

namespace Serializer
{
    bool ReadTimelineFile(TimelineData& record, const std::string& path);
    // An empty key value is written with "Variant Type" 0 and no "Value".
    // Writes under the resource folder's "Timelines\" by file name.
    bool WriteTimelineFile(const TimelineData& record, const std::string& fileName);
    // Writes to path as given (where the record was read from); fileName names it in messages.
    bool WriteTimelineFileAt(const TimelineData& record, const std::string& fileName, const std::string& path);
}
