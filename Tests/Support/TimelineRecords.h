#pragma once
// Timeline records built in memory from (time, value) keys, for the timeline tests and the
// timeline benchmark. Header-only, so the benchmark can use it too.

#include "Architecture/ECS/ComponentTypes.h"
#include "Serialization/TimelineFiles.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TestSupport
{
    using TimelineKeys = std::vector<std::pair<float, TimelineKeyValue>>;

    // The two unsigned alternatives of a key value, told apart.
    inline TimelineKeyValue UnsignedKey(std::uint32_t value)
    {
        return TimelineKeyValue(std::in_place_index<TIMELINE_VALUE_UINT>, value);
    }
    inline TimelineKeyValue ArgumentKey(std::uint32_t value)
    {
        return TimelineKeyValue(std::in_place_index<TIMELINE_VALUE_FUNCTION_ARGUMENT>, value);
    }

    // A record of the given type driving variable (inside outer, when given) of the component
    // source; keys numbered from 0, the timeline named after the variable.
    inline TimelineData TimelineRecord(std::int32_t type, COMPONENTID source, const std::string& variable,
                                       const TimelineKeys& keys, float total, bool looping = false,
                                       const std::string& outer = "")
    {
        TimelineData record;
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            record.frameIndices.push_back(static_cast<std::int32_t>(i));
            record.frameTimings.push_back(keys[i].first);
            record.values.push_back(keys[i].second);
        }
        record.frameCount = keys.size();
        record.totalTime = total;
        record.looping = looping;
        record.timelineType = type;
        record.componentSource = source;
        record.variableName = variable;
        record.topLevelVariableName = outer;
        record.timelineName = variable;
        return record;
    }
}
