#pragma once
// Readable scene descriptions: a JSON file per scene that names the scene file ("Scene"), the
// world ("Game World") and its entities in creation order ("Entities"). A prefab is described
// the same way with "Prefab" (its file name) in place of "Scene" and its one entity. An entity has "Name",
// "Tag", components by class name holding only the members that differ from the defaults,
// under the component's own JSON keys ("cSprite": {"Layer": 2}), "Scripts" (registered script
// names) and "Children" (entities created right after it, below it in the hierarchy). An entity
// id member may be written "@Name": the id of the one entity of the description of that name
// (the members are read once every entity exists, so the entity may come later).
//
// An entry {"Use": "Button", "With": {"x": 1}} takes the entities of the template file
// Templates/Button.json ({"Entities": [...]}), with every string "$x" replaced by the whole
// value of x and every "${x}" inside a string by its text. "Repeat": {"Count": n, "Index": "i",
// "From": 1, "Step": {"y": -0.35}, "Each": {"label": ["A", "B"]}} uses the template n times:
// i counts from "From" (default 0), a stepped parameter (a number or an array of numbers) adds
// its step once per use, and an "Each" parameter takes the next element of its list. A template
// may give "Defaults": {"x": value}, the value of each parameter that "With" leaves out.
//
// A scene description may also carry "Timelines": [{"File": "X.timeline", "Component":
// "cTriggerSwitch", "Field": "isTriggered", "Type": "bool", "Keys": [[0.0, false], [8.0, true]],
// "Total Time": 8.5, "Looping": false}], each a ".timeline" record the builder writes with the
// engine's timeline writer. "Type" is "int", "unsigned", "float" or "bool"; a key is [time in
// seconds, value]; the field must be one of that type on an entity of the description.
//
// Asset descriptions (Content/Assets/*.json, read before any scene) make the files that scenes
// name, with the engine's own writers where it has them. Each member is optional:
//   "Sheets": [{"Texture": "X.DDS", "Folder": "Gameplay", "Sprite": "X.sprite", "Clip": "X.anim",
//               "Frames": 4, "Size": 64, "Colour": [r, g, b], "Seconds": 0.1, "Looping": true}]
//     a painted strip of "Frames" square frames ("Sprites/<Folder>/", default "Gameplay"), its
//     ".sprite" record of one frame per square and its ".anim" clip of "Seconds" a frame; any one
//     of "Texture", "Sprite" and "Clip" may stand alone ("Sprite" without "Texture" names the
//     texture's file, which another sheet paints).
//   "Sounds": [{"Record": "X.audio", "File": "X.wav", "Group": "SFX", "Looping": false,
//               "Volume": 1.0, "Tone": "tune", "Seconds": 1.0}]
//     a generated WAV ("Tone" "tune", "chirp" or "noise") and its ".audio" record; "Group" is
//     "SFX", "BGM", "NARRATION" or "SFX_PAUSE".
//   "Dialogues": [{"File": "X.dialog", "Lines": ["Hello Voice.audio", "", "Bye"]}]
//     the lines joined by line feeds, none after the last, so the file reads back as "Lines".
//   "Graphs": [{"File": "X.animgraph", "Parameters": [["JumpTrigger", "trigger"], ["Speed", "float"]],
//               "States": [{"Name": "X_Idle", "Sprite": "S.sprite", "Clip": "S.anim", "Sound": "",
//                           "Loop": true, "Finish Playing": false, "Timelines": []}],
//               "Start": "X_Idle",
//               "Transitions": [{"From": "X_Idle", "To": "X_Walk", "When": [["WalkTrigger", "set"]],
//                                "Exit Time": 0.0, "Delay": 0.0}]}]
//     "Mechanim/X.animgraph" and "Mechanim/States/<state>.animstate" per state. State 0 is the
//     graph's "Any State" (a transition "From" it is taken from any state); the listed states are
//     1, 2, ... in order. Parameter types: "int", "unsigned", "float", "bool", "trigger". A
//     condition is [parameter, "true" | "false" | "set" | "not set"] or [parameter, "greater" |
//     "less" | "equal", number], checked against the parameter's type. State names are unique
//     across every graph of the content, since their records are found by state name alone.
//
// Each component is made default and given its members by its own JSON reader. Every problem
// (malformed JSON with its line and column, an unknown component, member, template,
// parameter or script, a value of the wrong type, an image the content lacks) is one line
// naming the file, the line and the JSON path, and the read adds nothing to the world.

#include "Architecture/ECS/ECSTypes.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/TimelineFiles.h"

#include <cstdint>
#include <set>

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

    struct Sheet
    {
        std::string texture, folder = "Gameplay", sprite, clip;
        int frames = 1;
        int size = 64;
        std::uint8_t colour[3] = {200, 200, 200};
        float seconds = 0.1f;
        bool looping = true;
        bool block = false; // "Shape": "Block": a filled tile (floors, walls, platforms) instead of a figure
    };
    struct Sound
    {
        std::string record, file, tone = "tune";
        std::int32_t group = 0;
        bool looping = false;
        float volume = 1.0f;
        float seconds = 1.0f;
    };
    struct Graph
    {
        std::string file;
        AnimationGraph graph;
        std::vector<std::pair<std::string, AnimState>> states; // file name of each state, "Any State" first
    };
    struct Assets
    {
        bool ok = false;
        std::vector<Sheet> sheets;
        std::vector<Sound> sounds;
        std::vector<std::pair<std::string, std::string>> dialogues; // file, text
        std::vector<Graph> graphs;
        std::vector<std::string> problems; // each already printed as a diagnostic line
    };
    // Reads an asset description; stateNames holds the state names of graphs read before (and
    // gets this file's), so that a name used twice is refused.
    Assets ReadAssetsText(const std::string& text, const std::string& source, std::set<std::string>& stateNames);
    Assets ReadAssetsFile(const std::filesystem::path& file, std::set<std::string>& stateNames);

    // Adds the description's entities to world and names the world after "Game World". On any
    // problem the world is left as it was (entities made so far are destroyed).
    Result ReadText(World& world, const std::string& text, const std::string& source, const Options& options);
    Result ReadFile(World& world, const std::filesystem::path& file, const Options& options);

    // The world written with the engine's scene writer (temporary file, then rename).
    bool WriteScene(World& world, const std::filesystem::path& path);
}
