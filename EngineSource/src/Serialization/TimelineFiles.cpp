/*
 * Stores a timeline as parallel JSON arrays of key times, indices and values, followed by its
 * single settings. Each key value is an object with a type number and, unless empty, a value;
 * WriteKeyValue and ReadKeyValue are the two halves of that form and must handle the same types.
 * The reader limits the key count to the key times present and sizes all three lists by it before
 * filling them. The writer counts keys by frameTimings, and WriteTimelineFile only resolves the
 * path before handing over to WriteTimelineFileAt.
 */
#include "Serialization/TimelineFiles.h"

#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <cstddef>

namespace Serializer
{
    namespace
    {
        using Detail::CatchPerFile;
        using Detail::DataFileRead;
        using Detail::ReadDataFile;
        using Detail::MemberValue;
        using Detail::ReadValue;

        // The type number in the file is the variant's index, so changing the order of the
        // alternatives in TimelineKeyValue would change what existing files mean.
        void WriteKeyValue(JsonWriter& writer, const TimelineKeyValue* value)
        {
            // A missing or valueless entry is written as empty, which reads back as empty.
            std::size_t type = TIMELINE_VALUE_EMPTY;
            // Both tests must come before index(): a null pointer cannot be asked, and a valueless
            // variant answers variant_npos, which is not a type the reader knows.
            if (value != nullptr && !value->valueless_by_exception())
                type = value->index();
            writer.StartObject(true);
            writer.Key("Variant Type", true).Uint(static_cast<std::uint32_t>(type));
            switch (type)
            {
            case TIMELINE_VALUE_INT: writer.Key("Value", true).Int(std::get<TIMELINE_VALUE_INT>(*value)); break;
            case TIMELINE_VALUE_UINT: writer.Key("Value", true).Uint(std::get<TIMELINE_VALUE_UINT>(*value)); break;
            case TIMELINE_VALUE_FLOAT: writer.Key("Value", true).Float(std::get<TIMELINE_VALUE_FLOAT>(*value)); break;
            case TIMELINE_VALUE_BOOL: writer.Key("Value", true).Bool(std::get<TIMELINE_VALUE_BOOL>(*value)); break;
            // Written as an unsigned number just like TIMELINE_VALUE_UINT; only the type number
            // tells the two apart when reading.
            case TIMELINE_VALUE_FUNCTION_ARGUMENT:
                writer.Key("Value", true).Uint(std::get<TIMELINE_VALUE_FUNCTION_ARGUMENT>(*value));
                break;
            case TIMELINE_VALUE_TEXT: writer.Key("Value", true).String(std::get<TIMELINE_VALUE_TEXT>(*value)); break;
            // An empty value gets no "Value" member, and ReadKeyValue does not ask for one.
            default: break;
            }
            writer.EndObject(true);
        }

        // Reads "Value" by type into value; false for a type that is not a key value type.
        bool ReadKeyValue(JsonReader& reader, std::uint32_t type, TimelineKeyValue& value)
        {
            // Each case emplaces by index and not by C++ type, so the two kinds read as unsigned
            // end up in different alternatives. A failed read is not noticed here; the caller asks
            // the reader before it uses value.
            switch (type)
            {
            case TIMELINE_VALUE_EMPTY: value = std::monostate(); return true;
            case TIMELINE_VALUE_INT:
                value.emplace<TIMELINE_VALUE_INT>(MemberValue<int>(reader, "Value"));
                return true;
            case TIMELINE_VALUE_UINT:
                value.emplace<TIMELINE_VALUE_UINT>(MemberValue<unsigned>(reader, "Value"));
                return true;
            case TIMELINE_VALUE_FUNCTION_ARGUMENT:
                value.emplace<TIMELINE_VALUE_FUNCTION_ARGUMENT>(MemberValue<unsigned>(reader, "Value"));
                return true;
            case TIMELINE_VALUE_FLOAT:
                value.emplace<TIMELINE_VALUE_FLOAT>(MemberValue<float>(reader, "Value"));
                return true;
            case TIMELINE_VALUE_BOOL:
                value.emplace<TIMELINE_VALUE_BOOL>(MemberValue<bool>(reader, "Value"));
                return true;
            case TIMELINE_VALUE_TEXT:
                value.emplace<TIMELINE_VALUE_TEXT>(MemberValue<std::string>(reader, "Value"));
                return true;
            // Neither value nor the reader is touched, so the caller can still name the unknown
            // type and go on with the next key.
            default: return false;
            }
        }
    }

