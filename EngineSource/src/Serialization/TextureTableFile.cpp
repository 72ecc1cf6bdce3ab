/*
 * Loads and saves the texture table, whose three parallel lists are stored as one flat array of
 * strings, three per texture, and whose scene ranges are a flat array of number pairs. The reader
 * first limits the texture count to what the file holds, then sizes and fills the lists, and
 * corrects the ranges last, since they are measured against that final count. The writer builds
 * its text in a JsonWriter of its own and so takes no shared lock.
 */
#include "Serialization/TextureTableFile.h"

#include "Debug/Assert.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <algorithm>
#include <cstddef>

namespace Serializer
{
    namespace
    {
        // Strings per texture in "Texture and Filepath Pairs": requested name, resolved name, path.
        constexpr std::size_t STRINGS_PER_TEXTURE = 3;

        // Keeps every triple complete when a list is too short: with 3 requested names and 2
        // paths, the third path is written as an empty string. Leaving it out would shift all
        // strings after it.
        const std::string& At(const std::vector<std::string>& list, std::size_t i)
        {
            // Static because a reference to it is returned and must stay valid after the call.
            static const std::string EMPTY;
            return i < list.size() ? list[i] : EMPTY;
        }
    }

    bool ReadLightWeightTextureFile(std::vector<std::string>& requestedNames, std::vector<std::string>& resolvedNames,
                                    std::vector<std::string>& paths, std::vector<std::string>& scenes,
                                    std::vector<TextureRange>& ranges, std::uint64_t& reducedCount)
    {
        // Set outside the lambda, so the caller gets 0 even when the file cannot be opened and the
        // lambda does not run.
        reducedCount = 0;
        const std::string path = ResolveRootedPath(TEXTURE_TABLE_FILE);
        return Detail::ReadDataFile(path, "texture table", [&](Detail::DataFileRead& file, JsonReader& reader) {
            std::uint32_t textures = 0;
            file.Read("Number of Unique Texture", &textures);
            std::uint32_t reduced = 0;
            file.Read("Number of Texture Reduced", &reduced);
            reducedCount = reduced;

            // The count sizes three lists: never beyond the textures the file holds, even in part.
            const std::size_t strings = file.ArrayLength("Texture and Filepath Pairs");
            // Rounds up, so a cut-off last triple counts as a texture: 7 strings give (7 + 2) / 3
            // = 3, while 6 give 2.
            const std::size_t present = (strings + STRINGS_PER_TEXTURE - 1) / STRINGS_PER_TEXTURE;
            if (textures > present)
            {
                if (file.HasArray("Texture and Filepath Pairs"))
                    file.Report("\"Number of Unique Texture\" is " + std::to_string(textures) +
                                " but \"Texture and Filepath Pairs\" holds " + std::to_string(strings) + " strings; " +
                                std::to_string(present) + " textures were read.");
                textures = static_cast<std::uint32_t>(present);
            }
            // The three lists get the same length here, which the reading loop below relies on
            // when it indexes them with one i.
            requestedNames.assign(textures, std::string());
            resolvedNames.assign(textures, std::string());
            paths.assign(textures, std::string());

            file.ReadList("Scenes", scenes);

            // Two numbers per range; an odd length fails when the array is left.
            std::size_t count = 0;
            reader.Member("Texture Range").StartArray(&count);
            // Whole pairs only: 5 numbers give 2 ranges, and the fifth is left unread for EndArray
            // to fail on.
            ranges.assign(count / 2, TextureRange());
            for (TextureRange& range : ranges)
            {
                // ReadUint fills a 32-bit unsigned, while a range holds 64-bit numbers, so the
                // values pass through locals.
                unsigned start = 0;
                unsigned end = 0;
                reader.ReadUint(&start).ReadUint(&end);
                range = {start, end};
            }
            reader.EndArray();
            file.Check("Texture Range");

            reader.Member("Texture and Filepath Pairs").StartArray();
            for (std::uint32_t i = 0; i < textures; ++i)
                reader.ReadString(&requestedNames[i]).ReadString(&resolvedNames[i]).ReadString(&paths[i]);
            reader.EndArray();
            file.Check("Texture and Filepath Pairs");
            // Finish comes before the range corrections, so its result cannot cover what they
            // report; the final return adds HadProblem for that.
            const bool whole = file.Finish();

            // The texture manager takes the textures of a scene from its range.
            for (std::size_t i = 0; i < ranges.size(); ++i)
            {
                TextureRange& range = ranges[i];
                // Accepts first <= second <= textures. An empty range at the very end, such as (5,
                // 5) with 5 textures, is valid because second is the position after the last
                // texture.
                if (range.second <= textures && range.first <= range.second)
                    continue;
                // Handled apart from the cut below because no order of the two ends can be
                // assumed. With 10 textures, (7, 3) becomes (3, 3) and (12, 11) becomes (10, 10).
                if (range.first > range.second)
                {
                    file.Report("\"Texture Range\" of scene " + std::to_string(i) + " (" + std::to_string(range.first) +
                                " to " + std::to_string(range.second) + ") is reversed; it was emptied.");
                    range.second = std::min<std::uint64_t>(range.second, textures);
                    range.first = range.second;
                    continue;
                }
                file.Report("\"Texture Range\" of scene " + std::to_string(i) + " (" + std::to_string(range.first) +
                            " to " + std::to_string(range.second) + ") reaches past the " + std::to_string(textures) +
                            " textures of the table; it was cut back.");
                // The end is cut first because the start is then limited by it. With 10 textures,
                // (4, 12) becomes (4, 10), and (15, 20) becomes the empty (10, 10).
                range.second = std::min<std::uint64_t>(range.second, textures);
                range.first = std::min(range.first, range.second);
            }
            return whole && !file.HadProblem();
        });
    }

