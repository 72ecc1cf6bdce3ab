/*
 * Converts sprite sheets, tile maps and layer tables between memory and JSON, with one reader and
 * one writer per format. A reader hands ReadDataFile a lambda that takes single members through
 * file and walks arrays through reader. A writer locks, resets the shared writer, builds the whole
 * text in it and passes that text to WriteResourceFile; the lock has to cover all of this, since
 * the text lives in the shared writer. The key strings are the only link between the two sides, so
 * a key changed in one must change in the other.
 */
#include "Serialization/SpriteFiles.h"

#include "Serialization/DataFileReading.h"
#include "Serialization/Serializer.h"

#include <algorithm>

namespace Serializer
{
    namespace
    {
        using Detail::CatchPerFile;
        using Detail::DataFileRead;
        using Detail::ReadDataFile;
        using Detail::DocumentForm;

        // The text as a base-2 numeral of at most 64 digits, its last used character bit 0; a
        // longer text uses its first 64. False, with bits unchanged, when any character is not
        // "0" or "1".
        bool ParseFilledTiles(const std::string& text, std::bitset<TilemapData::TILE_COUNT>& bits)
        {
            // The whole text is tested, including characters past the 64th that are not used. An
            // empty text passes and yields no filled tile.
            if (text.find_first_not_of("01") != std::string::npos)
                return false;
            const std::size_t used = std::min(text.size(), TilemapData::TILE_COUNT);
            bits.reset();
            // Same order as std::bitset::to_string, which WriteTilemapFile uses. With "110", used
            // is 3: k = 0 sets bit 2, k = 1 sets bit 1, and bit 0 stays clear.
            for (std::size_t k = 0; k < used; ++k)
                if (text[k] == '1')
                    bits.set(used - 1 - k);
            return true;
        }
    }

    bool ReadSpriteMetaFile(std::vector<UVRectangle>& uvFrames, std::uint32_t& textureId, std::string& textureName,
                            const std::string& path)
    {
        return ReadDataFile(path, "sprite sheet", [&](DataFileRead& file, JsonReader& reader) {
            std::string type;
            file.Read("Meta Data Type", &type);
            file.Read("Texture Name", &textureName);
            file.Read("Texture ID", &textureId);
            std::uint32_t count = 0;
            file.Read("UV Frames Count", &count);

            // The count sizes the list: never beyond the frames the file holds.
            const std::size_t present = file.ArrayLength("UV Frames");
            // A count of 10 over 4 frames becomes 4. A count of 3 over 5 frames stays 3, and the
            // last two are not read.
            if (count > present)
            {
                // Without the array there is no length to compare with, so no mismatch is reported
                // here.
                if (file.HasArray("UV Frames"))
                    file.Report("\"UV Frames Count\" is " + std::to_string(count) + " but \"UV Frames\" holds " +
                                std::to_string(present) + " frames; those were read.");
                // Nothing is lost in the cast: present is below count, which is itself 32 bits
                // wide.
                count = static_cast<std::uint32_t>(present);
            }
            // The old size is added because frames are appended. This comes after the limit above,
            // so a wrong count in the file cannot ask for a huge allocation.
            uvFrames.reserve(uvFrames.size() + count);
            reader.Member("UV Frames").StartArray();
            for (std::uint32_t i = 0; i < count; ++i)
            {
                UVRectangle frame;
                reader.StartObject()
                    .Member("Min")
                    .ReadVec2(&frame.min.x, &frame.min.y)
                    .Member("Max")
                    .ReadVec2(&frame.max.x, &frame.max.y)
                    .EndObject();
                // Pushed without asking whether the reads worked, so the list grows by exactly
                // count: 2 frames before and 3 from the file make 5.
                uvFrames.push_back(frame);
            }
            reader.EndArray();
            file.Check("UV Frames");
            return file.Finish();
        });
    }

    std::string WriteSpriteMetaFile(const std::vector<UVRectangle>& uvFrames, std::uint32_t textureId,
                                    const std::string& textureName, const std::string& fileName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            // The lock needs a name to live until the lambda returns; an unnamed temporary would
            // release it before ResetWriter runs.
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            writer.Key("Meta Data Type", true).String("SpriteMetaData");
            writer.Key("Texture Name", true).String(textureName);
            writer.Key("Texture ID", true).Uint(textureId);
            // Taken from the list written below, so the reader finds count and array in agreement.
            writer.Key("UV Frames Count", true).Uint(static_cast<std::uint32_t>(uvFrames.size()));
            writer.Key("UV Frames", true).StartArray(false);
            for (const UVRectangle& frame : uvFrames)
                writer.StartObject(true)
                    .Key("Min", true)
                    .Float2(frame.min.x, frame.min.y)
                    .Key("Max", true)
                    .Float2(frame.max.x, frame.max.y)
                    .EndObject(true);
            writer.EndArray(false);
            writer.EndObject(true);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }

