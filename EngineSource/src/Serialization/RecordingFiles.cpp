/*
 * Stores an input recording as JSON and loads it again. In memory the entries are five parallel
 * lists, while the file interleaves them into one flat array, so both directions depend on the
 * same order of numbers and the entry count comes from a division. Writing builds the text in a
 * writer of its own, not the shared one. Reading sizes every list by what the file's arrays really
 * hold and cuts all five entry lists at the first entry with a number outside the byte range, so
 * they stay equally long.
 */
#include "Serialization/RecordingFiles.h"

#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <cstddef>

namespace Serializer
{
    namespace
    {
        // Numbers per entry in "All Loggings": kind, code, state, value, time stamp.
        constexpr std::size_t NUMBERS_PER_ENTRY = 5;

        // Gives zero past the end of a list, so a list shorter than kinds is padded in the file
        // and never read out of range.
        template <typename T>
        T At(const std::vector<T>& list, std::size_t i)
        {
            return i < list.size() ? list[i] : T();
        }
    }

    bool WriteRecordingFile(const InputRecordingData& recording, const std::string& fileName)
    {
        Debug::WriteLine(fileName);
        return Detail::CatchPerFile(fileName, false, [&] {
            const std::size_t entries = recording.kinds.size();
            // Only reports the mismatch. Writing goes on with the length of kinds: missing numbers
            // become 0 and surplus ones are left out.
            ENGINE_ASSERT(recording.codes.size() == entries && recording.states.size() == entries &&
                          recording.values.size() == entries && recording.timeStamps.size() == entries &&
                          "The entry lists of a recording differ in length.");
            JsonWriter writer;
            writer.StartObject(true);
            writer.Key("Number of Unique KeyLog", true).Uint(static_cast<std::uint32_t>(recording.groupSizes.size()));
            writer.Key("Sources Per KeyLog", true).StartArray(false);
            for (const std::uint64_t size : recording.groupSizes)
                writer.Uint(static_cast<std::uint32_t>(size));
            writer.EndArray(false);
            writer.Key("All Loggings", true).StartArray(false);
            // The order of these calls is the file format and must match the reads in
            // ReadRecordingFileAt. Entry i takes numbers 5i to 5i + 4, so entry 2 starts at number
            // 10.
            for (std::size_t i = 0; i < entries; ++i)
                writer.Int(recording.kinds[i])
                    .Int(At(recording.codes, i))
                    .Int(At(recording.states, i))
                    .Float(At(recording.values, i))
                    .Double(At(recording.timeStamps, i));
            writer.EndArray(false);
            writer.EndObject(true);
            return WriteTextFile(writer.GetString(), ResolveRootedPath("Recordings/" + fileName));
        });
    }

    bool ReadRecordingFile(InputRecordingData& recording, const std::string& fileName)
    {
        return ReadRecordingFileAt(recording, ResolveResourcePath(fileName));
    }

    bool ReadRecordingFileAt(InputRecordingData& recording, const std::string& path)
    {
        return Detail::ReadDataFile(path, "recording", [&](Detail::DataFileRead& file, JsonReader& reader) {
            std::uint32_t samples = 0;
            file.Read("Number of Unique KeyLog", &samples);
            // The count sizes the list: never beyond the group sizes the file holds.
            const std::size_t present = file.ArrayLength("Sources Per KeyLog");
            // A count of 1000 above an array of 3 sizes is lowered to 3, so a wrong number in the
            // file cannot cause a huge allocation.
            if (samples > present)
            {
                // Without an array the comparison says nothing useful; the Member or StartArray
                // step below fails on it instead.
                if (file.HasArray("Sources Per KeyLog"))
                    file.Report("\"Number of Unique KeyLog\" is " + std::to_string(samples) +
                                " but \"Sources Per KeyLog\" holds " + std::to_string(present) + " group sizes; " +
                                std::to_string(present) + " samples were read.");
                samples = static_cast<std::uint32_t>(present);
            }
            recording.groupSizes.assign(samples, 0);
            reader.Member("Sources Per KeyLog").StartArray();
            for (std::uint64_t& size : recording.groupSizes)
            {
                // ReadUint writes 32 bits while the list holds 64-bit sizes, so the number passes
                // through a variable of the reader's type.
                unsigned value = 0;
                reader.ReadUint(&value);
                size = value;
            }
            // Fails when the count was lower than the array's length: with 2 samples and 3 sizes
            // the third is still unread.
            reader.EndArray();
            file.Check("Sources Per KeyLog");

            // A length that is not a multiple of five fails when the array is left.
            std::size_t numbers = 0;
            reader.Member("All Loggings").StartArray(&numbers);
            // Rounds down: 12 numbers give 2 entries and leave two numbers unread. If the array is
            // missing, numbers stays 0 and the lists below become empty, so nothing of an earlier
            // recording remains.
            const std::size_t entries = numbers / NUMBERS_PER_ENTRY;
            recording.kinds.assign(entries, 0);
            recording.codes.assign(entries, 0);
            recording.states.assign(entries, 0);
            recording.values.assign(entries, 0.0f);
            recording.timeStamps.assign(entries, 0.0);
            for (std::size_t i = 0; i < entries; ++i)
            {
                int kind = 0;
                int code = 0;
                int state = 0;
                // Read as full ints, although the lists hold bytes, so that the range can be
                // checked before anything is narrowed.
                reader.ReadInt(&kind).ReadInt(&code).ReadInt(&state);
                Detail::ReadValue(reader, &recording.values[i]).ReadDouble(&recording.timeStamps[i]);
                // Taking only the low byte would turn a bad code into another valid one.
                const int bytes[] = {kind, code, state};
                const char* names[] = {"kind", "code", "state"};
                int outside = -1;
                // Stops at the first number out of range, so the message names that one. A code of
                // 300 is caught here; its low byte alone would have been 44.
                for (int b = 0; b < 3 && outside < 0; ++b)
                    if (bytes[b] < 0 || bytes[b] > 0xFF)
                        outside = b;
                if (outside >= 0)
                {
                    // The message counts entries from 1: index 4 is reported as entry 5, and
                    // indexes 0 to 3 are kept.
                    file.Report("entry " + std::to_string(i + 1) + " of \"All Loggings\" has " + names[outside] + " " +
                                std::to_string(bytes[outside]) +
                                ", outside 0 to 255; the entries from it on were not read.");
                    // The three byte lists share a type and fit one loop; the float and double
                    // lists are cut separately to the same length.
                    for (auto* list : {&recording.kinds, &recording.codes, &recording.states})
                        list->resize(i);
                    recording.values.resize(i);
                    recording.timeStamps.resize(i);
                    break;
                }
                recording.kinds[i] = static_cast<std::uint8_t>(kind);
                recording.codes[i] = static_cast<std::uint8_t>(code);
                recording.states[i] = static_cast<std::uint8_t>(state);
            }
            // Succeeds only if every number was consumed, so it also fails after the break above
            // unless the bad entry was the last and nothing followed it.
            reader.EndArray();
            file.Check("All Loggings");
            return file.Finish();
        });
    }
}
