/*
 * Holds the range checks and number forms that the field lists use for ids, counts and whole
 * floats. A refused value is reported and the field keeps what it had.
 */
#include "GameComponents/Gameplay/GameplayJson.h"

#include "Debug/Diagnostics.h"

#include <cmath>
#include <limits>

namespace GameplayJson
{
    void ReportOutOfRange(const In& in, const char* key, std::int64_t value, std::int64_t max)
    {
        Debug::Diagnostic(in.source, "\"" + in.prefix + "/" + key + "\" holds " + std::to_string(value) +
                                         ", outside 0 to " + std::to_string(max) + "; the field keeps its value.");
    }

    void SignedId(Out& o, const char* key, std::uint32_t v)
    {
        // Ids up to 2147483647 are written signed; a larger one, such as 4294967295, is written
        // unsigned because the cast would turn it negative.
        if (v <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            ComponentJson::WriteInt(o.writer, key, static_cast<std::int32_t>(v));
        else
            ComponentJson::WriteUint(o.writer, key, v);
    }

    void SignedId(In& i, const char* key, std::uint32_t& v)
    {
        // Reading into a local first keeps v untouched when the key is absent or the value
        // negative.
        std::int32_t value = 0;
        if (!ComponentJson::ReadInt(i.prefix, key, value))
            return;
        if (value < 0)
        {
            ReportOutOfRange(i, key, value, std::numeric_limits<std::int32_t>::max());
            return;
        }
        v = static_cast<std::uint32_t>(value);
    }

    void SignedCount(In& i, const char* key, std::uint32_t& v)
    {
        std::uint32_t value = 0;
        if (!ComponentJson::ReadUint(i.prefix, key, value))
            return;
        // 2147483647 is still accepted; 2147483648 is reported and dropped.
        constexpr std::uint32_t MAX = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
        if (value > MAX)
        {
            ReportOutOfRange(i, key, value, MAX);
            return;
        }
        v = value;
    }

    void WholeOrNumber(Out& o, const char* key, float v)
    {
        // Both bounds are exact in float; a cast outside them would be undefined.
        constexpr float LOW = -2147483648.0f;
        constexpr float HIGH = 2147483648.0f;
        // 3.0 is written as 3 and 2.5 as a number; -0.0 passes the test and loses its sign.
        if (std::isfinite(v) && std::trunc(v) == v && v >= LOW && v < HIGH)
            ComponentJson::WriteInt(o.writer, key, static_cast<std::int32_t>(v));
        else
            ComponentJson::Write(o.writer, key, v);
    }
}
