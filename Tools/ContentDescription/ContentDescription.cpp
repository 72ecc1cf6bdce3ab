/*
 * Reads JSON descriptions of a scene or prefab into a World, and JSON descriptions of assets into
 * plain records. The text becomes a tree of Nodes that remember their file and line; a reader then
 * walks the tree, checks it and reports problems by file, line and path. Entities are read in two
 * passes: the first expands templates and creates the entities, the second fills in their
 * components, so that references by name can point forward; sibling links and timelines follow, in
 * that order. The list of problems steers control: once it holds an entry, later steps are skipped
 * and the result counts as failed. A failed scene read destroys the entities it made and restores
 * the world's name, and a failed asset read hands out none of its records.
 */
#include "Tools/ContentDescription/ContentDescription.h"

#include "Architecture/ECS/World.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cMechanim.h"
#include "GameComponents/Core/cScriptable.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Platform/FileSystem.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Serialization/JsonWriter.h"
#include "Serialization/Serializer.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace ContentDescription
{
    namespace
    {
        const char* const SOURCE = "ContentDescription";
        // Templates using templates: deeper nesting is taken for a cycle.
        constexpr int MAX_TEMPLATE_DEPTH = 8;
        // Bounds the "Count" of one "Repeat", both ends included: 0 and 3000 are accepted, 3001 is
        // reported.
        constexpr std::int64_t MAX_REPEAT_COUNT = 3000;

        // A JSON value with the file and line it was read from.
        struct Node
        {
            // INTEGER and REAL are told apart by how the number is written: 2 is INTEGER, while
            // 2.0 and 2e0 are REAL, since the parser hands those over as doubles. Code that needs
            // a whole number tests for INTEGER and so refuses 2.0.
            enum Kind
            {
                NUL,
                BOOL,
                INTEGER,
                REAL,
                STRING,
                ARRAY,
                OBJECT
            };
            // Tells which value field to read. The others may hold leftovers: Step() turns an
            // INTEGER into a REAL and leaves integer as it was.
            Kind kind = NUL;
            bool boolean = false;
            std::int64_t integer = 0;
            bool isUnsigned64 = false; // an integer above INT64_MAX, kept in real
            double real = 0.0;
            std::string text;
            std::vector<Node> items;
            // A vector of pairs, not a map: it keeps the order of the file, which is the order
            // components are read in, and it keeps duplicate keys. Member() finds the first of two
            // equal keys, while a loop over members sees both.
            std::vector<std::pair<std::string, Node>> members;
            // Shared by the nodes of one parse, so copying a subtree into a parameter or a
            // deferred entry copies a pointer and not the name. A Node made by hand has none until
            // it is given one; Report() then writes "description" in its place.
            std::shared_ptr<const std::string> file;
            int line = 0;

            bool IsNumber() const { return kind == INTEGER || kind == REAL; }
            // Whole numbers beyond 2^53 may lose their last digits here, so code that needs them
            // exact reads integer instead.
            double Number() const { return kind == INTEGER ? static_cast<double>(integer) : real; }
            // Linear search that yields null for an absent key. A Node that is no object has no
            // members and gives null as well, so callers can ask before they know the kind. The
            // pointer holds as long as members is not changed.
            const Node* Member(const std::string& key) const
            {
                for (const auto& member : members)
                    if (member.first == key)
                        return &member.second;
                return nullptr;
            }
        };

        // The names carry their article, so that a message can be put together as "is an array,
        // not a string".
        const char* KindName(Node::Kind kind)
        {
            switch (kind)
            {
            case Node::NUL: return "null";
            case Node::BOOL: return "a boolean";
            case Node::INTEGER: return "an integer";
            case Node::REAL: return "a number";
            case Node::STRING: return "a string";
            case Node::ARRAY: return "an array";
            case Node::OBJECT: return "an object";
            }
            return "a value";
        }

        // The rapidjson input stream, counting lines as it goes.
        struct LineStream
        {
            using Ch = char;
            // Both pointers go into the caller's text, which must end in a NUL and outlive the
            // parse: the rapidjson reader learns that the input is over when Peek() returns the
            // NUL.
            const char* begin;
            const char* current;
            // Line of the next character, from 1. TreeBuilder reads it through a reference while
            // the parse runs, which depends on rapidjson working on this very object; it does so
            // unless StreamTraits turns on copy optimisation for the type.
            int line = 1;

            Ch Peek() const { return *current; }
            // The one place where the position moves, so line cannot drift from current. A "\r\n"
            // counts once, through its '\n'.
            Ch Take()
            {
                const Ch c = *current++;
                if (c == '\n')
                    ++line;
                return c;
            }
            std::size_t Tell() const { return static_cast<std::size_t>(current - begin); }
            // The output half of the stream interface. rapidjson's reader compiles against it but
            // writes through it just for in-situ parsing, which Parse() below does not ask for.
            Ch* PutBegin() { return nullptr; }
            void Put(Ch) {}
            void Flush() {}
            std::size_t PutEnd(Ch*) { return 0; }
        };

        // Builds the Node tree from the reader's events.
        class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
        {
        public:
            // Fills root in place, so after a syntax error it may hold half a tree. The callers of
            // Parse() look at its result before they use the tree.
            TreeBuilder(Node& root, const LineStream& stream, std::shared_ptr<const std::string> file)
                : _root(root), _stream(stream), _file(std::move(file))
            {
            }

            // The handlers return true because a false would make rapidjson stop the parse with an
            // error. The comma operator first stores the value and then yields true.
            bool Null() { return Add(Node::NUL), true; }
            bool Bool(bool b) { return Add(Node::BOOL).boolean = b, true; }
            bool Int(int i) { return Add(Node::INTEGER).integer = i, true; }
            bool Uint(unsigned u) { return Add(Node::INTEGER).integer = u, true; }
            bool Int64(std::int64_t i) { return Add(Node::INTEGER).integer = i, true; }
            // 9223372036854775807 still fits and becomes an INTEGER; 9223372036854775808 does not
            // and becomes a REAL with the flag set, so ToValue() can tell it from a number written
            // with a fraction.
            bool Uint64(std::uint64_t u)
            {
                if (u <= static_cast<std::uint64_t>(INT64_MAX))
                    return Add(Node::INTEGER).integer = static_cast<std::int64_t>(u), true;
                Node& node = Add(Node::REAL);
                node.real = static_cast<double>(u);
                node.isUnsigned64 = true;
                return true;
            }
            bool Double(double d) { return Add(Node::REAL).real = d, true; }
            bool String(const char* s, rapidjson::SizeType length, bool)
            {
                Add(Node::STRING).text.assign(s, length);
                return true;
            }
            bool StartObject() { return Open(Node::OBJECT); }
            // The key waits here until its value arrives as the next event, and Add() then takes
            // key and line. Nesting does no harm, because the node for the value is made before an
            // inner key can overwrite _key.
            bool Key(const char* s, rapidjson::SizeType length, bool)
            {
                _key.assign(s, length);
                _keyLine = _stream.line;
                return true;
            }
            // Closes the innermost container, which makes its parent the target of the next Add()
            // again.
            bool EndObject(rapidjson::SizeType) { return _open.pop_back(), true; }
            bool StartArray() { return Open(Node::ARRAY); }
            bool EndArray(rapidjson::SizeType) { return _open.pop_back(), true; }

        private:
            // Puts a new Node where the event belongs: into the root while nothing is open, as a
            // member under the waiting key in an object, or as the next item in an array. The
            // reference lasts until the parent gets its next child, since the vector may then move
            // its elements.
            Node& Add(Node::Kind kind)
            {
                Node* node = &_root;
                int line = _stream.line;
                if (!_open.empty())
                {
                    Node& parent = *_open.back();
                    if (parent.kind == Node::OBJECT)
                    {
                        parent.members.emplace_back(_key, Node());
                        node = &parent.members.back().second;
                        line = _keyLine;
                    }
                    else
                    {
                        parent.items.emplace_back();
                        node = &parent.items.back();
                    }
                }
                node->kind = kind;
                node->file = _file;
                node->line = line;
                return *node;
            }
            bool Open(Node::Kind kind)
            {
                // The parent's vector gets no other element while this container is open.
                _open.push_back(&Add(kind));
                return true;
            }

            Node& _root;
            const LineStream& _stream;
            std::shared_ptr<const std::string> _file;
            // The path from the root to the innermost open container. An empty list means that the
            // next value is the root itself.
            std::vector<Node*> _open;
            std::string _key;
            int _keyLine = 1;
        };

        // Converts a Node into a rapidjson value for the engine's readers.
        rapidjson::Value ToValue(const Node& node, rapidjson::Document::AllocatorType& allocator)
        {
            // Copies the tree recursively into memory of the allocator, so the result does not
            // depend on the Node afterwards. The allocator must be that of the document which
            // receives the value, or the memory could go before the value does.
            switch (node.kind)
            {
            case Node::NUL: return rapidjson::Value();
            case Node::BOOL: return rapidjson::Value(node.boolean);
            // Handed over as 64 bits, but rapidjson also marks the value as int or unsigned if the
            // number fits. A reader that asks for 32 bits still finds it: 7 answers yes to IsInt,
            // IsUint and IsInt64.
            case Node::INTEGER: return rapidjson::Value(static_cast<std::int64_t>(node.integer));
            case Node::REAL:
                if (node.isUnsigned64)
                    return rapidjson::Value(static_cast<std::uint64_t>(node.real));
                return rapidjson::Value(node.real);
            // Given an allocator, the constructor copies the characters. Without one it would keep
            // a pointer into the Node, which may be gone when the value is read.
            case Node::STRING: return rapidjson::Value(node.text.c_str(), allocator);
            case Node::ARRAY:
            {
                rapidjson::Value array(rapidjson::kArrayType);
                for (const Node& item : node.items)
                    array.PushBack(ToValue(item, allocator), allocator);
                return array;
            }
            case Node::OBJECT:
            {
                rapidjson::Value object(rapidjson::kObjectType);
                for (const auto& member : node.members)
                    object.AddMember(rapidjson::Value(member.first.c_str(), allocator), ToValue(member.second, allocator),
                                     allocator);
                return object;
            }
            }
            return rapidjson::Value();
        }

        // Text for a number inside "${x}". Nine significant digits are enough to tell any two
        // floats apart and drop needless zeros: 17.5 gives "17.5" and 3.0 gives "3". The price is
        // that a value stepped in single precision can show its rounding, as 0.1 does with
        // "0.100000001".
        std::string NumberText(const Node& node)
        {
            if (node.kind == Node::INTEGER)
                return std::to_string(node.integer);
            std::ostringstream out;
            out.precision(9);
            out << node.real;
            return out.str();
        }

        using Parameters = std::map<std::string, Node>;

        // Parsing and the one-line reports shared by the scene and asset readers.
        class ProblemLog
        {
        public:
            // True from the first report on, syntax errors included. The readers use it as their
            // stop signal, so a report meant as a mere hint would fail the whole description.
            bool Failed() const { return !_problems.empty(); }
            std::vector<std::string>& Problems() { return _problems; }

            // Builds lines such as "level.json:12: /Entities/3/Name: message", where the path
            // follows keys and array indices down from the root and an empty path is shown as "/".
            // The line goes both to the caller's list and to the diagnostics.
            void Report(const Node& at, const std::string& path, const std::string& message)
            {
                const std::string where = (at.file ? *at.file : std::string("description")) + ":" +
                                          std::to_string(at.line) + ": " + (path.empty() ? "/" : path) + ": ";
                _problems.push_back(where + message);
                Debug::Diagnostic(SOURCE, where + message);
            }

            // Parses text; false (reported with line and column) when it is no JSON.
            bool Parse(const std::string& text, const std::string& source, Node& root)
            {
                auto file = std::make_shared<const std::string>(source);
                LineStream stream{text.c_str(), text.c_str()};
                TreeBuilder builder(root, stream, file);
                rapidjson::Reader reader;
                // With this flag the reader stops right after the root value instead of judging
                // what follows, so the position in stream is where the check below has to start.
                const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, builder);
                if (result)
                {
                    // Only blanks may follow the root value.
                    std::size_t at = stream.Tell();
                    // Runs to text.size() and not to the NUL that ends the parser's view, so a NUL
                    // byte in the middle of the text is reported along with whatever follows it.
                    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
                        ++at;
                    if (at == text.size())
                        return true;
                    ReportParse(source, text, at, "text after the end of the JSON value");
                    return false;
                }
                ReportParse(source, text, result.Offset(), rapidjson::GetParseError_En(result.Code()));
                return false;
            }

        protected:
            // Syntax errors have no Node to point at, so line and column are counted from the byte
            // offset, both from 1. In "{\n  x" the offset 4 of the x gives 2:3. Columns count
            // bytes, so a character of several bytes in UTF-8 advances the column by more than
            // one.
            void ReportParse(const std::string& source, const std::string& text, std::size_t offset, const std::string& what)
            {
                int line = 1;
                int column = 1;
                for (std::size_t i = 0; i < offset && i < text.size(); ++i)
                {
                    if (text[i] == '\n')
                    {
                        ++line;
                        column = 1;
                    }
                    else
                        ++column;
                }
                const std::string message = source + ":" + std::to_string(line) + ":" + std::to_string(column) +
                                            ": malformed JSON: " + what;
                _problems.push_back(message);
                Debug::Diagnostic(SOURCE, message);
            }

            // Null has two meanings: the member is absent, which is reported if it is required, or
            // it is of another kind, which is reported in both cases. A caller that must tell an
            // absent optional member from a bad one asks Failed() afterwards.
            const Node* String(const Node& object, const char* key, const std::string& path, bool required)
            {
                const Node* node = object.Member(key);
                if (node == nullptr)
                {
                    if (required)
                        Report(object, path, std::string("no \"") + key + "\"");
                    return nullptr;
                }
                if (node->kind != Node::STRING)
                {
                    Report(*node, path + "/" + key, std::string("\"") + key + "\" is " + KindName(node->kind) +
                                                        ", not a string");
                    return nullptr;
                }
                return node;
            }

            std::vector<std::string> _problems;
        };

        // Turns one description into entities of the given World. ReadEntityList() creates
        // entities and queues their entries in _deferred, ReadAllMembers() works through that
        // queue, and LinkHierarchy() and ReadTimelines() build on the outcome. The lists are not
        // cleared in between, so one Reader serves one description.
        class Reader : public ProblemLog
        {
        public:
            Reader(World& world, const Options& options) : _world(world), _options(options) {}

            std::vector<Entity>& Entities() { return _entities; }
            std::vector<std::string>& Places() { return _places; }

            void ReadDescription(const Node& root, Result& result)
            {
                if (root.kind != Node::OBJECT)
                    return Report(root, "", "the description is " + std::string(KindName(root.kind)) + ", not an object");
                // An unknown member is reported without returning, so several mistakes at this
                // level show up in one run. No entity comes of it, since ReadEntityList() finds
                // Failed() set before its first entry.
                for (const auto& member : root.members)
                    if (member.first != "Scene" && member.first != "Prefab" && member.first != "Game World" &&
                        member.first != "Entities" && member.first != "Timelines")
                        Report(member.second, "/" + member.first, "unknown member \"" + member.first + "\"");
                if (const Node* scene = String(root, "Scene", "", false))
                    result.sceneFile = scene->text;
                if (const Node* prefab = String(root, "Prefab", "", false))
                    result.prefabFile = prefab->text;
                if (root.Member("Scene") != nullptr && root.Member("Prefab") != nullptr)
                    Report(root, "", "a description makes a scene or a prefab, not both");
                if (const Node* name = String(root, "Game World", "", false))
                {
                    result.worldName = name->text;
                    // Takes effect before it is known whether the entities can be read; ReadText()
                    // puts the old name back after a failure.
                    _world.SetName(name->text.c_str(), WORLD_NAME_NO_NUMBER);
                }
                const Node* entities = root.Member("Entities");
                if (entities == nullptr)
                    return Report(root, "", "no \"Entities\"");
                // Depth 0 and parent 0 mark the top level. The parameter map is empty here, so a
                // "$name" outside a template is reported as an unknown parameter.
                ReadEntityList(*entities, "/Entities", Parameters(), 0, 0);
                ReadAllMembers();
                // Must come after the members: PlaceTransform() counts on entities that are not
                // linked to a parent yet.
                if (!Failed())
                    LinkHierarchy();
                // Last, because ReadTimeline() looks for an entity that already holds the
                // component to be animated.
                if (const Node* timelines = root.Member("Timelines"); timelines != nullptr && !Failed())
                    ReadTimelines(*timelines, result);
            }

        private:
            // ---- Timelines ----

            void ReadTimelines(const Node& list, Result& result)
            {
                if (list.kind != Node::ARRAY)
                    return Report(list, "/Timelines", std::string("\"Timelines\" is ") + KindName(list.kind) +
                                                          ", not an array");
                std::set<std::string> files;
                for (std::size_t i = 0; i < list.items.size(); ++i)
                {
                    const std::string at = "/Timelines/" + std::to_string(i);
                    // A fresh record for each entry, as ReadTimeline() appends to its lists and
                    // can leave them half filled when it fails.
                    TimelineData record;
                    std::string file;
                    // A bad timeline is skipped and the loop goes on, so one run reports the first
                    // mistake of each of them.
                    if (!ReadTimeline(list.items[i], at, record, file))
                        continue;
                    if (!files.insert(file).second)
                    {
                        Report(list.items[i], at + "/File", "the timeline \"" + file + "\" is described twice");
                        continue;
                    }
                    result.timelines.emplace_back(file, std::move(record));
                }
            }

            // Gives true with record and file filled in, or false after a report. In "return
            // Report(...), false" the comma operator makes the report and then yields the false.
            bool ReadTimeline(const Node& entry, const std::string& path, TimelineData& record, std::string& file)
            {
                if (entry.kind != Node::OBJECT)
                    return Report(entry, path, std::string("a timeline is ") + KindName(entry.kind) + ", not an object"),
                           false;
                static const char* const KEYS[] = {"File", "Component", "Field", "Type", "Keys", "Total Time", "Looping"};
                for (const auto& member : entry.members)
                    if (std::find(std::begin(KEYS), std::end(KEYS), member.first) == std::end(KEYS))
                        return Report(member.second, path + "/" + member.first,
                                      "unknown member \"" + member.first + "\" of a timeline"),
                               false;
                const Node* fileNode = String(entry, "File", path, true);
                const Node* component = String(entry, "Component", path, true);
                const Node* field = String(entry, "Field", path, true);
                const Node* type = String(entry, "Type", path, true);
                const Node* keys = entry.Member("Keys");
                // String() has reported what is missing or of the wrong kind, so there is no
                // further report here. All four lookups run before this test, so one run names
                // each of them that is wrong.
                if (fileNode == nullptr || component == nullptr || field == nullptr || type == nullptr)
                    return false;
                file = fileNode->text;
                const std::string suffix = ".timeline";
                // The length test comes first so that the subtraction cannot wrap below zero, and
                // it refuses a bare ".timeline". Without slashes and ".." the name cannot lead
                // into another folder.
                if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0 ||
                    file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
                    file.find("..") != std::string::npos)
                    return Report(*fileNode, path + "/File", "\"File\" must be a plain file name ending in \".timeline\""),
                           false;

                static const std::pair<const char*, std::int32_t> TYPES[] = {
                    {"int", TIMELINE_VALUE_INT}, {"unsigned", TIMELINE_VALUE_UINT},
                    {"float", TIMELINE_VALUE_FLOAT}, {"bool", TIMELINE_VALUE_BOOL}};
                // 0 stands for "no match", so the test below relies on the four constants being
                // non-zero. The comparison is exact: "Float" is an unknown type.
                std::int32_t kind = 0;
                for (const auto& known : TYPES)
                    if (type->text == known.first)
                        kind = known.second;
                if (kind == 0)
                    return Report(*type, path + "/Type", "unknown timeline type \"" + type->text +
                                                             "\" (int, unsigned, float or bool)"),
                           false;

                ComponentManager& components = _world.GetComponentManager();
                // The id table is keyed with a "class " prefix, which descriptions leave out:
                // "cSprite" is looked up as "class cSprite".
                const auto id = components._componentTypeIds.find("class " + component->text);
                if (id == components._componentTypeIds.end())
                    return Report(*component, path + "/Component", "unknown component \"" + component->text + "\""),
                           false;
                // The field must be one the timeline player can bind on an entity that has the component.
                Entity holder = 0;
                // The property lookup below needs a live component, so the first entity that has
                // one serves as the sample. Which one it is makes no difference, as the pointer
                // found is compared with null and then dropped. Entity id 0 means that none was
                // found.
                for (const Entity entity : _entities)
                    if (ComponentStorage_Generic* storage = components.GetStoragePointer(id->second))
                        if (storage->HasData(entity))
                        {
                            holder = entity;
                            break;
                        }
                if (holder == 0)
                    return Report(*component, path + "/Component",
                                  "no entity of the description has \"" + component->text + "\""),
                           false;
                if (components.GetComponentPropertyPointer(holder, id->second, field->text, "", kind) == nullptr)
                    return Report(*field, path + "/Field", "\"" + component->text + "\" has no " + type->text +
                                                               " field \"" + field->text + "\""),
                           false;

                if (keys == nullptr || keys->kind != Node::ARRAY || keys->items.empty())
                    return Report(keys ? *keys : entry, path + "/Keys", "\"Keys\" must be a non-empty array"), false;
                // Time of the previous key. After the loop it is the time of the last key, and
                // with it the least "Total Time" allowed.
                float last = 0.0f;
                for (std::size_t i = 0; i < keys->items.size(); ++i)
                {
                    const Node& key = keys->items[i];
                    const std::string at = path + "/Keys/" + std::to_string(i);
                    if (key.kind != Node::ARRAY || key.items.size() != 2 || !key.items[0].IsNumber())
                        return Report(key, at, "a key is [time in seconds, value]"), false;
                    const float time = static_cast<float>(key.items[0].Number());
                    // Equal times pass, so a value can jump: 0, 1, 1, 2 is accepted. 0, 2, 1 is
                    // refused at its third key.
                    if (time < 0.0f || (i > 0 && time < last))
                        return Report(key.items[0], at + "/0", "key times start at 0 or later and never go back"), false;
                    last = time;
                    const Node& value = key.items[1];
                    TimelineKeyValue keyValue;
                    // The JSON kind has to suit the timeline: float takes 2 as well as 2.5, int
                    // and unsigned refuse 2.0, and bool refuses 1. The ranges are tested on 64
                    // bits before the cast, so 3000000000 passes for unsigned and is refused for
                    // int. The unsigned case names its alternative by index so that the choice
                    // does not hang on conversions.
                    if (kind == TIMELINE_VALUE_BOOL && value.kind == Node::BOOL)
                        keyValue = value.boolean;
                    else if (kind == TIMELINE_VALUE_FLOAT && value.IsNumber())
                        keyValue = static_cast<float>(value.Number());
                    else if (kind == TIMELINE_VALUE_INT && value.kind == Node::INTEGER && value.integer >= INT32_MIN &&
                             value.integer <= INT32_MAX)
                        keyValue = static_cast<std::int32_t>(value.integer);
                    else if (kind == TIMELINE_VALUE_UINT && value.kind == Node::INTEGER && value.integer >= 0 &&
                             value.integer <= UINT32_MAX)
                        keyValue.emplace<TIMELINE_VALUE_UINT>(static_cast<std::uint32_t>(value.integer));
                    else
                        return Report(value, at + "/1", std::string("the value is ") + KindName(value.kind) +
                                                            ", not a key of a " + type->text + " timeline"),
                               false;
                    // The three lists grow together, one element per key, and frameCount is taken
                    // from their length after the loop.
                    record.frameIndices.push_back(static_cast<std::int32_t>(i));
                    record.frameTimings.push_back(time);
                    record.values.push_back(keyValue);
                }
                // Without "Total Time" the timeline ends at its last key.
                record.totalTime = last;
                if (const Node* total = entry.Member("Total Time"))
                {
                    // Both sides are compared as float. As a double, 0.1 is slightly less than the
                    // float made from a key at 0.1, so without the cast a total equal to the last
                    // key's time could be refused.
                    if (!total->IsNumber() || static_cast<float>(total->Number()) < last)
                        return Report(*total, path + "/Total Time", "\"Total Time\" must be a number no less than the "
                                                                    "last key's time"),
                               false;
                    record.totalTime = static_cast<float>(total->Number());
                }
                if (const Node* looping = entry.Member("Looping"))
                {
                    if (looping->kind != Node::BOOL)
                        return Report(*looping, path + "/Looping", "\"Looping\" is not a boolean"), false;
                    record.looping = looping->boolean;
                }
                record.frameCount = record.values.size();
                record.timelineType = kind;
                // The record names its target by component id and field name. The entity found
                // above served the check alone and is not stored.
                record.componentSource = static_cast<std::uint16_t>(id->second);
                record.variableName = field->text;
                record.timelineName = file;
                return true;
            }

            // ---- Parameters ----

            // node with every "$x" and "${x}" of parameters replaced; used names are recorded.
            bool Substitute(const Node& node, const std::string& path, const Parameters& parameters,
                            std::set<std::string>& used, Node& out)
            {
                // A text that is nothing but "$name" is replaced by the parameter's Node itself,
                // so the kind survives: with n = 5, "$n" gives the integer 5, while "${n}" gives
                // the text "5". Arrays and objects can be passed in this way too. A lone "$" stays
                // text, and in "$a b" the name looked up is "a b".
                if (node.kind == Node::STRING && node.text.size() > 1 && node.text[0] == '$' && node.text[1] != '{')
                {
                    const std::string name = node.text.substr(1);
                    const auto found = parameters.find(name);
                    if (found == parameters.end())
                    {
                        Report(node, path, "unknown parameter \"" + name + "\"");
                        return false;
                    }
                    used.insert(name);
                    // The copy brings along the file and line where the value was given, so a
                    // later report about it points there and not into the template.
                    out = found->second;
                    return true;
                }
                // Copied for its kind, plain values and position; items and members are emptied
                // and built again below from the substituted children.
                out = node;
                out.items.clear();
                out.members.clear();
                if (node.kind == Node::STRING)
                {
                    std::string text;
                    std::size_t at = 0;
                    // Copies the plain text up to the next "${", then the value, and goes on
                    // behind the "}". "Tile_${row}_${col}" with row 2 and col 7 becomes
                    // "Tile_2_7". The value inserted is not searched again in this loop, so a "${"
                    // inside it cannot keep the loop going.
                    while (at < node.text.size())
                    {
                        const std::size_t start = node.text.find("${", at);
                        if (start == std::string::npos)
                        {
                            text.append(node.text, at, std::string::npos);
                            break;
                        }
                        const std::size_t end = node.text.find('}', start);
                        if (end == std::string::npos)
                        {
                            Report(node, path, "\"${\" without a closing \"}\"");
                            return false;
                        }
                        text.append(node.text, at, start - at);
                        const std::string name = node.text.substr(start + 2, end - start - 2);
                        const auto found = parameters.find(name);
                        if (found == parameters.end())
                        {
                            Report(node, path, "unknown parameter \"" + name + "\"");
                            return false;
                        }
                        used.insert(name);
                        const Node& value = found->second;
                        if (value.kind == Node::STRING)
                            text += value.text;
                        else if (value.IsNumber())
                            text += NumberText(value);
                        else
                        {
                            Report(node, path, "parameter \"" + name + "\" is " + KindName(value.kind) +
                                                   "; only strings and numbers go into a text");
                            return false;
                        }
                        at = end + 1;
                    }
                    out.text = text;
                    return true;
                }
                // With &= the call is made for the remaining children even after one has failed,
                // so a single pass reports the unknown names of the whole subtree.
                bool ok = true;
                for (std::size_t i = 0; i < node.items.size(); ++i)
                {
                    out.items.emplace_back();
                    ok &= Substitute(node.items[i], path + "/" + std::to_string(i), parameters, used, out.items.back());
                }
                for (const auto& member : node.members)
                {
                    // Keys are taken over as they stand; substitution works on values alone.
                    out.members.emplace_back(member.first, Node());
                    ok &= Substitute(member.second, path + "/" + member.first, parameters, used, out.members.back().second);
                }
                return ok;
            }

            // base + step * index per number, in single precision as the components hold them.
            bool Step(const Node& base, const Node& step, std::int64_t index, const std::string& path, Node& out)
            {
                // Starting from a copy of base gives the result its position and, for an array,
                // the elements that the recursion writes into.
                out = base;
                if (base.IsNumber() && step.IsNumber())
                {
                    // Worked out from the base for each index instead of added to the previous
                    // result, so rounding does not pile up: base 10, step 2.5 and index 3 give
                    // 17.5. The outcome is REAL even from two whole numbers, so a stepped
                    // parameter does not pass SameShape() where an integer is wanted.
                    const float value = static_cast<float>(base.Number()) +
                                        static_cast<float>(step.Number()) * static_cast<float>(index);
                    out.kind = Node::REAL;
                    out.real = static_cast<double>(value);
                    return true;
                }
                // Element by element: [0, 100] with step [32, 0] gives [64, 100] at index 2.
                // Arrays of different length are refused, so a coordinate that should stand still
                // needs an explicit 0.
                if (base.kind == Node::ARRAY && step.kind == Node::ARRAY && base.items.size() == step.items.size())
                {
                    for (std::size_t i = 0; i < base.items.size(); ++i)
                        if (!Step(base.items[i], step.items[i], index, path + "/" + std::to_string(i), out.items[i]))
                            return false;
                    return true;
                }
                Report(step, path, "a step needs a number, or an array of numbers as long as the parameter's");
                return false;
            }

            // ---- Entities ----

            void ReadEntityList(const Node& list, const std::string& path, const Parameters& parameters, int depth,
                                Entity parent)
            {
                if (list.kind != Node::ARRAY)
                    return Report(list, path, std::string("the entity list is ") + KindName(list.kind) + ", not an array");
                // Stops at the first entry after a failure, wherever the failure was reported, so
                // no more entities are created that would have to be destroyed again.
                for (std::size_t i = 0; i < list.items.size() && !Failed(); ++i)
                {
                    const std::string at = path + "/" + std::to_string(i);
                    Node entry;
                    std::set<std::string> used;
                    // Resolves the whole entry, children and template arguments included, before
                    // the kind of entry is looked at. The name under "Use" can therefore come from
                    // a parameter as well, and a nested "With" can pass on the parameters of the
                    // template around it.
                    if (!Substitute(list.items[i], at, parameters, used, entry))
                        return;
                    if (entry.kind != Node::OBJECT)
                        return Report(entry, at, std::string("an entity is ") + KindName(entry.kind) + ", not an object");
                    // A template's entities take the place of their use in the description.
                    if (depth == 0)
                        _place = (list.items[i].file ? *list.items[i].file : std::string("description")) + ":" +
                                 std::to_string(list.items[i].line);
                    if (entry.Member("Use") != nullptr)
                        ReadUse(entry, at, depth, parent);
                    else
                        ReadEntity(entry, at, parameters, depth, parent);
                }
            }

            // Expands one use of a template: collects the arguments, checks "Repeat", then makes
            // one set of parameters per round and reads the template's entities with it. The
            // checks of "Repeat" stand before the loop, so a malformed one creates no entity of
            // this use.
            void ReadUse(const Node& entry, const std::string& path, int depth, Entity parent)
            {
                for (const auto& member : entry.members)
                    if (member.first != "Use" && member.first != "With" && member.first != "Repeat")
                        return Report(member.second, path + "/" + member.first,
                                      "unknown member \"" + member.first + "\" of a template use");
                const Node* use = String(entry, "Use", path, true);
                if (use == nullptr)
                    return;
                // Top-level uses come in with depth 0 and each template adds 1, so eight templates
                // can nest and the ninth, at depth 8, is reported. A template that uses itself
                // ends here instead of recursing without end.
                if (depth >= MAX_TEMPLATE_DEPTH)
                    return Report(*use, path + "/Use", "templates nest deeper than " + std::to_string(MAX_TEMPLATE_DEPTH) +
                                                           " (a template that uses itself?)");
                // Points into _templates and stays in use while nested reads may load further
                // templates. That works because a std::map leaves its elements in place when
                // others are added; a container that moves them would break it.
                const Node* template_ = LoadTemplate(*use, path + "/Use");
                if (template_ == nullptr)
                    return;

                Parameters with;
                if (const Node* given = entry.Member("With"))
                {
                    if (given->kind != Node::OBJECT)
                        return Report(*given, path + "/With", std::string("\"With\" is ") + KindName(given->kind) +
                                                                  ", not an object");
                    // Assignment lets the later of two equal keys win. The defaults below go in
                    // with emplace, which leaves existing names alone, so they fill gaps and do
                    // not override.
                    for (const auto& member : given->members)
                        with[member.first] = member.second;
                }
                // A parameter "With" leaves out takes the template's default, if it has one.
                if (const Node* defaults = template_->Member("Defaults"))
                    for (const auto& member : defaults->members)
                        with.emplace(member.first, member.second);

                // Without "Repeat" these values make the loop run once with k = 0, so a plain use
                // and a repeated one take the same path.
                std::int64_t count = 1;
                std::int64_t from = 0;
                std::string index;
                const Node* steps = nullptr;
                const Node* each = nullptr;
                if (const Node* repeat = entry.Member("Repeat"))
                {
                    const std::string at = path + "/Repeat";
                    if (repeat->kind != Node::OBJECT)
                        return Report(*repeat, at, std::string("\"Repeat\" is ") + KindName(repeat->kind) +
                                                       ", not an object");
                    for (const auto& member : repeat->members)
                        if (member.first != "Count" && member.first != "Index" && member.first != "From" &&
                            member.first != "Step" && member.first != "Each")
                            return Report(member.second, at + "/" + member.first,
                                          "unknown member \"" + member.first + "\" of \"Repeat\"");
                    // The one member that "Repeat" cannot do without. A count of 0 makes the use
                    // disappear: no entity is created, and the arguments are not checked against
                    // the template either.
                    const Node* countNode = repeat->Member("Count");
                    if (countNode == nullptr || countNode->kind != Node::INTEGER || countNode->integer < 0 ||
                        countNode->integer > MAX_REPEAT_COUNT)
                        return Report(countNode ? *countNode : *repeat, at + "/Count",
                                      "\"Count\" must be an integer from 0 to " + std::to_string(MAX_REPEAT_COUNT));
                    count = countNode->integer;
                    // Shifts the index parameter and nothing else: "From" 5 with "Count" 3 gives
                    // the indices 5, 6 and 7, while "Step" still multiplies by 0, 1 and 2 and
                    // "Each" still starts at its first value.
                    if (const Node* fromNode = repeat->Member("From"))
                    {
                        if (fromNode->kind != Node::INTEGER)
                            return Report(*fromNode, at + "/From", "\"From\" is " + std::string(KindName(fromNode->kind)) +
                                                                       ", not an integer");
                        from = fromNode->integer;
                    }
                    if (const Node* indexNode = String(*repeat, "Index", at, false))
                        index = indexNode->text;
                    steps = repeat->Member("Step");
                    if (steps != nullptr && steps->kind != Node::OBJECT)
                        return Report(*steps, at + "/Step", "\"Step\" is not an object");
                    each = repeat->Member("Each");
                    if (each != nullptr && each->kind != Node::OBJECT)
                        return Report(*each, at + "/Each", "\"Each\" is not an object");
                    // A step needs a start value, which may come from the template's defaults as
                    // well as from "With". The test also guards the loop below, where
                    // with[step.first] would quietly insert an empty parameter for an unknown
                    // name.
                    if (steps != nullptr)
                        for (const auto& step : steps->members)
                            if (with.find(step.first) == with.end())
                                return Report(step.second, at + "/Step/" + step.first,
                                              "the step names \"" + step.first + "\", which \"With\" does not give");
                    // One value per round, so each array must be exactly "Count" long; the loop
                    // below indexes it with k and does not test again.
                    if (each != nullptr)
                        for (const auto& list : each->members)
                            if (list.second.kind != Node::ARRAY ||
                                list.second.items.size() != static_cast<std::size_t>(count))
                                return Report(list.second, at + "/Each/" + list.first,
                                              "\"" + list.first + "\" must be an array of \"Count\" values");
                }

                for (std::int64_t k = 0; k < count && !Failed(); ++k)
                {
                    // Each round starts from the same base, so nothing carries over from the round
                    // before. The index, the steps and the "Each" values are then laid over it in
                    // this order, and for equal names the later layer wins.
                    Parameters parameters = with;
                    if (!index.empty())
                    {
                        Node value;
                        value.kind = Node::INTEGER;
                        value.integer = from + k;
                        // The index is written nowhere in the description, so it borrows the
                        // position of the use for reports.
                        value.file = use->file;
                        value.line = use->line;
                        parameters[index] = value;
                    }
                    if (steps != nullptr)
                        for (const auto& step : steps->members)
                            if (!Step(with[step.first], step.second, k, path + "/Repeat/Step/" + step.first,
                                      parameters[step.first]))
                                return;
                    if (each != nullptr)
                        for (const auto& list : each->members)
                            parameters[list.first] = list.second.items[static_cast<std::size_t>(k)];

                    // A parameter the template never uses is most likely a misspelt one.
                    std::set<std::string> used;
                    // A trial substitution over all of the template's entities; the result is
                    // thrown away and what counts is the set of names used. ReadEntityList()
                    // cannot supply it, as it works entry by entry with a set of its own. A
                    // parameter that is just passed on to a nested template counts as used.
                    Node scratch;
                    const Node* entities = template_->Member("Entities");
                    const std::string inside = path + "(" + use->text + ")/Entities";
                    if (!Substitute(*entities, inside, parameters, used, scratch))
                        return;
                    // The index is exempt, since a template may be repeated without caring for its
                    // number. Defaults have been merged into the parameters, so a default that the
                    // template does not use is reported here too.
                    for (const auto& parameter : parameters)
                        if (used.find(parameter.first) == used.end() && parameter.first != index)
                            return Report(*use, path + "/With/" + parameter.first,
                                          "unknown parameter \"" + parameter.first + "\": the template \"" + use->text +
                                              "\" does not use it");
                    // The depth grows by one for the nesting limit. The parent is passed on
                    // unchanged, so the template's entities become children of the entity around
                    // the use, or top-level ones if there is none.
                    ReadEntityList(*entities, inside, parameters, depth + 1, parent);
                }
            }

            const Node* LoadTemplate(const Node& use, const std::string& path)
            {
                const std::string& name = use.text;
                // The first use reads and parses the file; later uses, and those in further rounds
                // of a repeat, share the same tree. The tree must stay as it was read, which is
                // why substitution writes into copies.
                if (const auto found = _templates.find(name); found != _templates.end())
                    return &found->second;
                // The condition below is evaluated from left to right, so a name with a slash or
                // ".." is turned down before a file is opened.
                const bool plainName = !name.empty() && name.find('/') == std::string::npos &&
                                       name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
                const std::filesystem::path file = _options.templateFolder / (name + ".json");
                std::string text;
                if (!plainName || _options.templateFolder.empty() || !ReadWholeFile(file, text))
                {
                    Report(use, path, "unknown template \"" + name + "\"");
                    return nullptr;
                }
                Node root;
                if (!Parse(text, file.string(), root))
                    return nullptr;
                // Both lookups give null when the root is no object, so the one test below covers
                // a wrong root as well.
                const Node* entities = root.kind == Node::OBJECT ? root.Member("Entities") : nullptr;
                const Node* defaults = root.kind == Node::OBJECT ? root.Member("Defaults") : nullptr;
                // The member count catches strangers: {"Entities": [], "Entitys": []} has two
                // members but no "Defaults", so 2 is compared with 1 and refused. Because of this
                // test ReadUse() may dereference "Entities" and walk the members of "Defaults"
                // without asking again.
                if (entities == nullptr || entities->kind != Node::ARRAY ||
                    (defaults != nullptr && defaults->kind != Node::OBJECT) ||
                    root.members.size() != (defaults != nullptr ? 2u : 1u))
                {
                    Report(root, "", "a template holds \"Entities\", an array, and may hold \"Defaults\", an object");
                    return nullptr;
                }
                return &_templates.emplace(name, std::move(root)).first->second;
            }

            // First pass over an entity: creates it, notes its name and parent, and puts its entry
            // aside. Components are left to ReadMembers(), which runs when the whole description
            // has its entities.
            void ReadEntity(const Node& entry, const std::string& path, const Parameters& parameters, int depth,
                            Entity parent)
            {
                ComponentManager& components = _world.GetComponentManager();
                const Node* name = String(entry, "Name", path, true);
                if (name == nullptr)
                    return;
                const Node* tag = String(entry, "Tag", path, false);
                const Entity entity = _world.CreateEntity(name->text, true);
                if (entity == 0)
                    return Report(entry, path, "the world is full");
                // Recorded right after creation, before a later step can fail, because ReadText()
                // destroys what is in this list when the read fails. _places grows in step, so
                // place i belongs to entity i.
                _entities.push_back(entity);
                _places.push_back(_place);
                if (tag != nullptr)
                    if (cEntityInfo* info = components.GetComponent<cEntityInfo>(entity))
                        info->entityTags.currentTag = tag->text;
                if (parent != 0)
                    _parents.emplace_back(entity, parent);
                // The emplace below leaves a known name alone, so _byName holds the first entity
                // of that name and the count tells whether it is the only one. Entities may share
                // a name as long as no "@" reference asks for it.
                ++_nameCount[name->text];
                _byName.emplace(name->text, entity);
                // Members are read once every entity exists, so that "@Name" finds later ones too.
                _deferred.push_back({entity, entry, path});
                // Children get this entity as parent but keep the depth, which counts nested
                // templates and not nested entities.
                if (const Node* children = entry.Member("Children"); children != nullptr && !Failed())
                    ReadEntityList(*children, path + "/Children", parameters, depth, entity);
            }

        public:
            // Second pass, in order of creation. It stops before the next entity once something
            // has failed, while the entity with the mistake is read to its end, so its problems
            // are reported together.
            void ReadAllMembers()
            {
                for (const Deferred& deferred : _deferred)
                {
                    if (Failed())
                        return;
                    ReadMembers(deferred.entity, deferred.entry, deferred.path);
                }
            }

        private:
            void ReadMembers(Entity entity, const Node& entry, const std::string& path)
            {
                ComponentManager& components = _world.GetComponentManager();
                Signature added;
                for (const auto& member : entry.members)
                {
                    const std::string& key = member.first;
                    const std::string at = path + "/" + key;
                    if (key == "Name" || key == "Tag" || key == "Children")
                        continue;
                    if (key == "Scripts")
                    {
                        if (ReadScripts(entity, member.second, at))
                            added.set(COMPONENT_SCRIPTABLE);
                        continue;
                    }
                    // Caught before the general lookup, because written as components they could
                    // contradict what "Name", "Tag", "Children" and "Scripts" set.
                    if (key == "cEntityInfo" || key == "cHeirachy" || key == "cScriptable")
                    {
                        Report(member.second, at, "\"" + key + "\" is written as \"Name\" and \"Tag\", \"Children\" "
                                                               "and \"Scripts\"");
                        continue;
                    }
                    const auto type = components._componentTypeIds.find("class " + key);
                    if (type == components._componentTypeIds.end())
                    {
                        Report(member.second, at, "unknown component \"" + key + "\"");
                        continue;
                    }
                    // The bit follows the storage and not the outcome: ReadComponent() returns
                    // true once the data has been added, even if a member was then reported, so
                    // signature and storage agree.
                    if (ReadComponent(entity, type->second, key, member.second, at))
                        added.set(type->second);
                }
                // The systems hear of the entity once, with its members read, as after a scene load.
                WorldEntityManager& entities = _world.GetEntityManager();
                // The entity may already carry bits from its creation. The new ones are added to
                // them, and the systems are given the state before and after.
                const Signature before = entities.GetSignature(entity);
                entities.SetSignature(entity, before | added);
                _world.GetSystemManager().EntitySignatureChanged(entity, before | added, before);
            }

            // An entity id written "@Name": the id of the one entity of the description so named.
            bool ResolveReference(Node& given, const std::string& path)
            {
                // Names are compared after substitution. A template repeated with the name
                // "Lamp${i}" can be referred to as "@Lamp3", while a fixed name in a template used
                // twice counts 2 and is refused as ambiguous.
                const std::string name = given.text.substr(1);
                const auto count = _nameCount.find(name);
                if (count == _nameCount.end())
                    return Report(given, path, "no entity of the description is named \"" + name + "\""), false;
                if (count->second > 1)
                    return Report(given, path, std::to_string(count->second) + " entities are named \"" + name +
                                                   "\"; a reference needs one"),
                           false;
                // The Node is turned into an integer in place, so ToValue() and the component's
                // reader find an ordinary id and need not know about references.
                given.kind = Node::INTEGER;
                given.integer = static_cast<std::int64_t>(_byName.find(name)->second);
                given.text.clear();
                return true;
            }

            // The component is built on the side and inserted after the whole list has passed, so
            // an unknown script leaves the entity without it. An empty list still inserts a
            // component, one without script names.
            bool ReadScripts(Entity entity, const Node& list, const std::string& path)
            {
                if (list.kind != Node::ARRAY)
                    return Report(list, path, std::string("\"Scripts\" is ") + KindName(list.kind) + ", not an array"),
                           false;
                auto component = std::make_unique<cScriptable>();
                component->entityID = entity;
                for (std::size_t i = 0; i < list.items.size(); ++i)
                {
                    const Node& item = list.items[i];
                    const std::string at = path + "/" + std::to_string(i);
                    if (item.kind != Node::STRING)
                        return Report(item, at, std::string("a script name is ") + KindName(item.kind) + ", not a string"),
                               false;
                    if (!IsScript(item.text))
                        return Report(item, at, "unknown script \"" + item.text + "\""), false;
                    component->scriptNames.push_back(item.text);
                }
                return _world.GetComponentManager().InsertComponent<cScriptable>(entity, std::move(component));
            }

            // A test supplied by the caller takes precedence. Otherwise the script manager is
            // created and loaded at the first question and kept for the rest of the read.
            bool IsScript(const std::string& name)
            {
                if (_options.isScript)
                    return _options.isScript(name);
                if (!_scripts)
                {
                    _scripts = std::make_unique<CPPScriptResourceManager>();
                    _scripts->Load(nullptr, nullptr);
                }
                return _scripts->GetScriptWrapper(name.c_str()) != nullptr;
            }

            // The JSON the component's writer gives for a default component of the type.
            const rapidjson::Document& Defaults(COMPONENTID id, ComponentStorage_Generic& storage, Entity entity)
            {
                // Cached by component type, so the writer runs once for each type. It serializes
                // the component of the entity at hand, so on the first call that component must
                // still be untouched; ReadComponent() therefore calls here straight after
                // AddData().
                auto found = _defaults.find(id);
                if (found != _defaults.end())
                    return *found->second;
                // The writer belongs to the Serializer and is shared, so the lock is held from its
                // reset until the text has been parsed into a document of our own.
                auto lock = Serializer::LockShared();
                Serializer::ResetWriter();
                JsonWriter& writer = *Serializer::GetWriter();
                writer.StartObject(true);
                writer.Key("C", true);
                storage.Serialize(entity);
                auto document = std::make_unique<rapidjson::Document>();
                document->Parse(writer.GetString());
                return *_defaults.emplace(id, std::move(document)).first->second;
            }

            // A member of the description against the default's member of the same key.
            bool SameShape(Node& given, const rapidjson::Value& model, const std::string& path)
            {
                // Reports and returns false, which lets the tests below be written as "fits ||
                // wrong(...)".
                const auto wrong = [&](const char* expected) {
                    Report(given, path, std::string("the value is ") + KindName(given.kind) + ", not " + expected);
                    return false;
                };
                if (model.IsBool())
                    return given.kind == Node::BOOL || wrong("a boolean");
                if (model.IsString())
                    return given.kind == Node::STRING || wrong("a string");
                // A text stands for an entity id just where the default is an integer; in a text
                // field "@Name" stays plain text. This test must come before the integer test
                // below, which would refuse a string.
                if ((model.IsUint64() || model.IsInt64()) && given.kind == Node::STRING && !given.text.empty() &&
                    given.text[0] == '@')
                    return ResolveReference(given, path);
                // rapidjson sorts an integer by its value and not by the C++ type it came from: a
                // default of 0 answers yes to IsInt, IsUint, IsInt64 and IsUint64. A default
                // beyond the signed range, such as 4294967295, does show that the field is
                // unsigned, and then the two tests below refuse negative numbers.
                if (model.IsUint64() || model.IsInt64())
                {
                    if (given.kind != Node::INTEGER)
                        return wrong("an integer");
                    if (model.IsUint64() && !model.IsInt64() && given.integer < 0)
                        return wrong("an unsigned integer");
                    if (model.IsUint() && !model.IsInt() && given.integer < 0)
                        return wrong("an unsigned integer");
                    // A default of 0 or more does not tell a signed field from an unsigned one: any
                    // 32-bit value goes on to the component's reader, which knows.
                    if ((model.IsInt() || model.IsUint()) && (given.integer < INT32_MIN || given.integer > UINT32_MAX))
                    {
                        Report(given, path, "the value " + std::to_string(given.integer) + " is outside " +
                                                std::to_string(INT32_MIN) + " to " + std::to_string(UINT32_MAX));
                        return false;
                    }
                    return true;
                }
                // Integer defaults have returned above, so this is a real one. It takes 2 as well
                // as 2.5, since a whole number converts without harm.
                if (model.IsNumber())
                    return given.IsNumber() || wrong("a number");
                if (model.IsArray())
                {
                    if (given.kind != Node::ARRAY)
                        return wrong("an array");
                    // An empty default says nothing about its elements, so an array of whatever
                    // length and content is left to the component's reader.
                    if (model.Empty())
                        return true;
                    // A default with elements fixes the length: one of [0.0, 0.0] asks for exactly
                    // two values. The elements are then compared pair by pair.
                    if (given.items.size() != model.Size())
                    {
                        Report(given, path, "the array holds " + std::to_string(given.items.size()) + " values, not " +
                                                std::to_string(model.Size()));
                        return false;
                    }
                    bool ok = true;
                    for (rapidjson::SizeType i = 0; i < model.Size(); ++i)
                        ok &= SameShape(given.items[i], model[i], path + "/" + std::to_string(i));
                    return ok;
                }
                if (model.IsObject())
                {
                    if (given.kind != Node::OBJECT)
                        return wrong("an object");
                    return Members(given, model, path);
                }
                // What is left is a null default, which has no shape to compare with, so the value
                // goes to the component's reader unchecked.
                return true;
            }

            // Walks the members given and not those of the default, so leaving one out is no error
            // and it is simply not passed on to the component's reader. The loop continues after a
            // mistake, and &= keeps calling SameShape(), so the rest is checked as well.
            bool Members(Node& given, const rapidjson::Value& model, const std::string& path)
            {
                bool ok = true;
                for (auto& member : given.members)
                {
                    const std::string at = path + "/" + member.first;
                    const auto found = model.FindMember(member.first.c_str());
                    if (found == model.MemberEnd())
                    {
                        Report(member.second, at, "unknown member \"" + member.first + "\"");
                        ok = false;
                        continue;
                    }
                    ok &= SameShape(member.second, found->value, at);
                }
                return ok;
            }

            // True when the entity got the component.
            bool ReadComponent(Entity entity, COMPONENTID id, const std::string& className, const Node& given,
                               const std::string& path)
            {
                Node members = given; // with its "@Name" references resolved
                if (members.kind != Node::OBJECT)
                    return Report(members, path, "\"" + className + "\" is " + KindName(members.kind) + ", not an object"),
                           false;
                ComponentStorage_Generic* storage = _world.GetComponentManager().GetStoragePointer(id);
                if (storage == nullptr)
                    return Report(members, path, "\"" + className + "\" has no storage in this world"), false;
                // Members keep duplicate keys, so a component written twice for one entity comes
                // through here a second time. It is refused instead of being merged with the
                // first.
                if (storage->HasData(entity))
                    return Report(members, path, "\"" + className + "\" appears twice"), false;
                storage->AddData(entity);
                const rapidjson::Document& defaults = Defaults(id, *storage, entity);
                if (!defaults.IsObject() || !defaults.HasMember("C") || !Members(members, defaults["C"], path))
                    return true;
                {
                    // Defaults() has let go of its lock by now. This one spans the use of the
                    // shared document, from the first reset to the second, so that these members
                    // do not linger for its next user.
                    auto lock = Serializer::LockShared();
                    Serializer::ResetDocument();
                    rapidjson::Document& document = *Serializer::GetDocument();
                    document.SetObject();
                    // Takes the copy in which Members() has turned "@Name" into ids, not the Node
                    // given. The key "C" has to match the path "/C" passed to Deserialize() and is
                    // the one Defaults() writes under.
                    document.AddMember("C", ToValue(members, document.GetAllocator()), document.GetAllocator());
                    storage->Deserialize(entity, "/C");
                    Serializer::ResetDocument();
                }
                // Both follow-ups start from what Deserialize() has stored, so they cannot run
                // earlier.
                if (id == COMPONENT_SPRITE)
                    ResolveImage(entity, members, path);
                if (id == COMPONENT_TRANSFORM)
                    PlaceTransform(entity, members);
                return true;
            }

            void ResolveImage(Entity entity, const Node& members, const std::string& path)
            {
                cSprite* sprite = _world.GetComponentManager().GetComponent<cSprite>(entity);
                const Node* texture = members.Member("Texture Name");
                // Without a findImage callback the texture name is not checked and no size is
                // derived from it. The same holds for a sprite that names no texture.
                if (sprite == nullptr || texture == nullptr || !_options.findImage)
                    return;
                int width = 0;
                int height = 0;
                if (!_options.findImage(texture->text, width, height))
                    return Report(*texture, path + "/Texture Name", "the content has no image \"" + texture->text + "\"");
                // The members are asked and not the sprite, whose fields cannot tell a default
                // from a written value. A 64 by 32 image with neither member gives 64 by 32 for
                // both; with "Dimensions" [32, 32] written, the size becomes 32 by 32. The size
                // copies Dimension, so it has to be settled second.
                if (members.Member("Dimensions") == nullptr)
                    sprite->Dimension = MathLib::Vector2D(static_cast<float>(width), static_cast<float>(height));
                if (members.Member("Size") == nullptr)
                    sprite->size = sprite->Dimension;
            }

            // The reader stores the local fields only; the setters also place the entity in the
            // world, as an author placing it by hand would (the description's entities are not
            // linked yet, so their globals are their locals).
            void PlaceTransform(Entity entity, const Node& members)
            {
                // One global member in the description is enough to turn the placement off; the
                // transform then stays exactly as the component's reader left it.
                cTransform* t = _world.GetComponentManager().GetComponent<cTransform>(entity);
                if (t == nullptr || members.Member("Global Position") || members.Member("Global Scale") ||
                    members.Member("Global Rotate"))
                    return;
                // The setters move the globals by the change from the default.
                cTransform placed;
                // The setter is called on a default transform because the one read already has its
                // new local position: the change, and with it the move of the globals, would be
                // zero there. Members the description leaves out are skipped and keep their
                // defaults.
                if (members.Member("Position") != nullptr)
                    placed.SetLocalPosition(t->localPosition);
                if (members.Member("Scale") != nullptr)
                    placed.SetLocalScale(t->localScale);
                if (members.Member("Rotate") != nullptr)
                    placed.SetLocalRotation(t->localRotation);
                *t = placed;
            }

            // The saved links of the hierarchy in creation order: the top-level entities and the
            // children of each parent each form one sibling chain.
            void LinkHierarchy()
            {
                ComponentManager& components = _world.GetComponentManager();
                std::map<Entity, Entity> parentOf(_parents.begin(), _parents.end());
                std::map<Entity, Entity> lastChild; // by parent; 0 for the top level
                // For A with the children B and C, followed by a top-level D, the order is A, B,
                // C, D. B is the first child, so A.leftChild = B; C follows B, so B.rightSibling =
                // C; D follows A at the top level, so A.rightSibling = D. The first top-level
                // entity has nobody to point at it.
                for (const Entity entity : _entities)
                {
                    const auto found = parentOf.find(entity);
                    const Entity parent = found == parentOf.end() ? 0 : found->second;
                    cHeirachy* node = components.GetComponent<cHeirachy>(entity);
                    if (node == nullptr)
                        continue;
                    node->parent = parent;
                    const auto previous = lastChild.find(parent);
                    if (previous != lastChild.end())
                    {
                        if (cHeirachy* sibling = components.GetComponent<cHeirachy>(previous->second))
                            sibling->rightSibling = entity;
                    }
                    else if (parent != 0)
                    {
                        if (cHeirachy* above = components.GetComponent<cHeirachy>(parent))
                            above->leftChild = entity;
                    }
                    lastChild[parent] = entity;
                }
            }

            static bool ReadWholeFile(const std::filesystem::path& file, std::string& text)
            {
                // Binary mode keeps the bytes as they are, so the offsets in syntax errors match
                // the file. An empty file opens fine and gives an empty text, which the parser
                // then reports.
                std::ifstream in(file, std::ios::binary);
                if (!in)
                    return false;
                std::ostringstream out;
                out << in.rdbuf();
                text = out.str();
                return true;
            }

        public:
            // Opens the private helper to ReadFile() and ReadAssetsFile(), which have to load the
            // text before there is a reader.
            static bool ReadFileText(const std::filesystem::path& file, std::string& text)
            {
                return ReadWholeFile(file, text);
            }

        private:
            World& _world;
            // Held by reference like the world, so both must outlive the Reader; in ReadText() it
            // lives no longer than the call.
            const Options& _options;
            std::vector<Entity> _entities;
            std::vector<std::string> _places; // "file:line" of each entity's entry
            // Set at depth 0 and left alone inside templates, so ten entities made by one use
            // share the "file:line" of that use.
            std::string _place;
            std::vector<std::pair<Entity, Entity>> _parents; // child, parent
            // The entry is a copy, because the substituted Node it comes from is a local of
            // ReadEntityList() and gone by the second pass.
            struct Deferred
            {
                Entity entity;
                Node entry;
                std::string path;
            };
            std::vector<Deferred> _deferred;
            std::map<std::string, int> _nameCount;
            std::map<std::string, Entity> _byName; // the first entity of each name
            std::map<std::string, Node> _templates;
            std::map<COMPONENTID, std::unique_ptr<rapidjson::Document>> _defaults;
            // Stays null until IsScript() needs it, and for good if the options bring their own
            // test.
            std::unique_ptr<CPPScriptResourceManager> _scripts;
        };

        // ---- Asset descriptions ----

        class AssetReader : public ProblemLog
        {
        public:
            // The set is read and added to, so state names stay unique across the graphs of all
            // descriptions read with the same set. _files, by contrast, starts empty with each
            // reader and covers one description.
            explicit AssetReader(std::set<std::string>& stateNames) : _stateNames(stateNames) {}

            // Hands the entries to the reader for their list, in the order of the file. A mistake
            // in the outer structure skips that member or entry and goes on, so one run can report
            // several.
            void Read(const Node& root, Assets& out)
            {
                if (root.kind != Node::OBJECT)
                    return Report(root, "", "the asset description is " + std::string(KindName(root.kind)) +
                                                ", not an object");
                for (const auto& member : root.members)
                {
                    const std::string at = "/" + member.first;
                    if (member.first != "Sheets" && member.first != "Sounds" && member.first != "Dialogues" &&
                        member.first != "Graphs")
                    {
                        Report(member.second, at, "unknown member \"" + member.first + "\"");
                        continue;
                    }
                    if (member.second.kind != Node::ARRAY)
                    {
                        Report(member.second, at, "\"" + member.first + "\" is " + KindName(member.second.kind) +
                                                      ", not an array");
                        continue;
                    }
                    for (std::size_t i = 0; i < member.second.items.size(); ++i)
                    {
                        const Node& entry = member.second.items[i];
                        const std::string path = at + "/" + std::to_string(i);
                        if (entry.kind != Node::OBJECT)
                        {
                            Report(entry, path, std::string("an entry is ") + KindName(entry.kind) + ", not an object");
                            continue;
                        }
                        if (member.first == "Sheets")
                            ReadSheet(entry, path, out);
                        else if (member.first == "Sounds")
                            ReadSound(entry, path, out);
                        else if (member.first == "Dialogues")
                            ReadDialogue(entry, path, out);
                        else
                            ReadGraph(entry, path, out);
                    }
                }
            }

        private:
            // Reports the members whose key is not in the list. Most keys are optional, so without
            // this a misspelt one would silently leave the default in force.
            bool Known(const Node& entry, const std::string& path, std::initializer_list<const char*> keys)
            {
                bool ok = true;
                for (const auto& member : entry.members)
                    if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return member.first == key; }))
                    {
                        Report(member.second, path + "/" + member.first, "unknown member \"" + member.first + "\"");
                        ok = false;
                    }
                return ok;
            }

            // A plain file name with the given extension, or null (reported).
            const Node* FileName(const Node& entry, const char* key, const std::string& path, const std::string& extension,
                                 bool required)
            {
                const Node* node = String(entry, key, path, required);
                if (node == nullptr)
                    return nullptr;
                const std::string& name = node->text;
                // The length test protects the subtraction that follows and refuses a bare
                // extension such as ".wav". Upper and lower case matter, so ".dds" does not pass
                // for ".DDS".
                if (name.size() <= extension.size() ||
                    name.compare(name.size() - extension.size(), extension.size(), extension) != 0 ||
                    name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                    name.find("..") != std::string::npos)
                {
                    Report(*node, path + "/" + key, std::string("\"") + key + "\" must be a plain file name ending in \"" +
                                                        extension + "\"");
                    return nullptr;
                }
                return node;
            }

            // An absent member is no error: the result is true and out keeps the default it came
            // with, so false means that a report was made. Both limits are included. Integer() and
            // Boolean() follow the same convention, which lets callers chain them with ||.
            bool Number(const Node& entry, const char* key, const std::string& path, double low, double high, float& out)
            {
                const Node* node = entry.Member(key);
                if (node == nullptr)
                    return true;
                if (!node->IsNumber() || node->Number() < low || node->Number() > high)
                {
                    std::ostringstream range;
                    range << low << " to " << high;
                    Report(*node, path + "/" + key, std::string("\"") + key + "\" must be a number from " + range.str());
                    return false;
                }
                out = static_cast<float>(node->Number());
                return true;
            }

            // A number written as 8.0 is refused, since its kind is REAL. The range is tested on
            // 64 bits before the cast, so 4294967300 cannot come through as 4.
            bool Integer(const Node& entry, const char* key, const std::string& path, int low, int high, int& out)
            {
                const Node* node = entry.Member(key);
                if (node == nullptr)
                    return true;
                if (node->kind != Node::INTEGER || node->integer < low || node->integer > high)
                {
                    Report(*node, path + "/" + key, std::string("\"") + key + "\" must be an integer from " +
                                                        std::to_string(low) + " to " + std::to_string(high));
                    return false;
                }
                out = static_cast<int>(node->integer);
                return true;
            }

            bool Boolean(const Node& entry, const char* key, const std::string& path, bool& out)
            {
                const Node* node = entry.Member(key);
                if (node == nullptr)
                    return true;
                if (node->kind != Node::BOOL)
                {
                    Report(*node, path + "/" + key, std::string("\"") + key + "\" is " + KindName(node->kind) +
                                                        ", not a boolean");
                    return false;
                }
                out = node->boolean;
                return true;
            }

            // Asks and records in one step, so it must be called once per name; a second call for
            // the same entry would report the entry against itself.
            bool Unique(std::set<std::string>& seen, const Node& at, const std::string& path, const std::string& name)
            {
                if (seen.insert(name).second)
                    return true;
                Report(at, path, "\"" + name + "\" is described twice");
                return false;
            }

            void ReadSheet(const Node& entry, const std::string& path, Assets& out)
            {
                if (!Known(entry, path, {"Texture", "Folder", "Sprite", "Clip", "Frames", "Size", "Colour", "Seconds",
                                         "Looping", "Shape"}))
                    return;
                Sheet sheet;
                // FileName() gives null for a bad name, and null is also the value for an absent
                // one; the Failed() test below tells them apart. Failed() covers the whole
                // description, so no sheet is added after an earlier mistake either. Nothing is
                // lost by that, as ReadAssetsText() drops the records of a failed read.
                const Node* texture = entry.Member("Texture") ? FileName(entry, "Texture", path, ".DDS", true) : nullptr;
                const Node* sprite = entry.Member("Sprite") ? FileName(entry, "Sprite", path, ".sprite", true) : nullptr;
                const Node* clip = entry.Member("Clip") ? FileName(entry, "Clip", path, ".anim", true) : nullptr;
                if (Failed())
                    return;
                if (texture == nullptr && sprite == nullptr && clip == nullptr)
                    return Report(entry, path, "a sheet makes a \"Texture\", a \"Sprite\" or a \"Clip\"");
                if (sprite != nullptr && texture == nullptr)
                    return Report(*sprite, path + "/Sprite", "a \"Sprite\" needs the \"Texture\" it cuts");
                if (const Node* folder = String(entry, "Folder", path, false))
                {
                    // Unlike a file name, a folder may contain '/' between its parts. A leading
                    // '/', a backslash and ".." are refused, so the path stays relative and does
                    // not climb.
                    if (folder->text.empty() || folder->text.find("..") != std::string::npos ||
                        folder->text.find('\\') != std::string::npos || folder->text[0] == '/')
                        return Report(*folder, path + "/Folder", "\"Folder\" must be a relative folder below \"Sprites\"");
                    sheet.folder = folder->text;
                }
                sheet.texture = texture ? texture->text : "";
                sheet.sprite = sprite ? sprite->text : "";
                sheet.clip = clip ? clip->text : "";
                // Needs a test of its own, because Integer() takes an absent member for permission
                // to keep the default.
                if (entry.Member("Frames") == nullptr)
                    return Report(entry, path, "no \"Frames\"");
                if (!Integer(entry, "Frames", path, 1, 64, sheet.frames) || !Integer(entry, "Size", path, 4, 512, sheet.size) ||
                    !Number(entry, "Seconds", path, 0.001, 60.0, sheet.seconds) || !Boolean(entry, "Looping", path, sheet.looping))
                    return;
                // The report dereferences the "Size" member, so the default of Sheet::size must
                // itself be a multiple of 4: this line may be reached with another value only if
                // the description gave it.
                if (sheet.size % 4 != 0)
                    return Report(*entry.Member("Size"), path + "/Size", "\"Size\" must be a multiple of 4");
                if (const Node* shape = String(entry, "Shape", path, false))
                {
                    if (shape->text != "Figure" && shape->text != "Block")
                        return Report(*shape, path + "/Shape", "\"Shape\" is \"Figure\" or \"Block\"");
                    sheet.block = shape->text == "Block";
                }
                if (Failed())
                    return;
                if (const Node* colour = entry.Member("Colour"))
                {
                    // Length, kind and range are settled for the three values first, so the casts
                    // to a byte below cannot cut one off.
                    const bool ok = colour->kind == Node::ARRAY && colour->items.size() == 3 &&
                                    std::all_of(colour->items.begin(), colour->items.end(), [](const Node& c) {
                                        return c.kind == Node::INTEGER && c.integer >= 0 && c.integer <= 255;
                                    });
                    if (!ok)
                        return Report(*colour, path + "/Colour", "\"Colour\" must be [r, g, b], each 0 to 255");
                    for (int i = 0; i < 3; ++i)
                        sheet.colour[i] = static_cast<std::uint8_t>(colour->items[static_cast<std::size_t>(i)].integer);
                }
                // Names are compared without their folder, so two textures of the same name clash
                // even in different folders. They are recorded last, when the rest of the entry
                // has passed.
                for (const std::string* name : {&sheet.texture, &sheet.sprite, &sheet.clip})
                    if (!name->empty() && !Unique(_files, entry, path, *name))
                        return;
                out.sheets.push_back(sheet);
            }

            void ReadSound(const Node& entry, const std::string& path, Assets& out)
            {
                if (!Known(entry, path, {"Record", "File", "Group", "Looping", "Volume", "Tone", "Seconds"}))
                    return;
                Sound sound;
                const Node* record = FileName(entry, "Record", path, ".audio", true);
                const Node* file = FileName(entry, "File", path, ".wav", true);
                if (record == nullptr || file == nullptr)
                    return;
                sound.record = record->text;
                sound.file = file->text;
                if (const Node* group = String(entry, "Group", path, false))
                {
                    // The position in this list is the number stored, so its order is part of the
                    // data: SFX is 0, BGM 1, NARRATION 2 and SFX_PAUSE 3.
                    static const char* const GROUPS[] = {"SFX", "BGM", "NARRATION", "SFX_PAUSE"};
                    const auto found = std::find(std::begin(GROUPS), std::end(GROUPS), group->text);
                    if (found == std::end(GROUPS))
                        return Report(*group, path + "/Group", "unknown group \"" + group->text +
                                                                   "\" (SFX, BGM, NARRATION or SFX_PAUSE)");
                    sound.group = static_cast<std::int32_t>(found - std::begin(GROUPS));
                }
                if (const Node* tone = String(entry, "Tone", path, false))
                {
                    if (tone->text != "tune" && tone->text != "chirp" && tone->text != "noise")
                        return Report(*tone, path + "/Tone", "unknown tone \"" + tone->text + "\" (tune, chirp or noise)");
                    sound.tone = tone->text;
                }
                if (!Boolean(entry, "Looping", path, sound.looping) || !Number(entry, "Volume", path, 0.0, 1.0, sound.volume) ||
                    !Number(entry, "Seconds", path, 0.05, 120.0, sound.seconds))
                    return;
                if (!Unique(_files, *record, path + "/Record", sound.record))
                    return;
                // One file may back several records.
                out.sounds.push_back(sound);
            }

            void ReadDialogue(const Node& entry, const std::string& path, Assets& out)
            {
                if (!Known(entry, path, {"File", "Lines"}))
                    return;
                const Node* file = FileName(entry, "File", path, ".dialog", true);
                const Node* lines = entry.Member("Lines");
                if (file == nullptr)
                    return;
                if (lines == nullptr || lines->kind != Node::ARRAY || lines->items.empty())
                    return Report(lines ? *lines : entry, path + "/Lines", "\"Lines\" must be a non-empty array of strings");
                std::string text;
                for (std::size_t i = 0; i < lines->items.size(); ++i)
                {
                    const Node& line = lines->items[i];
                    if (line.kind != Node::STRING || line.text.find('\n') != std::string::npos ||
                        line.text.find('\r') != std::string::npos)
                        return Report(line, path + "/Lines/" + std::to_string(i), "a line is a string without line breaks");
                    // The break goes between lines and not after the last: "Hi" and "Bye" give
                    // "Hi\nBye". A line with a break of its own would come out as two, hence the
                    // test above.
                    text += (i == 0 ? "" : "\n") + line.text;
                }
                if (Unique(_files, *file, path + "/File", file->text))
                    out.dialogues.emplace_back(file->text, text);
            }

            // Parameters and states are read before the transitions, which refer to both by index.
            // The graph is added to out at the very end, so a return on the way leaves no
            // half-built graph there.
            void ReadGraph(const Node& entry, const std::string& path, Assets& out)
            {
                if (!Known(entry, path, {"File", "Parameters", "States", "Start", "Transitions"}))
                    return;
                const Node* file = FileName(entry, "File", path, ".animgraph", true);
                if (file == nullptr || !Unique(_files, *file, path + "/File", file->text))
                    return;
                Graph graph;
                graph.file = file->text;
                AnimationGraph::Contents contents;

                static const std::pair<const char*, std::int32_t> TYPES[] = {{"int", MECHANIM_INT},
                                                                              {"unsigned", MECHANIM_UINT},
                                                                              {"float", MECHANIM_FLOAT},
                                                                              {"bool", MECHANIM_BOOL},
                                                                              {"trigger", MECHANIM_TRIGGER}};
                if (const Node* parameters = entry.Member("Parameters"))
                {
                    if (parameters->kind != Node::ARRAY)
                        return Report(*parameters, path + "/Parameters", "\"Parameters\" is not an array");
                    for (std::size_t i = 0; i < parameters->items.size(); ++i)
                    {
                        const Node& p = parameters->items[i];
                        const std::string at = path + "/Parameters/" + std::to_string(i);
                        if (p.kind != Node::ARRAY || p.items.size() != 2 || p.items[0].kind != Node::STRING ||
                            p.items[1].kind != Node::STRING || p.items[0].text.empty())
                            return Report(p, at, "a parameter is [name, type]");
                        // Unknown is -1 and not 0, because 0 is a valid type here: TYPES_NAMES is
                        // indexed with these constants.
                        std::int32_t type = -1;
                        for (const auto& known : TYPES)
                            if (p.items[1].text == known.first)
                                type = known.second;
                        if (type < 0)
                            return Report(p.items[1], at + "/1", "unknown parameter type \"" + p.items[1].text +
                                                                     "\" (int, unsigned, float, bool or trigger)");
                        // Conditions find their parameter by name and take the first match, so a
                        // second one of the same name could not be reached.
                        if (std::find(contents.parameterNames.begin(), contents.parameterNames.end(), p.items[0].text) !=
                            contents.parameterNames.end())
                            return Report(p, at, "the parameter \"" + p.items[0].text + "\" is declared twice");
                        contents.parameterNames.push_back(p.items[0].text);
                        contents.parameterTypes.push_back(type);
                    }
                }

                const Node* states = entry.Member("States");
                if (states == nullptr || states->kind != Node::ARRAY || states->items.empty())
                    return Report(states ? *states : entry, path + "/States", "\"States\" must be a non-empty array");
                const std::size_t dot = graph.file.rfind('.');
                // Index 0 is the built-in "Any State". The described states follow from 1, in the
                // same order in stateNames, in graph.states and among the graph's nodes, so one
                // index serves all three. Its file name is derived from the graph's name without
                // the extension: "door.animgraph" passes on "door".
                contents.stateNames.push_back("Any State");
                graph.states.emplace_back(MechanimAnyStateFileName(graph.file.substr(0, dot)), AnimState());
                for (std::size_t i = 0; i < states->items.size(); ++i)
                {
                    const Node& s = states->items[i];
                    const std::string at = path + "/States/" + std::to_string(i);
                    if (s.kind != Node::OBJECT)
                        return Report(s, at, "a state is an object");
                    if (!Known(s, at, {"Name", "Sprite", "Clip", "Sound", "Loop", "Finish Playing", "Timelines"}))
                        return;
                    const Node* name = String(s, "Name", at, true);
                    if (name == nullptr)
                        return;
                    // rfind() with position 0 tests for a prefix, so "Any State 2" is refused
                    // along with "Any State". The name goes into a file name, hence no slashes and
                    // no "..".
                    if (name->text.empty() || name->text.rfind("Any State", 0) == 0 || name->text.find('/') != std::string::npos ||
                        name->text.find('\\') != std::string::npos || name->text.find("..") != std::string::npos)
                        return Report(*name, at + "/Name", "\"" + name->text + "\" cannot name a state file");
                    // The file name of a state is made from the state's name alone, without that
                    // of the graph. Two graphs that both have an "Idle" would share one file, so
                    // the second is refused.
                    if (!_stateNames.insert(name->text).second)
                        return Report(*name, at + "/Name", "the state \"" + name->text +
                                                               "\" is already a state of this or another graph");
                    AnimState state;
                    const Node* sprite = s.Member("Sprite") ? FileName(s, "Sprite", at, ".sprite", true) : nullptr;
                    const Node* clip = s.Member("Clip") ? FileName(s, "Clip", at, ".anim", true) : nullptr;
                    const Node* sound = s.Member("Sound") ? String(s, "Sound", at, true) : nullptr;
                    if (Failed() || !Boolean(s, "Loop", at, state.loop) || !Boolean(s, "Finish Playing", at, state.finishPlaying))
                        return;
                    state.spriteSheetTexture = sprite ? sprite->text : "";
                    state.spriteSheetAnimation = clip ? clip->text : "";
                    state.audioClip = sound ? sound->text : "";
                    if (const Node* timelines = s.Member("Timelines"))
                    {
                        if (timelines->kind != Node::ARRAY)
                            return Report(*timelines, at + "/Timelines", "\"Timelines\" is not an array");
                        for (const Node& t : timelines->items)
                        {
                            if (t.kind != Node::STRING)
                                return Report(t, at + "/Timelines", "a timeline is named by a string");
                            state.timelines.push_back(t.text);
                        }
                    }
                    contents.stateNames.push_back(name->text);
                    graph.states.emplace_back(MechanimStateFileName(name->text), state);
                }
                // One node per state in the order of stateNames, "Any State" included. The
                // positions form a row with a gap of 200: three states stand at 0, 200 and 400.
                for (std::uint32_t i = 0; i < contents.stateNames.size(); ++i)
                {
                    contents.graph.AddNode();
                    contents.nodePositions.emplace_back(static_cast<float>(i) * 200.0f, 0.0f);
                }
                contents.graph.anyStates.push_back(0);

                // Gives -1 for an unknown name, 0 for "Any State" and 1 or more for a described
                // state. "From" accepts 0, while "Start" and "To" ask for at least 1. The lambda
                // refers to contents and must not be called after the move at the end.
                const auto stateIndex = [&contents](const std::string& name) -> std::int64_t {
                    const auto found = std::find(contents.stateNames.begin(), contents.stateNames.end(), name);
                    return found == contents.stateNames.end() ? -1 : found - contents.stateNames.begin();
                };
                if (const Node* start = String(entry, "Start", path, false))
                {
                    const std::int64_t index = stateIndex(start->text);
                    if (index < 1)
                        return Report(*start, path + "/Start", "\"" + start->text + "\" is no state of the graph");
                    contents.startingIndex = static_cast<std::uint32_t>(index);
                }

                // Timings per transition, in the order of the edges. They are gathered here first,
                // because each state gets the full lists once the number of edges is known.
                std::vector<float> exitTimes;
                std::vector<float> delays;
                if (const Node* transitions = entry.Member("Transitions"))
                {
                    if (transitions->kind != Node::ARRAY)
                        return Report(*transitions, path + "/Transitions", "\"Transitions\" is not an array");
                    for (std::size_t i = 0; i < transitions->items.size(); ++i)
                    {
                        const Node& t = transitions->items[i];
                        const std::string at = path + "/Transitions/" + std::to_string(i);
                        if (t.kind != Node::OBJECT)
                            return Report(t, at, "a transition is an object");
                        if (!Known(t, at, {"From", "To", "When", "Exit Time", "Delay"}))
                            return;
                        const Node* from = String(t, "From", at, true);
                        const Node* to = String(t, "To", at, true);
                        if (from == nullptr || to == nullptr)
                            return;
                        const std::int64_t f = stateIndex(from->text);
                        const std::int64_t d = stateIndex(to->text);
                        if (f < 0)
                            return Report(*from, at + "/From", "\"" + from->text + "\" is no state of the graph");
                        if (d < 1)
                            return Report(*to, at + "/To", "\"" + to->text + "\" is no state of the graph");
                        // Asked before anything is added, so a duplicate leaves no edge behind
                        // that lacks its conditions and timings.
                        if (contents.graph.FindEdge(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(d)) >= 0)
                            return Report(t, at, "a second transition from \"" + from->text + "\" to \"" + to->text + "\"");
                        float exitTime = 0.0f;
                        float delay = 0.0f;
                        if (!Number(t, "Exit Time", at, 0.0, 600.0, exitTime) || !Number(t, "Delay", at, -1.0, 600.0, delay))
                            return;
                        // One slot per parameter of the graph, in the same order, even if "When"
                        // names few or none. The slots get their type here; those that "When" does
                        // not name keep their default comparator.
                        std::vector<EdgeCondition> conditions(contents.parameterNames.size());
                        for (std::size_t p = 0; p < conditions.size(); ++p)
                            conditions[p].type = static_cast<std::uint8_t>(contents.parameterTypes[p]);
                        if (const Node* when = t.Member("When"))
                            if (!ReadConditions(*when, at + "/When", contents, conditions))
                                return;
                        // These four calls belong together: nothing returns between them, so entry
                        // i of the conditions, exit times and delays goes with the edge added
                        // i-th.
                        contents.graph.AddEdge(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(d));
                        contents.edgeConditions.push_back(std::move(conditions));
                        exitTimes.push_back(exitTime);
                        delays.push_back(delay);
                    }
                }
                // Every state holds the timings of every edge, as the editor writes them.
                for (auto& state : graph.states)
                {
                    // With three transitions each state gets lists of three, "Any State" and
                    // states without a transition of their own included.
                    state.second.entryWaits.assign(exitTimes.size(), 0.0f);
                    state.second.exitTimes = exitTimes;
                    state.second.transitionDelays = delays;
                    state.second.clipStartTimes.assign(exitTimes.size(), 0.0f);
                }
                // Puts the finished contents into the graph in a single change. contents has been
                // moved from afterwards and must not be read again.
                graph.graph.Change([&contents](AnimationGraph::Contents& c) { c = std::move(contents); });
                out.graphs.push_back(std::move(graph));
            }

            // Fills the slots of the parameters named in "When". ReadGraph() has sized conditions
            // to the parameter list, so an index found by name is valid in both, and there is room
            // for one condition per parameter.
            bool ReadConditions(const Node& when, const std::string& path, const AnimationGraph::Contents& contents,
                                std::vector<EdgeCondition>& conditions)
            {
                if (when.kind != Node::ARRAY)
                    return Report(when, path, "\"When\" is not an array"), false;
                // The numbers are stored as the comparator of the condition. 0 is left for a word
                // not in the list, which then matches no branch of the test below and is reported
                // there.
                static const std::pair<const char*, std::int32_t> COMPARATORS[] = {
                    {"greater", 1}, {"less", 2}, {"equal", 3}, {"true", 4}, {"false", 5}, {"set", 6}, {"not set", 7}};
                for (std::size_t i = 0; i < when.items.size(); ++i)
                {
                    const Node& c = when.items[i];
                    const std::string at = path + "/" + std::to_string(i);
                    if (c.kind != Node::ARRAY || c.items.size() < 2 || c.items.size() > 3 || c.items[0].kind != Node::STRING ||
                        c.items[1].kind != Node::STRING)
                        return Report(c, at, "a condition is [parameter, comparison] or [parameter, comparison, number]"),
                               false;
                    const auto name = std::find(contents.parameterNames.begin(), contents.parameterNames.end(), c.items[0].text);
                    if (name == contents.parameterNames.end())
                        return Report(c.items[0], at + "/0", "\"" + c.items[0].text + "\" is no parameter of the graph"),
                               false;
                    const std::size_t p = static_cast<std::size_t>(name - contents.parameterNames.begin());
                    std::int32_t comparator = 0;
                    for (const auto& known : COMPARATORS)
                        if (c.items[1].text == known.first)
                            comparator = known.second;
                    const std::int32_t type = contents.parameterTypes[p];
                    const bool numeric = type == MECHANIM_INT || type == MECHANIM_UINT || type == MECHANIM_FLOAT;
                    // Word, parameter type and number of elements must agree. ["speed", "greater",
                    // 2] suits an int, unsigned or float parameter, ["open", "true"] a bool and
                    // ["hit", "set"] a trigger; ["open", "equal", 1] on a bool is refused, and so
                    // is "greater" without a number.
                    const bool fits = (comparator >= 1 && comparator <= 3 && numeric && c.items.size() == 3 &&
                                       c.items[2].IsNumber()) ||
                                      ((comparator == 4 || comparator == 5) && type == MECHANIM_BOOL && c.items.size() == 2) ||
                                      ((comparator == 6 || comparator == 7) && type == MECHANIM_TRIGGER && c.items.size() == 2);
                    if (!fits)
                        return Report(c, at, "\"" + c.items[1].text + "\" does not compare the " +
                                                 TYPES_NAMES[static_cast<std::size_t>(type)] + " \"" + c.items[0].text + "\""),
                               false;
                    EdgeCondition& condition = conditions[p];
                    condition.comparator = comparator;
                    // "false" and "not set", 5 and 7, match no branch here: the comparator alone
                    // expresses them and no value is stored.
                    if (comparator == 4)
                        condition.SetBool(true);
                    else if (comparator == 6)
                        condition.SetTrigger(1);
                    else if (comparator <= 3)
                    {
                        const double value = c.items[2].Number();
                        if (type == MECHANIM_FLOAT)
                            condition.SetFloat(static_cast<float>(value));
                        else if (type == MECHANIM_UINT && value >= 0.0)
                            condition.SetUint(static_cast<std::uint32_t>(value));
                        else
                            condition.SetInt(static_cast<std::int32_t>(value));
                    }
                    // Written after the setters, so the slot ends up with the declared type of the
                    // parameter whichever setter ran.
                    condition.type = static_cast<std::uint8_t>(type);
                }
                return true;
            }

            // Indexed with the MECHANIM_ constants, so the order of the names must follow their
            // values.
            static constexpr const char* TYPES_NAMES[] = {"int", "unsigned", "float", "bool", "trigger"};
            std::set<std::string>& _stateNames;
            std::set<std::string> _files;
        };
    }

    // Reads a description from memory; source is the name used in reports. Entities and places are
    // handed over on success alone. After a failure the entities are destroyed in reverse order of
    // creation, which takes children before their parents.
    Result ReadText(World& world, const std::string& text, const std::string& source, const Options& options)
    {
        Result result;
        // Taken before the read, since "Game World" may rename the world on the way.
        const std::string oldName = world.GetName();
        Reader reader(world, options);
        Node root;
        if (reader.Parse(text, source, root))
            reader.ReadDescription(root, result);
        // The list is moved out, so from here on success is judged by result.problems; the
        // reader's own Failed() no longer tells anything.
        result.problems = std::move(reader.Problems());
        result.ok = result.problems.empty();
        if (result.ok)
        {
            result.entities = std::move(reader.Entities());
            result.places = std::move(reader.Places());
            return result;
        }
        // The world as it was: nothing of a failed description stays.
        for (auto it = reader.Entities().rbegin(); it != reader.Entities().rend(); ++it)
            world.DestroyEntity(*it, true);
        world.SetName(oldName.c_str(), WORLD_NAME_NO_NUMBER);
        return result;
    }

    // If the file cannot be opened, the world is not touched and the result carries that one
    // problem. Otherwise the file's path becomes the source name in the reports.
    Result ReadFile(World& world, const std::filesystem::path& file, const Options& options)
    {
        std::string text;
        if (!Reader::ReadFileText(file, text))
        {
            Result result;
            result.problems.push_back(file.string() + ": the description cannot be opened");
            Debug::Diagnostic(SOURCE, result.problems.back());
            return result;
        }
        return ReadText(world, text, file.string(), options);
    }

    // Pass the same stateNames to the reads whose graphs belong together: a state name taken in
    // one description is then refused in the next. After a failure the set is as it was and the
    // lists of the result are empty, with the problems kept.
    Assets ReadAssetsText(const std::string& text, const std::string& source, std::set<std::string>& stateNames)
    {
        Assets result;
        std::set<std::string> names = stateNames; // kept only when the whole file reads
        AssetReader reader(names);
        Node root;
        if (reader.Parse(text, source, root))
            reader.Read(root, result);
        result.problems = std::move(reader.Problems());
        result.ok = result.problems.empty();
        if (!result.ok)
            return Assets{false, {}, {}, {}, {}, std::move(result.problems)};
        // Replaces the caller's set with the enlarged copy. Names from a failed read never get
        // this far, so they cannot block a later description.
        stateNames = std::move(names);
        return result;
    }

    Assets ReadAssetsFile(const std::filesystem::path& file, std::set<std::string>& stateNames)
    {
        std::string text;
        if (!Reader::ReadFileText(file, text))
        {
            Assets result;
            result.problems.push_back(file.string() + ": the description cannot be opened");
            Debug::Diagnostic(SOURCE, result.problems.back());
            return result;
        }
        return ReadAssetsText(text, file.string(), stateNames);
    }

    bool WriteScene(World& world, const std::filesystem::path& path)
    {
        std::error_code error;
        // Passing error makes the call report through it instead of throwing. A folder that exists
        // already is no error, and whether the scene could be written is decided by the result of
        // SaveScene() below.
        std::filesystem::create_directories(path.parent_path(), error);
        if (world.SaveScene(path.string(), true))
            return true;
        Debug::Diagnostic(SOURCE, "Cannot write the scene " + path.string());
        return false;
    }
}