    bool ReadTimelineFile(TimelineData& record, const std::string& path)
    {
        return ReadDataFile(path, "timeline", [&](DataFileRead& file, JsonReader& reader) {
            std::uint32_t count = 0;
            file.Read("Timeline NumOfFrame", &count);
            // The count sizes three lists: never beyond the key times the file holds.
            const std::size_t present = file.ArrayLength("Timeline Timing");
            // A count of 8 over 5 key times becomes 5. A count of 3 over 5 stays 3, and the last
            // two times are not read.
            if (count > present)
            {
                if (file.HasArray("Timeline Timing"))
                    file.Report("\"Timeline NumOfFrame\" is " + std::to_string(count) + " but \"Timeline Timing\" holds " +
                                std::to_string(present) + " key times; " + std::to_string(present) + " key frames were read.");
                count = static_cast<std::uint32_t>(present);
            }
            // Holds the limited count, not the number in the file, so it matches the length of the
            // three lists below.
            record.frameCount = count;
            record.frameTimings.assign(count, 0.0f);
            record.frameIndices.assign(count, 0);
            // Keys for which the file has no usable value keep this default.
            record.values.assign(count, TimelineKeyValue());

            reader.Member("Timeline Timing").StartArray();
            for (float& timing : record.frameTimings)
                ReadValue(reader, &timing);
            reader.EndArray();
            file.Check("Timeline Timing");

            reader.Member("Timeline Index").StartArray();
            // Runs once per key frame, not once per element of the array, so indices beyond count
            // are not read.
            for (std::int32_t& index : record.frameIndices)
                reader.ReadInt(&index);
            reader.EndArray();
            file.Check("Timeline Index");

            std::size_t elements = 0;
            reader.Member("Timeline Value").StartArray(&elements);
            for (std::size_t i = 0; i < elements; ++i)
            {
                // Surplus elements are stepped over so that the end of the array is reached: with
                // 5 key frames and 7 values, i = 5 and 6 end up here.
                if (i >= count)
                {
                    reader.Next(); // no key frame to store it in
                    continue;
                }
                std::uint32_t type = 0;
                // Read into a local first, so that a half-read value does not reach the record.
                TimelineKeyValue value;
                reader.StartObject().Member("Variant Type").ReadUint(&type);
                const bool known = ReadKeyValue(reader, type, value);
                // After a failed read the type number may not be the file's, so it is neither
                // stored nor reported as unknown.
                if (!reader.Failed())
                {
                    if (known)
                        record.values[i] = std::move(value);
                    else
                        file.Report("key " + std::to_string(i) + " has \"Variant Type\" " + std::to_string(type) +
                                    ", which is not a key value type; the key stays empty.");
                }
                // Reached on good, unknown and failed keys alike, to match the StartObject above.
                reader.EndObject();
            }
            reader.EndArray();
            // Only a surplus is reported. With 3 values for 5 key frames, keys 3 and 4 keep their
            // default and nothing is said here.
            if (file.Check("Timeline Value") && elements > count)
                file.Report("\"Timeline Value\" holds " + std::to_string(elements) + " values for " +
                            std::to_string(count) + " key frames; the extra ones were ignored.");

            file.Read("Total Timeline Time", &record.totalTime);
            file.Read("Timeline Start Time", &record.startTime);
            file.Read("Looping", &record.looping);

            // These two always receive a value: 0 when they cannot be read.
            int type = 0;
            file.Read("Timeline Type", &type);
            record.timelineType = type;
            int source = 0;
            file.Read("Component Source", &source);
            // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535. Going through unsigned
            // first makes the mask work on a well-defined bit pattern for negative numbers.
            record.componentSource = static_cast<std::uint16_t>(static_cast<unsigned>(source) & 0xFFFFu);

            file.Read("Variable Name", &record.variableName);
            file.Read("Toplvl Variable Name", &record.topLevelVariableName);
            file.Read("Timeline Name", &record.timelineName);
            return file.Finish();
        });
    }

    bool WriteTimelineFile(const TimelineData& record, const std::string& fileName)
    {
        return WriteTimelineFileAt(record, fileName, ResolveResourcePath(fileName));
    }

    // path decides where the text goes, while fileName is only handed to CatchPerFile; the two
    // need not name the same place.
    bool WriteTimelineFileAt(const TimelineData& record, const std::string& fileName, const std::string& path)
    {
        return CatchPerFile(fileName, false, [&] {
            // The length of frameTimings decides, not record.frameCount, so a stale frameCount
            // does not reach the file.
            const std::size_t keys = record.frameTimings.size();
            JsonWriter writer;
            writer.StartObject(true);
            writer.Key("Timeline NumOfFrame", true).Uint(static_cast<std::uint32_t>(keys));
            writer.Key("Timeline Timing", true).StartArray(false);
            for (const float timing : record.frameTimings)
                writer.Float(timing);
            writer.EndArray(false);
            writer.Key("Timeline Index", true).StartArray(false);
            for (const std::int32_t index : record.frameIndices)
                writer.Int(index);
            writer.EndArray(false);
            writer.Key("Timeline Value", true).StartArray(false);
            // One value per key time: with 4 times and 3 values the last key is written as empty,
            // and values beyond the key times are left out.
            for (std::size_t i = 0; i < keys; ++i)
                WriteKeyValue(writer, i < record.values.size() ? &record.values[i] : nullptr);
            writer.EndArray(false);
            writer.Key("Total Timeline Time", true).Float(record.totalTime);
            writer.Key("Timeline Start Time", true).Float(record.startTime);
            writer.Key("Looping", true).Bool(record.looping);
            writer.Key("Timeline Type", true).Int(record.timelineType);
            // The reader takes this back as an int and narrows it to 16 bits, so values from 0 to
            // 65535 survive the round trip.
            writer.Key("Component Source", true).Int(record.componentSource);
            writer.Key("Variable Name", true).String(record.variableName);
            writer.Key("Toplvl Variable Name", true).String(record.topLevelVariableName);
            writer.Key("Timeline Name", true).String(record.timelineName);
            writer.EndObject(true);
            // Last step on purpose: an exception while the text is built returns false before the
            // file is opened for writing.
            return WriteTextFile(writer.GetString(), path);
        });
    }
}