    bool WriteLightWeightTextureFile(const std::vector<std::string>& requestedNames,
                                     const std::vector<std::string>& resolvedNames,
                                     const std::vector<std::string>& paths, const std::vector<std::string>& scenes,
                                     const std::vector<TextureRange>& ranges, std::uint64_t reducedCount)
    {
        const std::string path = ResolveRootedPath(TEXTURE_TABLE_FILE);
        return Detail::CatchPerFile(path, false, [&] {
            const std::size_t textures = requestedNames.size();
            // requestedNames sets the number of textures; At covers a shorter list where the
            // assertion does not stop the program.
            ENGINE_ASSERT(resolvedNames.size() == textures && paths.size() == textures &&
                          "The three lists of the texture table differ in length.");
            JsonWriter writer;
            writer.StartObject(true);
            writer.Key("Number of Unique Texture", true).Uint(static_cast<std::uint32_t>(textures));
            writer.Key("Number of Texture Reduced", true).Uint(static_cast<std::uint32_t>(reducedCount));
            // Each string of the two lists of names on a line of its own.
            writer.SetPrettyStrings(true);
            writer.Key("Scenes", true).StartArray(false);
            for (const std::string& scene : scenes)
                writer.String(scene);
            writer.EndArray(false);
            writer.Key("Texture Range", true).StartArray(false);
            // Pairs are written without nesting: (0, 3) and (3, 5) become 0, 3, 3, 5, which the
            // reader takes two at a time.
            for (const TextureRange& range : ranges)
                writer.Uint(static_cast<std::uint32_t>(range.first)).Uint(static_cast<std::uint32_t>(range.second));
            writer.EndArray(false);
            writer.Key("Texture and Filepath Pairs", true).StartArray(true);
            // Texture i takes the strings 3i to 3i + 2, so texture 2 is at 6, 7 and 8. The order
            // within a triple must match the reader's.
            for (std::size_t i = 0; i < textures; ++i)
                writer.String(requestedNames[i]).String(At(resolvedNames, i)).String(At(paths, i));
            writer.EndArray(true);
            writer.SetPrettyStrings(false);
            writer.EndObject(true);
            // The file is touched only once the text is complete, so an exception while building
            // it leaves the file on disk as it was.
            return WriteTextFile(writer.GetString(), path);
        });
    }
}
