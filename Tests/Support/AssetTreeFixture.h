/*
 * Builds asset files as strings from a few parameters, and writes any such string below a folder.
 * The text functions touch no disk; WriteAsset does, and the path it returns is what a loader is
 * given, as AnimationAssets does in its Add methods. Names are put into the JSON unescaped, so
 * they must hold no quote or backslash. Fractions made by std::to_string have six decimals.
 */
#pragma once
// Texts of small, valid asset files written into a folder, for the resource manager tests and
// the asset-loading benchmark. Header-only, so the benchmark can use it too (textures come from
// Support/ImageFixtures).

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport
{
    // relative must not be an absolute path, since joining one to root would discard root. The
    // stream is closed by the time the caller has the path, so the file can be read at once.
    inline std::filesystem::path WriteAsset(const std::filesystem::path& root, const std::string& relative,
                                            const std::string& bytes)
    {
        const std::filesystem::path path = root / relative;
        // An output stream creates no folders, so a name such as "Sprites/Hero.sprite" needs its
        // folder made first.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes exactly as given, and an earlier file of the same name is
        // replaced.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // An ".anim" clip of frames frames, 0.1 s each.
    inline std::string ClipText(int frames, bool looping)
    {
        std::string timings, indices;
        for (int i = 0; i < frames; ++i)
        {
            // Three frames give the timings 0.000000,0.100000,0.200000, the indices 0,1,2 and a
            // total time of 0.300000. No comma goes before the first item.
            timings += (i ? "," : "") + std::to_string(0.1 * i);
            indices += (i ? "," : "") + std::to_string(i);
        }
        return std::string("{\"Animation Looping\":") + (looping ? "true" : "false") +
               ",\"Animation Total Time\":" + std::to_string(0.1 * frames) + ",\"Frame Timing\":[" + timings +
               "],\"Frame Index\":[" + indices + "]}";
    }

    // A ".sprite" sheet of frames equal columns over texture.
    inline std::string SpriteText(const std::string& texture, int frames)
    {
        std::string list;
        for (int i = 0; i < frames; ++i)
        {
            // The cast avoids integer division, which would make nearly every edge 0. With four
            // frames, column 1 spans 0.25 to 0.5; each right edge is the same quotient as the next
            // column's left edge, so the columns meet exactly.
            const double u0 = double(i) / frames, u1 = double(i + 1) / frames;
            list += std::string(i ? "," : "") + "{\"Min\":[" + std::to_string(u0) + ",0.0],\"Max\":[" +
                    std::to_string(u1) + ",1.0]}";
        }
        return "{\"Meta Data Type\":\"SpriteMetaData\",\"Texture Name\":\"" + texture +
               "\",\"Texture ID\":0,\"UV Frames Count\":" + std::to_string(frames) + ",\"UV Frames\":[" + list + "]}";
    }

    // Two keys, 0.5 at time 0 and 1.0 at time 1, with timing, index and value lists of equal
    // length. Only the timeline's name varies.
    inline std::string TimelineText(const std::string& timelineName)
    {
        return "{\"Timeline NumOfFrame\":2,\"Timeline Timing\":[0.0,1.0],\"Timeline Index\":[0,1],"
               "\"Timeline Value\":[{\"Variant Type\":3,\"Value\":0.5},{\"Variant Type\":3,\"Value\":1.0}],"
               "\"Total Timeline Time\":1.0,\"Timeline Start Time\":0.0,\"Looping\":false,\"Timeline Type\":3,"
               "\"Component Source\":12,\"Variable Name\":\"Color\",\"Toplvl Variable Name\":\"Sprite\","
               "\"Timeline Name\":\"" +
               timelineName + "\"}";
    }

    inline std::string AudioText(const std::string& soundFile, int channelGroup)
    {
        return "{\"Meta Data Type\":\"Audio Data\",\"Audio Name\":\"" + soundFile +
               "\",\"Is Looping\":true,\"Volume\":0.5,\"Channel Group\":" + std::to_string(channelGroup) +
               ",\"3D Audio\":false}";
    }

    // The sheet name is fixed, so a test that loads what the state refers to has to supply a
    // "Sheet.sprite" as well.
    inline std::string AnimStateText(const std::string& clip)
    {
        return "{\"Spritesheet Texture\":\"Sheet.sprite\",\"Spritesheet Animation\":\"" + clip +
               "\",\"Audio Clip\":\"\",\"DebugInfo-TimingCount\":0,\"Edge Transition Timings\":[],\"Loop\":true,"
               "\"Animation Finish Playing\":false,\"List Of Timeline\":[]}";
    }

    // A graph of the given states with no edges.
    inline std::string AnimGraphText(const std::vector<std::string>& states)
    {
        std::string names, nodes, adjacency, positions;
        for (std::size_t i = 0; i < states.size(); ++i)
        {
            // The four lists grow together, one item per state: two states give the nodes 0,1 and
            // the adjacency lists [],[]. Each addition below needs a std::string operand, as two
            // character pointers cannot be added.
            const char* comma = i ? "," : "";
            names += comma + ("\"" + states[i] + "\"");
            nodes += comma + std::to_string(i);
            adjacency += comma + std::string("[]");
            positions += comma + std::string("{\"x\":0.0,\"y\":0.0}");
        }
        return "{\"All Anim States\":[" + names + "],\"All Anim Condition\":[],\"Anim Graph\":{\"Nodes\":[" + nodes +
               "],\"Adj List\":[" + adjacency + "],\"Edge List\":[],\"Any States List\":[]},\"Edge Conditions\":[],"
               "\"All Nodes Position\":[" +
               positions + "],\"Starting Index\":0}";
    }

    // Each range is from, to and value. The first two are cut to whole numbers, so {0, 3, 0.5}
    // gives From 0, To 3 and Value 0.500000.
    inline std::string LayersText(const std::vector<std::array<double, 3>>& ranges)
    {
        std::string list;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            list += std::string(i ? "," : "") + "{\"From\":" + std::to_string(int(ranges[i][0])) +
                    ",\"To\":" + std::to_string(int(ranges[i][1])) + ",\"Value\":" + std::to_string(ranges[i][2]) + "}";
        return "{\"All Layer Information\":[" + list + "]}";
    }

    // One tile of a ".tilemap": its sprite file (".sprite" alone marks an empty tile) and frame.
    struct TileSpec
    {
        std::string file;
        unsigned frame = 0;
    };

    // A ".tilemap" of 64 tiles, tiles[i] for the first ones, the rest empty ("").
    inline std::string TilemapText(const std::vector<TileSpec>& tiles)
    {
        // Starts with every tile empty. Filling tile 0 alone sets the last character, index 63;
        // tile 63 would set the first.
        std::string filled(64, '0'), info;
        for (std::size_t i = 0; i < 64; ++i)
        {
            // Positions past the end of tiles get a default tile, and entries after the 64th are
            // ignored.
            const TileSpec tile = i < tiles.size() ? tiles[i] : TileSpec{};
            // The bit string is written highest tile first.
            if (!tile.file.empty() && tile.file != ".sprite")
                filled[63 - i] = '1';
            info += std::string(i ? "," : "") + "{\"File\":\"" + tile.file + "\",\"Frame\":" +
                    std::to_string(tile.frame) + "}";
        }
        return "{\"Filled Tiles\":\"" + filled + "\",\"Tile Info\":[" + info + "]}";
    }
}
