#include "Architecture/ECS/SceneEntityRecords.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/World.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "Managers/GameSceneManager/GameHierachySystem.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Platform/FileSystem.h"
#include "Platform/LargeBuffer.h"
#include "Serialization/Serializer.h"
#include "Serialization/SerializerDetail.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace SceneEntityRecords
{
    namespace
    {
        const char* const SOURCE = "Scene";
        const char* const RECORD_PREFIX = "ENTITY ";
        constexpr std::size_t RECORD_PREFIX_LENGTH = 7;
        // Record numbers above this are not records: the writer numbers at most 3000 entities.
        constexpr std::size_t MAX_RECORD_DIGITS = 9;

        const char* const KEY_SIGNATURE = "Signature";
        const char* const KEY_PREFAB_REFERENCE = "Prefab Reference";
        const char* const KEY_CONTENTS = "Contents";
        const char* const KEY_ENTITY_ID = "Entity ID";
        const char* const KEY_NUMBER_OF_ENTITY = "Number of Entity";
        const char* const KEY_GAME_WORLD = "Game World";
        // The defaults of a default-constructed cEntityInfo.
        const char* const DEFAULT_ENTITY_NAME = "Default Entity";
        const char* const DEFAULT_TAG_NAME = "Untagged";
        const char* const DEFAULT_PREFAB_NAME = "None";

        std::string Quoted(const std::string& text)
        {
            return "\"" + text + "\"";
        }

        std::string RecordName(std::uint64_t number)
        {
            return RECORD_PREFIX + std::to_string(number);
        }

        // One line per problem of a file, up to MAX_REPORTED_PROBLEMS, then a count.
        class ProblemLog
        {
        public:
            explicit ProblemLog(const std::string& file) : _file(Quoted(file)) {}

            void Report(const std::string& what)
            {
                ++_count;
                if (_count <= MAX_REPORTED_PROBLEMS)
                    Debug::Diagnostic(SOURCE, _file + ": " + what);
            }

            void Finish() const
            {
                if (_count > MAX_REPORTED_PROBLEMS)
                    Debug::Diagnostic(SOURCE, _file + ": " + std::to_string(_count - MAX_REPORTED_PROBLEMS) +
                                                  " further problems not shown.");
            }

            std::size_t Count() const { return _count; }

        private:
            std::string _file;
            std::size_t _count = 0;
        };

        const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* key)
        {
            if (!object.IsObject())
                return nullptr;
            const auto found = object.FindMember(key);
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        // The first member of object named keys[i] into found[i] (null when absent), as
        // FindMember would give each, in one walk over the members instead of one per key.
        template <std::size_t COUNT>
        void FindMembers(const rapidjson::Value& object, const char* const (&keys)[COUNT],
                         const rapidjson::Value* (&found)[COUNT])
        {
            for (const rapidjson::Value*& slot : found)
                slot = nullptr;
            if (!object.IsObject())
                return;
            std::size_t lengths[COUNT];
            for (std::size_t i = 0; i < COUNT; ++i)
                lengths[i] = std::strlen(keys[i]);
            std::size_t missing = COUNT;
            for (auto member = object.MemberBegin(); member != object.MemberEnd() && missing > 0; ++member)
            {
                const char* name = member->name.GetString();
                const std::size_t length = member->name.GetStringLength();
                for (std::size_t i = 0; i < COUNT; ++i)
                    if (found[i] == nullptr && length == lengths[i] && std::memcmp(name, keys[i], length) == 0)
                    {
                        found[i] = &member->value;
                        --missing;
                        break;
                    }
            }
        }

        // k of a member named "ENTITY k" (decimal, no leading zero), else 0.
        std::uint64_t RecordNumber(const rapidjson::Value& name)
        {
            const char* text = name.GetString();
            const std::size_t length = name.GetStringLength();
            if (length <= RECORD_PREFIX_LENGTH || length > RECORD_PREFIX_LENGTH + MAX_RECORD_DIGITS ||
                std::memcmp(text, RECORD_PREFIX, RECORD_PREFIX_LENGTH) != 0 || text[RECORD_PREFIX_LENGTH] == '0')
                return 0;
            std::uint64_t number = 0;
            for (std::size_t i = RECORD_PREFIX_LENGTH; i < length; ++i)
            {
                if (text[i] < '0' || text[i] > '9')
                    return 0;
                number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
            }
            return number;
        }

        bool SignatureFromChars(const char* text, std::size_t length, Signature& signature)
        {
            for (std::size_t i = 0; i < length; ++i)
                if (text[i] != '0' && text[i] != '1')
                    return false;
            static_assert(MAX_COMPONENTS <= 64, "A signature is built in one 64-bit word.");
            const std::size_t used = std::min(length, MAX_COMPONENTS);
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < used; ++i)
                if (text[used - 1 - i] == '1')
                    bits |= std::uint64_t{1} << i;
            signature = Signature(bits);
            return true;
        }

        // A name that a JSON pointer takes literally as one token.
        bool IsPlainPointerToken(const std::string& name)
        {
            for (const char c : name)
                if (c == '/' || c == '~')
                    return false;
            return true;
        }

        struct Record
        {
            std::uint64_t number = 0;
            rapidjson::Value* value = nullptr;
            Entity entity = 0;
            bool signatureRead = false;
            Signature signature;
        };

        // Saved id -> id created by this load. Only ids written by this load translate, so ids
        // of earlier loads never leak in; 0 is never a saved id.
        class SavedIdTable
        {
        public:
            explicit SavedIdTable(WorldEntityManager& entities) : _entities(entities), _created(MAX_ENTITIES, 0) {}

            // False when the saved id already names an entity of this load.
            bool Map(Entity saved, Entity created)
            {
                if (_created[saved] != 0)
                    return false;
                _created[saved] = created;
                _entities.SetSavedIdMapping(saved, created);
                return true;
            }

            // The created id; 0 for 0, and 0 (counted as unresolved) for an id this load did not write.
            Entity Translate(Entity saved)
            {
                if (saved == 0)
                    return 0;
                if (saved < MAX_ENTITIES && _created[saved] != 0)
                    return _created[saved];
                ++_unresolved;
                return 0;
            }

            std::size_t Unresolved() const { return _unresolved; }

        private:
            WorldEntityManager& _entities;
            std::vector<Entity> _created;
            std::size_t _unresolved = 0;
        };

        // The shared document holds {"Contents": {"ENTITY k": record}} while a record's components
        // are read, so that the readers' JSON pointers (prefix "/Contents/ENTITY k/") resolve in a
        // one-member object instead of searching every record of a large file. The record value
        // is swapped in and out; its memory stays with the file's own document.
        class RecordStage
        {
        public:
            RecordStage()
            {
                Serializer::ResetDocument();
                _shared = Serializer::GetDocument();
                auto& allocator = _shared->GetAllocator();
                _shared->SetObject();
                rapidjson::Value contents(rapidjson::kObjectType);
                contents.AddMember(rapidjson::Value(rapidjson::kStringType), rapidjson::Value(), allocator);
                _shared->AddMember(rapidjson::StringRef(KEY_CONTENTS), contents, allocator);
            }

            // Puts the record in place; the prefix of its members' pointers is returned.
            const std::string& Enter(std::uint64_t number, rapidjson::Value& record)
            {
                _name.assign(RECORD_PREFIX).append(std::to_string(number));
                _prefix.assign("/").append(KEY_CONTENTS).append("/").append(_name).append("/");
                rapidjson::Value::MemberIterator slot = Slot();
                slot->name.SetString(rapidjson::StringRef(_name.data(), _name.size()));
                slot->value.Swap(record);
                _record = &record;
                return _prefix;
            }

            rapidjson::Value& Staged() { return Slot()->value; }

            // Gives the record back to the file's document.
            void Leave()
            {
                // A reader that replaced the shared document took the staged record with it;
                // the file's copy is then left null rather than swapped with foreign data.
                if (_record != nullptr && Serializer::GetDocument() == _shared)
                    Slot()->value.Swap(*_record);
                _record = nullptr;
            }

            bool Intact() const { return Serializer::GetDocument() == _shared; }

        private:
            rapidjson::Value::MemberIterator Slot()
            {
                return (*_shared)[KEY_CONTENTS].MemberBegin();
            }

            rapidjson::Document* _shared = nullptr;
            rapidjson::Value* _record = nullptr;
            std::string _name;
            std::string _prefix;
        };

        // Prefab instances are made through the Core, in its current (or routed) world.
        bool PrefabLandsIn(World& world)
        {
            Core& core = Core::Get();
            return core.GetWorld(core.GetCurrentWorldIndex()) == &world;
        }

        bool PrefabIsKnown(const std::string& name)
        {
            const PrefabResourceManager* store = PrefabResourceManager::Get();
            PrefabRecord record;
            return store != nullptr && store->FindRecord(PrefabResourceManager::NormalizePrefabName(name), record);
        }

        Entity InstantiatePrefab(const std::string& name)
        {
            PrefabResourceManager* store = PrefabResourceManager::Get();
            return store != nullptr ? store->Instantiate(name) : 0;
        }

        void SetHierarchySceneLoading(World& world, bool loading)
        {
            if (std::shared_ptr<GameHierachySystem> hierarchy = world.GetSystemManager().GetSystem<GameHierachySystem>())
                hierarchy->sceneLoading = loading;
        }

        // Signature of the components the entity actually holds, among the candidates (the ones
        // it had before the record was read and the ones the record named).
        Signature PresentComponents(World& world, Entity entity, Signature candidates)
        {
            Signature present;
            ComponentManager& components = world.GetComponentManager();
            for (std::size_t id = 0; id < MAX_COMPONENTS; ++id)
            {
                if (!candidates.test(id))
                    continue;
                ComponentStorage_Generic* storage = components.GetStoragePointer(static_cast<COMPONENTID>(id));
                if (storage && storage->HasData(entity))
                    present.set(id);
            }
            return present;
        }

        // The members of a record's "class cEntityInfo" object by the rules of
        // cEntityInfo::DeserializeFromDocument (a member absent or of another type leaves its
        // output), found in the small object itself rather than by six pointer walks from the
        // root. The "Entity ID" member (null when absent) is returned.
        const rapidjson::Value* ReadInfoMembers(const rapidjson::Value& info, std::string& name, std::string& tagName,
                                                bool& isPrefab, bool& usingPrefab, std::string& prefabName)
        {
            static const char* const KEYS[] = {"Entity Name", "Entity Tags", "isPrefab", "usingPrefab", "Prefab Name",
                                               KEY_ENTITY_ID};
            const rapidjson::Value* found[6];
            FindMembers(info, KEYS, found);
            auto readString = [](const rapidjson::Value* v, std::string& out) {
                if (v && v->IsString())
                    out.assign(v->GetString(), v->GetStringLength());
            };
            auto readBool = [](const rapidjson::Value* v, bool& out) {
                if (v && v->IsBool())
                    out = v->GetBool();
            };
            readString(found[0], name);
            readString(found[1], tagName);
            readBool(found[2], isPrefab);
            readBool(found[3], usingPrefab);
            readString(found[4], prefabName);
            return found[5];
        }

        bool WorldHasRoom(World& world)
        {
            return world.GetEntityCount() + 1 < MAX_ENTITIES;
        }

        // Reads the header, then the records, into world. The file's document stays valid
        // throughout; it becomes the shared document at the end.
        void ReadRecords(World& world, rapidjson::Document& file, bool rename, ProblemLog& log, LoadReport& report)
        {
            // Header.
            std::string worldName;
            std::size_t count = 0;
            const rapidjson::Value* number = FindMember(file, KEY_NUMBER_OF_ENTITY);
            if (!file.IsObject())
                log.Report("the text is not a JSON object; no entity was loaded.");
            if (number != nullptr && number->IsInt() && number->GetInt() < 0)
            {
                log.Report("\"Number of Entity\" is negative (" + std::to_string(number->GetInt()) +
                           "); no entity was loaded.");
                if (const rapidjson::Value* name = FindMember(file, KEY_GAME_WORLD); name && name->IsString())
                    worldName.assign(name->GetString(), name->GetStringLength());
            }
            else
            {
                if (number != nullptr && !number->IsInt())
                    log.Report("\"Number of Entity\" is not an integer; no entity was loaded.");
                Serializer::ReadWorldHeader(file, worldName, count);
            }

            if (rename)
            {
                if (worldName.size() >= ECS_NAMELENGTH)
                {
                    log.Report("the world name " + Quoted(worldName) + " is longer than " +
                               std::to_string(ECS_NAMELENGTH - 1) + " characters; it was cut.");
                    worldName.resize(Utf8PrefixLength(worldName, ECS_NAMELENGTH - 1));
                }
                world.SetName(worldName.c_str(), WORLD_NAME_NO_NUMBER);
            }

            // Records present, by number; the first of two equal names counts, as a JSON pointer finds it.
            std::vector<Record> records;
            rapidjson::Value* contents = nullptr;
            if (file.IsObject())
                if (auto found = file.FindMember(KEY_CONTENTS); found != file.MemberEnd())
                    contents = &found->value;
            if (count > 0 && (contents == nullptr || !contents->IsObject()))
                log.Report("\"Contents\" is missing or not an object; no entity was loaded.");
            if (count > 0 && contents != nullptr && contents->IsObject())
            {
                for (auto member = contents->MemberBegin(); member != contents->MemberEnd(); ++member)
                    if (const std::uint64_t k = RecordNumber(member->name); k != 0)
                    {
                        Record record;
                        record.number = k;
                        record.value = &member->value;
                        records.push_back(record);
                    }
                std::stable_sort(records.begin(), records.end(),
                                 [](const Record& a, const Record& b) { return a.number < b.number; });
                const auto duplicates = std::unique(records.begin(), records.end(), [](const Record& a, const Record& b) {
                    return a.number == b.number;
                });
                if (duplicates != records.end())
                {
                    log.Report("record " + Quoted(RecordName(duplicates->number)) +
                               " appears more than once; the first one is read.");
                    records.erase(duplicates, records.end());
                }
            }

            WorldEntityManager& entities = world.GetEntityManager();
            SavedIdTable savedIds(entities);
            std::vector<Record*> loaded;
            std::size_t found = 0;
            bool full = false;

            const std::string& infoKey = GetComponentTypeName<cEntityInfo>();

            // First pass: every record's entity is made and its saved id mapped, so that the
            // second pass can translate ids that point forward as well as back.
            std::size_t next = 0;
            for (; next < records.size() && found < count && !full; ++next)
            {
                Record& record = records[next];
                // Built only for a report: most records give none.
                const auto recordName = [&record] { return Quoted(RecordName(record.number)); };
                const rapidjson::Value& value = *record.value;
                if (!value.IsObject())
                {
                    log.Report("record " + recordName() + " is not an object; it was skipped.");
                    continue;
                }
                const char* const recordKeys[] = {KEY_SIGNATURE, KEY_PREFAB_REFERENCE, infoKey.c_str()};
                const rapidjson::Value* recordMembers[3];
                FindMembers(value, recordKeys, recordMembers);
                const rapidjson::Value* signature = recordMembers[0];
                if (signature == nullptr)
                    continue; // not a record: the number does not count
                if (!signature->IsString())
                {
                    log.Report("record " + recordName() + " has a \"Signature\" that is not a string; it was skipped.");
                    continue;
                }
                record.signatureRead =
                    SignatureFromChars(signature->GetString(), signature->GetStringLength(), record.signature);
                if (!record.signatureRead)
                {
                    log.Report("record " + recordName() +
                               " has a \"Signature\" with characters other than '0' and '1'; it was skipped.");
                    continue;
                }
                ++found;

                if (!WorldHasRoom(world))
                {
                    full = true;
                    break;
                }

                Entity instance = 0;
                if (const rapidjson::Value* reference = recordMembers[1])
                {
                    if (!reference->IsString())
                        log.Report("record " + recordName() + " has a \"Prefab Reference\" that is not a string; "
                                   "it was read as a plain record.");
                    else
                    {
                        const std::string prefab(reference->GetString(), reference->GetStringLength());
                        if (!PrefabIsKnown(prefab))
                            log.Report("record " + recordName() + " refers to the unknown prefab " + Quoted(prefab) +
                                       "; it was read as a plain record.");
                        else if (!PrefabLandsIn(world))
                            log.Report("record " + recordName() + " refers to the prefab " + Quoted(prefab) +
                                       ", but the world being loaded is not the current one; it was read as a "
                                       "plain record.");
                        else
                            instance = InstantiatePrefab(prefab);
                        if (instance != 0)
                            if (cEntityInfo* info = world.GetComponentManager().GetComponent<cEntityInfo>(instance))
                                info->entityID = static_cast<std::int32_t>(instance);
                    }
                }

                const rapidjson::Value* infoValue = recordMembers[2];
                if (infoValue == nullptr || !infoValue->IsObject())
                {
                    log.Report("record " + recordName() + " has no \"" + GetComponentTypeName<cEntityInfo>() +
                               "\" object; it made no entity.");
                    continue;
                }

                // Members missing from the record keep cEntityInfo's defaults.
                std::string entityName = DEFAULT_ENTITY_NAME;
                std::string tagName = DEFAULT_TAG_NAME;
                bool isPrefab = false;
                bool usingPrefab = true;
                std::string prefabName = DEFAULT_PREFAB_NAME;
                const rapidjson::Value* id =
                    ReadInfoMembers(*infoValue, entityName, tagName, isPrefab, usingPrefab, prefabName);

                // The saved id: only an unsigned id of a world entity can be translated.
                Entity saved = 0;
                if (id == nullptr)
                    log.Report("record " + recordName() + " has no \"Entity ID\"; links to it cannot be restored.");
                else if (!id->IsUint() || id->GetUint() == 0 || id->GetUint() >= MAX_ENTITIES)
                    log.Report("record " + recordName() + " has the \"Entity ID\" " + Serializer::ToText(*id, false) +
                               ", which is no id from 1 to " + std::to_string(MAX_ENTITIES - 1) +
                               "; links to it cannot be restored.");
                else
                    saved = id->GetUint();

                Entity entity = 0;
                if (isPrefab && usingPrefab && instance != 0)
                {
                    entity = instance;
                    if (cEntityInfo* info = world.GetComponentManager().GetComponent<cEntityInfo>(entity))
                        info->entityName = entityName;
                }
                else
                {
                    if (instance != 0 && !WorldHasRoom(world))
                    {
                        full = true;
                        break;
                    }
                    entity = world.CreateEntity(entityName, true);
                    if (entity == 0)
                    {
                        full = true;
                        break;
                    }
                    if (cEntityInfo* info = world.GetComponentManager().GetComponent<cEntityInfo>(entity))
                    {
                        info->entityTags.currentTag = tagName;
                        info->usingPrefab = usingPrefab;
                        info->isPrefab = isPrefab;
                        info->prefabName = prefabName;
                    }
                }

                if (saved != 0 && !savedIds.Map(saved, entity))
                    log.Report("record " + recordName() + " repeats the \"Entity ID\" " + std::to_string(saved) +
                               "; links to that id go to the first record that has it.");
                record.entity = entity;
                loaded.push_back(&record);
            }
            if (full)
                log.Report("the world is full (" + std::to_string(MAX_ENTITIES - 1) +
                           " entities); the remaining records were not loaded.");
            else if (found < count)
                log.Report("\"Number of Entity\" is " + std::to_string(count) + ", but the file holds " +
                           std::to_string(found) + (found == 1 ? " record" : " records") + "; those were loaded.");
            else if (count > 0)
            {
                for (; next < records.size(); ++next)
                    if (FindMember(*records[next].value, KEY_SIGNATURE) != nullptr)
                    {
                        log.Report("the file holds more records than \"Number of Entity\" (" + std::to_string(count) +
                                   "); the ones after " + Quoted(RecordName(records[next - 1].number)) +
                                   " were not read.");
                        break;
                    }
            }

            // Second pass: components, with every saved id translated as soon as it is read, so no
            // component sees an untranslated id and no fix-up address outlives its record.
            std::vector<Entity*> fixups;
            std::vector<Entity*>* const previousFixups = _currentHandleFixups;
            ComponentManager& components = world.GetComponentManager();
            std::size_t unknownMembers = 0;
            std::string firstUnknown;
            RecordStage stage;
            std::string key;  // reused: most type names are too long for a string's own buffer
            std::string path;
            for (Record* record : loaded)
            {
                const Entity entity = record->entity;
                const std::string& prefix = stage.Enter(record->number, *record->value);
                fixups.clear();
                _currentHandleFixups = &fixups;
                Signature read;
                rapidjson::Value& staged = stage.Staged();
                for (auto member = staged.MemberBegin(); member != staged.MemberEnd(); ++member)
                {
                    key.assign(member->name.GetString(), member->name.GetStringLength());
                    if (key == KEY_SIGNATURE || key == KEY_PREFAB_REFERENCE || key == infoKey)
                        continue;
                    const auto type = components._componentTypeIds.find(key);
                    if (type == components._componentTypeIds.end())
                    {
                        if (unknownMembers++ == 0)
                            firstUnknown = Quoted(key) + " in " + Quoted(RecordName(record->number));
                        continue;
                    }
                    if (read.test(type->second))
                        continue; // a second member of one type: the first one counts
                    read.set(type->second);
                    if (!member->value.IsObject())
                    {
                        log.Report("record " + Quoted(RecordName(record->number)) + " has " + Quoted(key) +
                                   " that is not an object; that component was not read.");
                        continue;
                    }
                    if (ComponentStorage_Generic* storage = components.GetStoragePointer(type->second))
                    {
                        path.assign(prefix).append(key);
                        // The reader's keys are members of this very object (a type name that
                        // a pointer would split or unescape is left to the pointer).
                        if (IsPlainPointerToken(key))
                        {
                            const ComponentJson::ResolvedObject resolved(path, member->value);
                            storage->Deserialize(entity, path);
                        }
                        else
                        {
                            storage->Deserialize(entity, path);
                        }
                    }
                    if (!stage.Intact())
                        break;
                }
                _currentHandleFixups = &fixups;
                stage.Leave();

                for (Entity* handle : fixups)
                    *handle = savedIds.Translate(*handle);
                if (cHeirachy* hierarchy = components.GetComponent<cHeirachy>(entity))
                {
                    hierarchy->leftChild = savedIds.Translate(hierarchy->leftChild);
                    hierarchy->rightSibling = savedIds.Translate(hierarchy->rightSibling);
                    hierarchy->parent = savedIds.Translate(hierarchy->parent);
                    hierarchy->suppressRebuild = true;
                }

                // The components present decide the signature; a text naming others is reported.
                const Signature before = entities.GetSignature(entity);
                const Signature present = PresentComponents(world, entity, before | read);
                if (record->signatureRead && record->signature != present)
                    log.Report("record " + Quoted(RecordName(record->number)) +
                               " has a \"Signature\" that does not match its components; the components present "
                               "were used.");
                entities.SetSignature(entity, present);
                world.GetSystemManager().EntitySignatureChanged(entity, present, before);
                report.entities.push_back(entity);
            }
            _currentHandleFixups = previousFixups;

            if (unknownMembers > 0)
                log.Report(std::to_string(unknownMembers) + " record members name no component type and were ignored "
                           "(the first: " + firstUnknown + ").");
            if (savedIds.Unresolved() > 0)
                log.Report(std::to_string(savedIds.Unresolved()) +
                           " saved entity ids name no record of this file; they were set to 0.");
        }

        // The memory of the scene documents: one buffer kept from load to load, so that a load
        // neither frees the previous file's many pool chunks (the heap then consolidates) nor asks
        // the heap for new ones; in huge pages, as the readers walk the whole document twice.
        // Used under the serializer lock.
        class SceneDocumentPool
        {
        public:
            // A fresh allocator over the buffer, grown to what the previous load used. The
            // shared document, which may still use the previous allocator, must be reset first.
            rapidjson::MemoryPoolAllocator<>& Fresh()
            {
                const std::size_t used = _allocator ? _allocator->Size() : 0;
                _allocator.reset();
                if (_buffer == nullptr || used > _size)
                {
                    Platform::FreeLargeBuffer(_buffer);
                    _size = std::max(INITIAL_SIZE, used + used / 8);
                    _buffer = Platform::AllocateLargeBuffer(_size);
                    if (_buffer == nullptr)
                        _size = 0;
                }
                // Without a buffer the allocator takes its chunks from the heap, as any document does.
                _allocator = _buffer != nullptr ? std::make_unique<rapidjson::MemoryPoolAllocator<>>(_buffer, _size)
                                                : std::make_unique<rapidjson::MemoryPoolAllocator<>>();
                return *_allocator;
            }

        private:
            static constexpr std::size_t INITIAL_SIZE = std::size_t{2} << 20;
            void* _buffer = nullptr;
            std::size_t _size = 0;
            std::unique_ptr<rapidjson::MemoryPoolAllocator<>> _allocator;
        };

        SceneDocumentPool& ScenePool()
        {
            // Never destroyed: the shared document may point at its allocator until the end.
            static SceneDocumentPool* pool = new SceneDocumentPool;
            return *pool;
        }

        // Parses text into file over the scene pool; the shared document is reset first.
        bool ParsePooled(rapidjson::Document& file, const std::string& text, const std::string& source)
        {
            std::string error;
            if (Serializer::Detail::ParseStrictInPlace(file, text.data(), text.size(), error))
                return true;
            Debug::Diagnostic("Serializer", "json parse error in " + source + ": " + error);
            return false;
        }

        LoadReport Load(World& world, rapidjson::Document& file, bool parsed, const std::string& source, bool rename)
        {
            LoadReport report;
            ProblemLog log(source);
            report.read = parsed;
            SetHierarchySceneLoading(world, true);
            if (parsed)
                ReadRecords(world, file, rename, log, report);
            SetHierarchySceneLoading(world, false);
            world.SetLoading(false);

            // The shared document keeps the whole file, as after any scene load.
            Serializer::ResetDocument();
            Serializer::GetDocument()->Swap(file);
            log.Finish();
            report.problems = log.Count();
            return report;
        }
    }

    std::string SignatureToText(const Signature& signature)
    {
        return signature.to_string();
    }

    bool SignatureFromText(const std::string& text, Signature& signature)
    {
        return SignatureFromChars(text.data(), text.size(), signature);
    }

    bool SaveScene(World& world, const std::string& path, bool writeFile)
    {
        auto lock = Serializer::LockShared();
        Serializer::ResetWriter();
        Serializer::ResetDocument();
        JsonWriter& writer = *Serializer::GetWriter();
        ComponentManager& components = world.GetComponentManager();
        const std::set<Entity> living = world.GetLivingEntities();

        writer.WriteWorldHeader(world.GetName(), static_cast<std::uint32_t>(living.size()));
        std::uint64_t number = 1;
        for (const Entity entity : living)
        {
            writer.Key(RecordName(number++), true);
            writer.StartObject(true);
            writer.Key(KEY_SIGNATURE, true).String(SignatureToText(world.GetSignature(entity)));
            // Saved as the id the entity has now, whatever its info says, so links resolve on load.
            cEntityInfo info;
            if (const cEntityInfo* stored = components.GetComponent<cEntityInfo>(entity))
                info = *stored;
            info.entityID = static_cast<std::int32_t>(entity);
            if (info.isPrefab && info.usingPrefab)
                writer.Key(KEY_PREFAB_REFERENCE, true).String(info.prefabName);
            writer.Key(GetComponentTypeName<cEntityInfo>(), true);
            Serialize<cEntityInfo>(writer, info);
            components.SerializeEntity(entity, Signature{});
            writer.EndObject(true);
        }
        writer.EndObject(true); // "Contents"
        const char* text = writer.GetString();
        if (!writeFile)
            return true;
        return Serializer::WriteTextFile(text, path);
    }

    LoadReport LoadScene(World& world, const std::string& path)
    {
        auto lock = Serializer::LockShared();
        rapidjson::Document file;
        if (!Platform::FileExists(path))
        {
            Debug::Diagnostic(SOURCE, Quoted(path) + ": the scene file cannot be opened; no entity was loaded.");
            world.SetName("", WORLD_NAME_NO_NUMBER);
            LoadReport report = Load(world, file, false, path, false);
            report.problems = 1;
            return report;
        }
        // The shared document is replaced by the file at the end of any load; it goes first, as it
        // may use the pool the parse reuses.
        Serializer::ResetDocument();
        std::string text;
        bool parsed = false;
        try
        {
            // A file that cannot be read is reported by the JSON layer, naming it.
            if (Serializer::ReadJsonFileText(path, text))
            {
                rapidjson::Document pooled(&ScenePool().Fresh());
                parsed = ParsePooled(pooled, text, Quoted(path));
                file.Swap(pooled);
            }
        }
        catch (const std::exception& exception)
        {
            Debug::Diagnostic("Serializer", "Cannot load " + Quoted(path) + ": " + exception.what());
            parsed = false;
        }
        return Load(world, file, parsed, path, true);
    }

    LoadReport LoadSceneFromString(World& world, const std::string& text, const std::string& source)
    {
        auto lock = Serializer::LockShared();
        // As for a file: the old shared document goes before the parse.
        Serializer::ResetDocument();
        rapidjson::Document file(&ScenePool().Fresh());
        const bool parsed = ParsePooled(file, text, source);
        return Load(world, file, parsed, source, false);
    }
}
