#include "Tools/ContentDescription/ContentDescription.h"

#include "Architecture/ECS/World.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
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
        constexpr std::int64_t MAX_REPEAT_COUNT = 3000;

        // A JSON value with the file and line it was read from.
        struct Node
        {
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
            Kind kind = NUL;
            bool boolean = false;
            std::int64_t integer = 0;
            bool isUnsigned64 = false; // an integer above INT64_MAX, kept in real
            double real = 0.0;
            std::string text;
            std::vector<Node> items;
            std::vector<std::pair<std::string, Node>> members;
            std::shared_ptr<const std::string> file;
            int line = 0;

            bool IsNumber() const { return kind == INTEGER || kind == REAL; }
            double Number() const { return kind == INTEGER ? static_cast<double>(integer) : real; }
            const Node* Member(const std::string& key) const
            {
                for (const auto& member : members)
                    if (member.first == key)
                        return &member.second;
                return nullptr;
            }
        };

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
            const char* begin;
            const char* current;
            int line = 1;

            Ch Peek() const { return *current; }
            Ch Take()
            {
                const Ch c = *current++;
                if (c == '\n')
                    ++line;
                return c;
            }
            std::size_t Tell() const { return static_cast<std::size_t>(current - begin); }
            Ch* PutBegin() { return nullptr; }
            void Put(Ch) {}
            void Flush() {}
            std::size_t PutEnd(Ch*) { return 0; }
        };

        // Builds the Node tree from the reader's events.
        class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
        {
        public:
            TreeBuilder(Node& root, const LineStream& stream, std::shared_ptr<const std::string> file)
                : _root(root), _stream(stream), _file(std::move(file))
            {
            }

            bool Null() { return Add(Node::NUL), true; }
            bool Bool(bool b) { return Add(Node::BOOL).boolean = b, true; }
            bool Int(int i) { return Add(Node::INTEGER).integer = i, true; }
            bool Uint(unsigned u) { return Add(Node::INTEGER).integer = u, true; }
            bool Int64(std::int64_t i) { return Add(Node::INTEGER).integer = i, true; }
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
            bool Key(const char* s, rapidjson::SizeType length, bool)
            {
                _key.assign(s, length);
                _keyLine = _stream.line;
                return true;
            }
            bool EndObject(rapidjson::SizeType) { return _open.pop_back(), true; }
            bool StartArray() { return Open(Node::ARRAY); }
            bool EndArray(rapidjson::SizeType) { return _open.pop_back(), true; }

        private:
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
            std::vector<Node*> _open;
            std::string _key;
            int _keyLine = 1;
        };

        // Converts a Node into a rapidjson value for the engine's readers.
        rapidjson::Value ToValue(const Node& node, rapidjson::Document::AllocatorType& allocator)
        {
            switch (node.kind)
            {
            case Node::NUL: return rapidjson::Value();
            case Node::BOOL: return rapidjson::Value(node.boolean);
            case Node::INTEGER: return rapidjson::Value(static_cast<std::int64_t>(node.integer));
            case Node::REAL:
                if (node.isUnsigned64)
                    return rapidjson::Value(static_cast<std::uint64_t>(node.real));
                return rapidjson::Value(node.real);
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

        class Reader
        {
        public:
            Reader(World& world, const Options& options) : _world(world), _options(options) {}

            bool Failed() const { return !_problems.empty(); }
            std::vector<std::string>& Problems() { return _problems; }
            std::vector<Entity>& Entities() { return _entities; }
            std::vector<std::string>& Places() { return _places; }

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
                const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, builder);
                if (result)
                {
                    // Only blanks may follow the root value.
                    std::size_t at = stream.Tell();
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

            void ReadDescription(const Node& root, Result& result)
            {
                if (root.kind != Node::OBJECT)
                    return Report(root, "", "the description is " + std::string(KindName(root.kind)) + ", not an object");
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
                    _world.SetName(name->text.c_str(), WORLD_NAME_NO_NUMBER);
                }
                const Node* entities = root.Member("Entities");
                if (entities == nullptr)
                    return Report(root, "", "no \"Entities\"");
                ReadEntityList(*entities, "/Entities", Parameters(), 0, 0);
                if (!Failed())
                    LinkHierarchy();
                if (const Node* timelines = root.Member("Timelines"); timelines != nullptr && !Failed())
                    ReadTimelines(*timelines, result);
            }

        private:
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
                    TimelineData record;
                    std::string file;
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
                if (fileNode == nullptr || component == nullptr || field == nullptr || type == nullptr)
                    return false;
                file = fileNode->text;
                const std::string suffix = ".timeline";
                if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0 ||
                    file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
                    file.find("..") != std::string::npos)
                    return Report(*fileNode, path + "/File", "\"File\" must be a plain file name ending in \".timeline\""),
                           false;

                static const std::pair<const char*, std::int32_t> TYPES[] = {
                    {"int", TIMELINE_VALUE_INT}, {"unsigned", TIMELINE_VALUE_UINT},
                    {"float", TIMELINE_VALUE_FLOAT}, {"bool", TIMELINE_VALUE_BOOL}};
                std::int32_t kind = 0;
                for (const auto& known : TYPES)
                    if (type->text == known.first)
                        kind = known.second;
                if (kind == 0)
                    return Report(*type, path + "/Type", "unknown timeline type \"" + type->text +
                                                             "\" (int, unsigned, float or bool)"),
                           false;

                ComponentManager& components = _world.GetComponentManager();
                const auto id = components._componentTypeIds.find("class " + component->text);
                if (id == components._componentTypeIds.end())
                    return Report(*component, path + "/Component", "unknown component \"" + component->text + "\""),
                           false;
                // The field must be one the timeline player can bind on an entity that has the component.
                Entity holder = 0;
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
                float last = 0.0f;
                for (std::size_t i = 0; i < keys->items.size(); ++i)
                {
                    const Node& key = keys->items[i];
                    const std::string at = path + "/Keys/" + std::to_string(i);
                    if (key.kind != Node::ARRAY || key.items.size() != 2 || !key.items[0].IsNumber())
                        return Report(key, at, "a key is [time in seconds, value]"), false;
                    const float time = static_cast<float>(key.items[0].Number());
                    if (time < 0.0f || (i > 0 && time < last))
                        return Report(key.items[0], at + "/0", "key times start at 0 or later and never go back"), false;
                    last = time;
                    const Node& value = key.items[1];
                    TimelineKeyValue keyValue;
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
                    record.frameIndices.push_back(static_cast<std::int32_t>(i));
                    record.frameTimings.push_back(time);
                    record.values.push_back(keyValue);
                }
                record.totalTime = last;
                if (const Node* total = entry.Member("Total Time"))
                {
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
                    out = found->second;
                    return true;
                }
                out = node;
                out.items.clear();
                out.members.clear();
                if (node.kind == Node::STRING)
                {
                    std::string text;
                    std::size_t at = 0;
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
                bool ok = true;
                for (std::size_t i = 0; i < node.items.size(); ++i)
                {
                    out.items.emplace_back();
                    ok &= Substitute(node.items[i], path + "/" + std::to_string(i), parameters, used, out.items.back());
                }
                for (const auto& member : node.members)
                {
                    out.members.emplace_back(member.first, Node());
                    ok &= Substitute(member.second, path + "/" + member.first, parameters, used, out.members.back().second);
                }
                return ok;
            }

            // base + step * index per number, in single precision as the components hold them.
            bool Step(const Node& base, const Node& step, std::int64_t index, const std::string& path, Node& out)
            {
                out = base;
                if (base.IsNumber() && step.IsNumber())
                {
                    const float value = static_cast<float>(base.Number()) +
                                        static_cast<float>(step.Number()) * static_cast<float>(index);
                    out.kind = Node::REAL;
                    out.real = static_cast<double>(value);
                    return true;
                }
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
                for (std::size_t i = 0; i < list.items.size() && !Failed(); ++i)
                {
                    const std::string at = path + "/" + std::to_string(i);
                    Node entry;
                    std::set<std::string> used;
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

            void ReadUse(const Node& entry, const std::string& path, int depth, Entity parent)
            {
                for (const auto& member : entry.members)
                    if (member.first != "Use" && member.first != "With" && member.first != "Repeat")
                        return Report(member.second, path + "/" + member.first,
                                      "unknown member \"" + member.first + "\" of a template use");
                const Node* use = String(entry, "Use", path, true);
                if (use == nullptr)
                    return;
                if (depth >= MAX_TEMPLATE_DEPTH)
                    return Report(*use, path + "/Use", "templates nest deeper than " + std::to_string(MAX_TEMPLATE_DEPTH) +
                                                           " (a template that uses itself?)");
                const Node* template_ = LoadTemplate(*use, path + "/Use");
                if (template_ == nullptr)
                    return;

                Parameters with;
                if (const Node* given = entry.Member("With"))
                {
                    if (given->kind != Node::OBJECT)
                        return Report(*given, path + "/With", std::string("\"With\" is ") + KindName(given->kind) +
                                                                  ", not an object");
                    for (const auto& member : given->members)
                        with[member.first] = member.second;
                }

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
                    const Node* countNode = repeat->Member("Count");
                    if (countNode == nullptr || countNode->kind != Node::INTEGER || countNode->integer < 0 ||
                        countNode->integer > MAX_REPEAT_COUNT)
                        return Report(countNode ? *countNode : *repeat, at + "/Count",
                                      "\"Count\" must be an integer from 0 to " + std::to_string(MAX_REPEAT_COUNT));
                    count = countNode->integer;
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
                    if (steps != nullptr)
                        for (const auto& step : steps->members)
                            if (with.find(step.first) == with.end())
                                return Report(step.second, at + "/Step/" + step.first,
                                              "the step names \"" + step.first + "\", which \"With\" does not give");
                    if (each != nullptr)
                        for (const auto& list : each->members)
                            if (list.second.kind != Node::ARRAY ||
                                list.second.items.size() != static_cast<std::size_t>(count))
                                return Report(list.second, at + "/Each/" + list.first,
                                              "\"" + list.first + "\" must be an array of \"Count\" values");
                }

                for (std::int64_t k = 0; k < count && !Failed(); ++k)
                {
                    Parameters parameters = with;
                    if (!index.empty())
                    {
                        Node value;
                        value.kind = Node::INTEGER;
                        value.integer = from + k;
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
                    Node scratch;
                    const Node* entities = template_->Member("Entities");
                    const std::string inside = path + "(" + use->text + ")/Entities";
                    if (!Substitute(*entities, inside, parameters, used, scratch))
                        return;
                    for (const auto& parameter : parameters)
                        if (used.find(parameter.first) == used.end() && parameter.first != index)
                            return Report(*use, path + "/With/" + parameter.first,
                                          "unknown parameter \"" + parameter.first + "\": the template \"" + use->text +
                                              "\" does not use it");
                    ReadEntityList(*entities, inside, parameters, depth + 1, parent);
                }
            }

            const Node* LoadTemplate(const Node& use, const std::string& path)
            {
                const std::string& name = use.text;
                if (const auto found = _templates.find(name); found != _templates.end())
                    return &found->second;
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
                const Node* entities = root.kind == Node::OBJECT ? root.Member("Entities") : nullptr;
                if (entities == nullptr || entities->kind != Node::ARRAY || root.members.size() != 1)
                {
                    Report(root, "", "a template holds one member, \"Entities\", an array");
                    return nullptr;
                }
                return &_templates.emplace(name, std::move(root)).first->second;
            }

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
                _entities.push_back(entity);
                _places.push_back(_place);
                if (tag != nullptr)
                    if (cEntityInfo* info = components.GetComponent<cEntityInfo>(entity))
                        info->entityTags.currentTag = tag->text;
                if (parent != 0)
                    _parents.emplace_back(entity, parent);

                const Node* children = nullptr;
                Signature added;
                for (const auto& member : entry.members)
                {
                    const std::string& key = member.first;
                    const std::string at = path + "/" + key;
                    if (key == "Name" || key == "Tag")
                        continue;
                    if (key == "Children")
                    {
                        children = &member.second;
                        continue;
                    }
                    if (key == "Scripts")
                    {
                        if (ReadScripts(entity, member.second, at))
                            added.set(COMPONENT_SCRIPTABLE);
                        continue;
                    }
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
                    if (ReadComponent(entity, type->second, key, member.second, at))
                        added.set(type->second);
                }
                // The systems hear of the entity once, with its members read, as after a scene load.
                WorldEntityManager& entities = _world.GetEntityManager();
                const Signature before = entities.GetSignature(entity);
                entities.SetSignature(entity, before | added);
                _world.GetSystemManager().EntitySignatureChanged(entity, before | added, before);
                if (children != nullptr && !Failed())
                    ReadEntityList(*children, path + "/Children", parameters, depth, entity);
            }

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
                auto found = _defaults.find(id);
                if (found != _defaults.end())
                    return *found->second;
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
            bool SameShape(const Node& given, const rapidjson::Value& model, const std::string& path)
            {
                const auto wrong = [&](const char* expected) {
                    Report(given, path, std::string("the value is ") + KindName(given.kind) + ", not " + expected);
                    return false;
                };
                if (model.IsBool())
                    return given.kind == Node::BOOL || wrong("a boolean");
                if (model.IsString())
                    return given.kind == Node::STRING || wrong("a string");
                if (model.IsUint64() || model.IsInt64())
                {
                    if (given.kind != Node::INTEGER)
                        return wrong("an integer");
                    if (model.IsUint64() && !model.IsInt64() && given.integer < 0)
                        return wrong("an unsigned integer");
                    if (model.IsUint() && !model.IsInt() && given.integer < 0)
                        return wrong("an unsigned integer");
                    if (model.IsUint() && (given.integer < 0 || given.integer > UINT32_MAX))
                    {
                        Report(given, path, "the value " + std::to_string(given.integer) + " is outside 0 to " +
                                                std::to_string(UINT32_MAX));
                        return false;
                    }
                    return true;
                }
                if (model.IsNumber())
                    return given.IsNumber() || wrong("a number");
                if (model.IsArray())
                {
                    if (given.kind != Node::ARRAY)
                        return wrong("an array");
                    if (model.Empty())
                        return true;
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
                return true;
            }

            bool Members(const Node& given, const rapidjson::Value& model, const std::string& path)
            {
                bool ok = true;
                for (const auto& member : given.members)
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
            bool ReadComponent(Entity entity, COMPONENTID id, const std::string& className, const Node& members,
                               const std::string& path)
            {
                if (members.kind != Node::OBJECT)
                    return Report(members, path, "\"" + className + "\" is " + KindName(members.kind) + ", not an object"),
                           false;
                ComponentStorage_Generic* storage = _world.GetComponentManager().GetStoragePointer(id);
                if (storage == nullptr)
                    return Report(members, path, "\"" + className + "\" has no storage in this world"), false;
                if (storage->HasData(entity))
                    return Report(members, path, "\"" + className + "\" appears twice"), false;
                storage->AddData(entity);
                const rapidjson::Document& defaults = Defaults(id, *storage, entity);
                if (!defaults.IsObject() || !defaults.HasMember("C") || !Members(members, defaults["C"], path))
                    return true;
                {
                    auto lock = Serializer::LockShared();
                    Serializer::ResetDocument();
                    rapidjson::Document& document = *Serializer::GetDocument();
                    document.SetObject();
                    document.AddMember("C", ToValue(members, document.GetAllocator()), document.GetAllocator());
                    storage->Deserialize(entity, "/C");
                    Serializer::ResetDocument();
                }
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
                if (sprite == nullptr || texture == nullptr || !_options.findImage)
                    return;
                int width = 0;
                int height = 0;
                if (!_options.findImage(texture->text, width, height))
                    return Report(*texture, path + "/Texture Name", "the content has no image \"" + texture->text + "\"");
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
                cTransform* t = _world.GetComponentManager().GetComponent<cTransform>(entity);
                if (t == nullptr || members.Member("Global Position") || members.Member("Global Scale") ||
                    members.Member("Global Rotate"))
                    return;
                // The setters move the globals by the change from the default.
                cTransform placed;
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
                std::ifstream in(file, std::ios::binary);
                if (!in)
                    return false;
                std::ostringstream out;
                out << in.rdbuf();
                text = out.str();
                return true;
            }

        public:
            static bool ReadFileText(const std::filesystem::path& file, std::string& text)
            {
                return ReadWholeFile(file, text);
            }

        private:
            World& _world;
            const Options& _options;
            std::vector<std::string> _problems;
            std::vector<Entity> _entities;
            std::vector<std::string> _places; // "file:line" of each entity's entry
            std::string _place;
            std::vector<std::pair<Entity, Entity>> _parents; // child, parent
            std::map<std::string, Node> _templates;
            std::map<COMPONENTID, std::unique_ptr<rapidjson::Document>> _defaults;
            std::unique_ptr<CPPScriptResourceManager> _scripts;
        };
    }

    Result ReadText(World& world, const std::string& text, const std::string& source, const Options& options)
    {
        Result result;
        const std::string oldName = world.GetName();
        Reader reader(world, options);
        Node root;
        if (reader.Parse(text, source, root))
            reader.ReadDescription(root, result);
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

    bool WriteScene(World& world, const std::filesystem::path& path)
    {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (world.SaveScene(path.string(), true))
            return true;
        Debug::Diagnostic(SOURCE, "Cannot write the scene " + path.string());
        return false;
    }
}
