#pragma once
// A whole world as ".scene" JSON: the header, then one "ENTITY k" record per living entity
// ("Signature", "Prefab Reference" for prefab instances, "class cEntityInfo", then the other
// components in ascending COMPONENTID). Loading adds the records' entities to a world and
// translates the entity ids saved in the file (hierarchy links and ENTITYHANDLE fields) into
// the ids the load created. World::SaveScene, World::LoadScene and World::LoadSceneFromString
// are these operations.
//
// Bad input never stops the program: each problem is one diagnostic line naming the file,
// and the load goes on with the records it can use.

#include "Architecture/ECS/ECSTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class World;

namespace SceneEntityRecords
{
    // Problems of one file printed in full; further ones are counted in one closing line.
    constexpr std::size_t MAX_REPORTED_PROBLEMS = 8;

    struct LoadReport
    {
        bool read = false;            // the text was opened and parsed
        std::vector<Entity> entities; // entities the records made, in record order
        std::size_t problems = 0;     // problems found in the file
    };

    // Writes the world into the shared JSON writer (the text stays there); with writeFile also
    // writes it to path (temporary file, then rename). False when that write failed.
    bool SaveScene(World& world, const std::string& path, bool writeFile);

    // Adds the scene file's entities to world and names the world after "Game World" (cut to
    // 19 characters). A file that cannot be opened or parsed adds nothing; the world then gets
    // an empty name only when the file could not be opened.
    LoadReport LoadScene(World& world, const std::string& path);

    // The same from a JSON text; the world keeps its name. source names the text in diagnostics.
    LoadReport LoadSceneFromString(World& world, const std::string& text, const std::string& source = "scene text");

    // 64 characters '0' or '1', bit 63 first.
    std::string SignatureToText(const Signature& signature);
    // The last character is bit 0; a shorter text leaves the high bits 0, of a longer one only
    // the first 64 characters count. False (signature unchanged) when a character is not '0' or '1'.
    bool SignatureFromText(const std::string& text, Signature& signature);
}