    bool ReadTilemapFile(TilemapData& record, const std::string& path)
    {
        return ReadDataFile(path, "tile map", [&](DataFileRead& file, JsonReader& reader) {
            std::string filled;
            file.Read("Filled Tiles", &filled);
            // Tested before the tiles are read, because a bad text abandons the rest of the file
            // and must leave files and frames as they were.
            if (!ParseFilledTiles(filled, record.filledTiles))
            {
                // Unusable like a missing text: no tile counts as filled, and nothing more is read.
                record.filledTiles.reset();
                file.Report("\"Filled Tiles\" holds a character other than \"0\" and \"1\"; no tile is filled and "
                            "the rest of the tile map was not read.");
                return false;
            }

            // Starts at 0 so that the loop does not run when StartArray delivers no length.
            std::size_t count = 0;
            reader.Member("Tile Info").StartArray(&count);
            for (std::size_t k = 0; k < count; ++k)
            {
                if (k >= TilemapData::TILE_COUNT)
                {
                    // A surplus element still has to be stepped over to reach the end of the
                    // array. With 70 elements this happens for k = 64 to 69.
                    reader.Next(); // there is no tile to store it in
                    continue;
                }
                // Read straight into the record. An array of 10 elements touches tiles 0 to 9 and
                // leaves files and frames of the others as the caller passed them.
                reader.StartObject()
                    .Member("File")
                    .ReadString(&record.files[k])
                    .Member("Frame")
                    .ReadUint(&record.frames[k])
                    .EndObject();
            }
            reader.EndArray();
            if (file.Check("Tile Info") && count > TilemapData::TILE_COUNT)
                file.Report("\"Tile Info\" holds " + std::to_string(count) + " tiles; a tile map has " +
                            std::to_string(TilemapData::TILE_COUNT) + ", the rest were ignored.");
            return file.Finish();
        });
    }

    // Stores filledTiles, files and frames, the same three fields that ReadTilemapFile fills; the
    // other fields of the record are not written.
    std::string WriteTilemapFile(const TilemapData& record, const std::string& fileName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            // Highest bit first: character k stands for bit 63 - k.
            writer.Key("Filled Tiles", true).String(record.filledTiles.to_string());
            writer.Key("Tile Info", true).StartArray(false);
            // Unfilled tiles are written too, because the reader identifies a tile by its position
            // in this array.
            for (std::size_t k = 0; k < TilemapData::TILE_COUNT; ++k)
                writer.StartObject(true)
                    .Key("File", true)
                    .String(record.files[k])
                    .Key("Frame", true)
                    .Uint(record.frames[k])
                    .EndObject(true);
            writer.EndArray(false);
            writer.EndObject(true);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }

    bool ReadLayerFile(std::set<LayerValueRange>& layers, const std::string& path)
    {
        return ReadDataFile(path, "layer table", DocumentForm::Shared, [&](DataFileRead& file, JsonReader& reader) {
            std::size_t count = 0;
            reader.Member("All Layer Information").StartArray(&count);
            for (std::size_t i = 0; i < count; ++i)
            {
                // A fresh entry per element, so no number carries over from the one before. The
                // set compares only from and to: after (1, 3, 0.5), an entry (1, 3, 0.8) is
                // dropped without a report.
                LayerValueRange entry;
                reader.StartObject()
                    .Member("From")
                    .ReadInt(&entry.from)
                    .Member("To")
                    .ReadInt(&entry.to)
                    .Member("Value")
                    .ReadFloat(&entry.value);
                // Only whole entries reach the set; a repeated (from, to) keeps the first.
                if (!reader.Failed())
                    layers.insert(entry);
                // Runs for failed entries as well, to keep it paired with StartObject.
                reader.EndObject();
            }
            reader.EndArray();
            file.Check("All Layer Information");
            return file.Finish();
        });
    }

    std::string WriteLayerFile(const std::set<LayerValueRange>& layers, const std::string& fileName)
    {
        return CatchPerFile(fileName, std::string(), [&] {
            auto lock = LockShared();
            ResetWriter();
            JsonWriter& writer = *GetWriter();
            writer.StartObject(true);
            writer.Key("All Layer Information", true).StartArray(false);
            // The set iterates by from, then to, so equal sets give the same text whatever order
            // they were filled in.
            for (const LayerValueRange& entry : layers)
                writer.StartObject(true)
                    .Key("From", true)
                    .Int(entry.from)
                    .Key("To", true)
                    .Int(entry.to)
                    .Key("Value", true)
                    .Float(entry.value)
                    .EndObject(true);
            writer.EndArray(false);
            writer.EndObject(true);
            return Detail::WriteResourceFile(writer.GetString(), fileName);
        });
    }
}
