#pragma once
// Readable scene descriptions: a JSON file per scene that names the scene file ("Scene"), the
// world ("Game World") and its entities in creation order ("Entities"). A prefab is described
// the same way with "Prefab" (its file name) in place of "Scene" and its one entity. An entity has "Name",
// "Tag", components by class name holding only the members that differ from the defaults,
// under the component's own JSON keys ("cSprite": {"Layer": 2}), "Scripts" (registered script
// names) and "Children" (entities created right after it, below it in the hierarchy).
//
// An entry {"Use": "Button", "With": {"x": 1}} takes the entities of the template file
// Templates/Button.json ({"Entities": [...]}), with every string "$x" replaced by the whole
// value of x and every "${x}" inside a string by its text. "Repeat": {"Count": n, "Index": "i",
// "From": 1, "Step": {"y": -0.35}, "Each": {"label": ["A", "B"]}} uses the template n times:
// i counts from "From" (default 0), a stepped parameter (a number or an array of numbers) adds
// its step once per use, and an "Each" parameter takes the next element of its list.
//
// A scene description may also carry "Timelines": [{"File": "X.timeline", "Component":
// "cTriggerSwitch", "Field": "isTriggered", "Type": "bool", "Keys": [[0.0, false], [8.0, true]],
// "Total Time": 8.5, "Looping": false}], each a ".timeline" record the builder writes with the
// engine's timeline writer. "Type" is "int", "unsigned", "float" or "bool"; a key is [time in
// seconds, value]; the field must be one of that type on an entity of the description.
//
// Each component is made default and given its members by its own JSON reader. Every problem
// (malformed JSON with its line and column, an unknown component, member, template,
// parameter or script, a value of the wrong type, an image the content lacks) is one line
// naming the file, the line and the JSON path, and the read adds nothing to the world.

#include "Architecture/ECS/ECSTypes.h"
#include "Serialization/TimelineFiles.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class World;

namespace ContentDescription
{
    struct Options
    {
        // Where "Use" finds its templates (<name>.json); empty: templates are unknown.
        std::filesystem::path templateFolder;
        // Size in pixels of a texture of the content by its name; false when the content lacks
        // it. Unset: texture names are not checked. A sprite whose description gives no
        // "Dimensions" ("Size") takes the texture's size.
        std::function<bool(const std::string& name, int& width, int& height)> findImage;
        // Script names to accept; unset: the program's script registry decides.
        std::function<bool(const std::string& name)> isScript;
    };

    struct Result
    {
        bool ok = false;
        std::string sceneFile;        // "Scene"
        std::string prefabFile;       // "Prefab"
        std::string worldName;        // "Game World"
        std::vector<Entity> entities; // in creation order
        std::vector<std::string> places; // "file:line" of each entity's entry in the description
        std::vector<std::pair<std::string, TimelineData>> timelines; // by file name, in order
        std::vector<std::string> problems; // each already printed as a diagnostic line
    };

    // Adds the description's entities to world and names the world after "Game World". On any
    // problem the world is left as it was (entities made so far are destroyed).
    Result ReadText(World& world, const std::string& text, const std::string& source, const Options& options);
    Result ReadFile(World& world, const std::filesystem::path& file, const Options& options);

    // The world written with the engine's scene writer (temporary file, then rename).
    bool WriteScene(World& world, const std::filesystem::path& path);
}
