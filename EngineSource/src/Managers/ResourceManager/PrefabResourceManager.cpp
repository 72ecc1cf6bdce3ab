/*
 * Holds prefabs as entities in an entity and component store of their own, apart from the worlds,
 * with a table from prefab file name to store entity and path. Load fills the store from JSON and
 * SavePrefab writes it back; Instantiate and ApplyPrefabToEntity copy components out to world
 * entities, and CreatePrefabFromEntity copies them in. An entity's signature has one bit per
 * component type and steers these copies. _tableMutex guards the table alone, while the
 * serializer's shared lock covers its document and writer, which Load and the saving methods use
 * in common.
 */
#include "Managers/ResourceManager/PrefabResourceManager.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Graphics/cLabel.h"
#include "Platform/FileSystem.h"
#include "Serialization/Serializer.h"

#include <rapidjson/pointer.h>

#include <optional>

PrefabResourceManager* PrefabResourceManager::_instance = nullptr;

namespace
{
    constexpr const char* SOURCE = "PrefabResourceManager";
    constexpr const char* PREFAB_EXTENSION = ".prefab";
    constexpr const char* PREFAB_PREFIX = "Prefab_";
    constexpr const char* PREFAB_FOLDER = "Prefabs\\";
    constexpr const char* COULD_NOT_FIND = "Could not find";
    constexpr std::size_t SIGNATURE_LENGTH = MAX_COMPONENTS;

    // The textual form of a signature: the last character is bit 0. A longer text counts by
    // its first 64 characters, a shorter one gives the low bits; any character but "0" and "1"
    // makes the text invalid.
    bool ParseSignatureText(const std::string& text, Signature& out)
    {
        // The whole text is checked, including characters past the part that is used. "0101" sets
        // bits 0 and 2, and an empty text is valid and gives a signature with no bits.
        for (char c : text)
            if (c != '0' && c != '1')
                return false;
        const std::string used = text.substr(0, SIGNATURE_LENGTH);
        Signature signature;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (used[used.size() - 1 - i] == '1')
                signature.set(i);
        out = signature;
        return true;
    }

    // Points the entity-handle collector at a list for the guard's life.
    class HandleCollectorScope
    {
    public:
        // The earlier target is remembered and put back by the destructor, so every return path of
        // the user restores it. Clearing the list drops the handles of the load before.
        explicit HandleCollectorScope(std::vector<Entity*>& list) : _previous(_currentHandleFixups)
        {
            list.clear();
            _currentHandleFixups = &list;
        }
        ~HandleCollectorScope() { _currentHandleFixups = _previous; }
        HandleCollectorScope(const HandleCollectorScope&) = delete;
        HandleCollectorScope& operator=(const HandleCollectorScope&) = delete;

    private:
        std::vector<Entity*>* _previous;
    };
}

PrefabResourceManager::PrefabResourceManager()
    : _prefabEntities(std::make_unique<PrefabEntityManager>()), _prefabComponents(std::make_unique<ComponentManager>())
{
    _prefabComponents->RegisterAllComponents(COMPONENT_MODE_PREFAB);
}

PrefabResourceManager::~PrefabResourceManager()
{
    // The collector pointer is shared state outside this object; left pointing at the member list,
    // it would dangle once the manager is gone.
    if (_currentHandleFixups == &_handleList)
        _currentHandleFixups = nullptr;
    _prefabComponents.reset();
    _prefabEntities.reset();
}

void PrefabResourceManager::SetInstance(PrefabResourceManager* instance)
{
    _instance = instance;
}

PrefabResourceManager* PrefabResourceManager::Get()
{
    return _instance;
}

// "Tree" becomes "Prefab_Tree.prefab". A name that contains the extension is taken as a complete
// table key, so "Tree.prefab" gets no prefix. Load, Unload, SavePrefab and ApplyPrefabToEntity do
// not call this and need the full key.
std::string PrefabResourceManager::NormalizePrefabName(const std::string& name)
{
    if (name.find(PREFAB_EXTENSION) != std::string::npos)
        return name;
    return PREFAB_PREFIX + name + PREFAB_EXTENSION;
}

bool PrefabResourceManager::IsSafePrefabName(const std::string& name)
{
    return Platform::IsPlainFileName(name);
}

namespace
{
    // Names reach file paths: one that could leave the prefab folder is refused with one line.
    bool CheckPrefabName(const std::string& name, const char* action)
    {
        std::string why;
        if (Platform::IsPlainFileName(name, why))
            return true;
        Debug::Diagnostic(SOURCE, "the prefab name \"" + name + "\" is not a plain file name (" + why + "); " + action);
        return false;
    }
}

void PrefabResourceManager::SetPathResolver(PathResolver resolver)
{
    _pathResolver = std::move(resolver);
}

std::string PrefabResourceManager::GetResourcePath(const std::string& fileName) const
{
    // Only a plain file name stays inside the prefab folder; nothing opens or writes the empty path.
    if (!IsSafePrefabName(fileName))
        return std::string();
    // Without a resolver, "Tree.prefab" gives the relative path "Prefabs\Tree.prefab".
    return _pathResolver ? _pathResolver(fileName) : PREFAB_FOLDER + fileName;
}

// Copies the record out, so that callers can go on to the store or the serializer without holding
// the table's lock.
bool PrefabResourceManager::FindRecord(const std::string& name, PrefabRecord& out) const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    const auto found = _prefabTable.find(name);
    if (found == _prefabTable.end())
        return false;
    out = found->second;
    return true;
}

std::size_t PrefabResourceManager::GetPrefabCount() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _prefabTable.size();
}

bool PrefabResourceManager::IsPrefabEntity(Entity entity) const
{
    // The range test comes first, so an id at or above PREFAB_ENTITYCOUNT does not reach the
    // entity manager.
    return entity < PREFAB_ENTITYCOUNT && _prefabEntities->IsLiving(entity);
}

void PrefabResourceManager::DestroyPrefabEntity(Entity entity)
{
    // The entity manager decides whether there is anything to destroy; when it refuses the id, the
    // component storages are left alone.
    if (!_prefabEntities->DestroyEntity(entity))
        return;
    _prefabComponents->EntityDestroyed(entity);
}

// Entity 0 stands for no prefab, as it does for a failed CreateEntity, and passes on an empty
// signature. For other entities the hierarchy bit is cleared, so that component is not asked for.
void PrefabResourceManager::FillEditorComponentList(Entity entity)
{
    Signature signature;
    if (entity != 0)
    {
        signature = _prefabEntities->GetSignature(entity);
        signature.reset(COMPONENT_HEIRACHY);
    }
    _prefabComponents->CollectEntityComponents(entity, signature);
}

// ---------------------------------------------------------------------------------------------
// Files

void PrefabResourceManager::Load(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return;
    if (!CheckPrefabName(name, "nothing was read") || !CheckPrefabName(path, "nothing was read"))
        return;
    const std::string key = name;
    PrefabRecord existing;
    const bool known = FindRecord(key, existing);
    // A first load needs a name that is not in the table, a reload one that is. The record copied
    // into existing supplies the entity that a reload writes to.
    if (_reloading ? !known : known)
    {
        // A second prefab of the same name would be an entity that no name reaches.
        if (known)
            Debug::Diagnostic(SOURCE, "\"" + key + "\" is already loaded; \"" + std::string(path) + "\" was not read");
        return;
    }

    // Held to the end of the method, because the document filled below is shared with other users
    // of the serializer. The table's lock is taken inside it further down, so code that holds
    // _tableMutex must not wait for the serializer lock.
    auto sharedLock = Serializer::LockShared();
    // Handles inside a prefab keep the ids written in its file: they are collected, never remapped.
    HandleCollectorScope collector(_handleList);
    Serializer::ResetWriter();
    Serializer::ResetDocument();
    rapidjson::Document& document = *Serializer::GetDocument();
    Serializer::LoadJsonFile(document, GetResourcePath(path));
    // This and the signature check return before the store is changed: a file without content or
    // without a valid signature creates no entity, and on a reload it leaves the loaded prefab as
    // it was.
    if (document.IsNull() || (document.IsObject() && document.MemberCount() == 0))
        return;

    Signature signature;
    const rapidjson::Value* signatureText = rapidjson::Pointer("/Prefab/Signature").Get(document);
    if (signatureText == nullptr || !signatureText->IsString()
        || !ParseSignatureText(std::string(signatureText->GetString(), signatureText->GetStringLength()), signature))
    {
        Debug::WriteLine("File Deserialization error...cant find pointer");
        return;
    }

    std::string entityName, tagName, prefabName;
    bool isPrefab = false;
    bool usingPrefab = true;
    cEntityInfo::DeserializeFromDocument(document, "/Prefab/class cEntityInfo", entityName, tagName, isPrefab,
                                         usingPrefab, prefabName);
    // One filler serves both a new info component and one that is being reloaded. entityID is set
    // from the store's id, not from the file.
    auto fillInfo = [&](cEntityInfo& info, Entity id) {
        info.entityID = static_cast<std::int32_t>(id);
        info.entityName = entityName;
        info.entityTags.currentTag = tagName;
        info.isPrefab = isPrefab;
        info.usingPrefab = usingPrefab;
        info.prefabName = prefabName;
    };

    // A reload keeps the entity id and overwrites its info, signature and components, so the table
    // record and ids handed out by GetPrefabEntity still lead to this prefab.
    Entity id = existing.entity;
    if (!_reloading)
    {
        id = _prefabEntities->CreateEntity();
        if (id == 0)
            return;
        auto info = std::make_unique<cEntityInfo>();
        fillInfo(*info, id);
        _prefabComponents->InsertComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(id, std::move(info));
    }
    else
    {
        cEntityInfo* info = _prefabComponents->GetComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(id);
        if (info == nullptr)
        {
            _prefabComponents->InsertComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(id, std::make_unique<cEntityInfo>());
            info = _prefabComponents->GetComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(id);
        }
        if (info != nullptr)
            fillInfo(*info, id);
    }
    _prefabEntities->SetSignature(id, signature);
    _prefabComponents->DeserializeEntity(id, "/Prefab/", Signature{});

    // The table was unlocked while the file was read, so the result of emplace, not the check at
    // the top, decides who owns the name. A reload skips this, its record being there already.
    if (!_reloading)
    {
        bool inserted = false;
        {
            std::lock_guard<std::mutex> lock(_tableMutex);
            inserted = _prefabTable.emplace(key, PrefabRecord{id, path}).second;
        }
        // Another load of the same name got in first: this entity would be unreachable.
        if (!inserted)
            DestroyPrefabEntity(id);
    }
}

// The name leaves the table under the lock before the entity is destroyed, so a lookup made in
// between finds nothing instead of an entity about to go.
void PrefabResourceManager::Unload(const char* name)
{
    if (name == nullptr)
        return;
    Entity entity = 0;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        const auto found = _prefabTable.find(name);
        if (found == _prefabTable.end())
            return;
        entity = found->second.entity;
        _prefabTable.erase(found);
    }
    DestroyPrefabEntity(entity);
}

// Runs Load with _reloading set, which reverses its name check, reuses the entity and skips the
// table insert. The name serves as key and as file name alike. Passing 0 at the end resets the
// editor's component list, so a caller that wants it filled asks GetPrefabEntity again.
void PrefabResourceManager::Reload(const std::string& name)
{
    if (!CheckPrefabName(name, "nothing was read"))
        return;
    _reloading = true;
    Load(name.c_str(), name.c_str());
    _reloading = false;
    FillEditorComponentList(0);
}

// The caller must hold the serializer's shared lock, since the text is built in the shared writer,
// and must copy the returned characters before letting go of it; both callers put them into a
// std::string at once. The signature is written with bit 0 as the last character, the order
// ParseSignatureText reads, and under the "/Prefab/Signature" path that Load looks up.
const char* PrefabResourceManager::WritePrefabText(Entity entity, const cEntityInfo& info)
{
    Serializer::ResetWriter();
    JsonWriter& writer = *Serializer::GetWriter();
    writer.StartObject(true);
    writer.Key("Prefab", true).StartObject(true);
    writer.Key("Signature", true).String(_prefabEntities->GetSignature(entity).to_string());
    writer.Key(GetComponentTypeName<cEntityInfo>(), true);
    Serialize<cEntityInfo>(writer, info);
    _prefabComponents->SerializeEntity(entity, Signature{});
    writer.EndObject(true);
    writer.EndObject(true);
    return writer.GetString();
}

// Returns the prefab name held in the entity info, not the key passed in. "Could not find" is the
// answer both for an unknown key and for a name that is not a plain file name. If the entity has
// no info component, a default one is written in its place.
std::string PrefabResourceManager::SavePrefab(const std::string& name)
{
    PrefabRecord record;
    if (!CheckPrefabName(name, "nothing was written") || !FindRecord(name, record))
        return COULD_NOT_FIND;
    const cEntityInfo* stored = _prefabComponents->GetComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(record.entity);
    const cEntityInfo info = stored != nullptr ? *stored : cEntityInfo();
    auto sharedLock = Serializer::LockShared();
    const std::string text = WritePrefabText(record.entity, info);
    Serializer::WriteTextFile(text, GetResourcePath(record.path));
    return info.prefabName;
}

// ---------------------------------------------------------------------------------------------
// Prefabs and world entities

Entity PrefabResourceManager::GetPrefabEntity(const std::string& name)
{
    PrefabRecord record;
    if (!FindRecord(NormalizePrefabName(name), record))
        return 0;
    // A successful lookup also refills the editor's component list; an unknown name returns 0 and
    // leaves the list alone.
    FillEditorComponentList(record.entity);
    return record.entity;
}

// The world entity is created under the name as given, while the prefab is looked up by the
// normalized key: "Tree" finds "Prefab_Tree.prefab" and creates an entity called "Tree". An
// unknown prefab returns before anything is created.
Entity PrefabResourceManager::Instantiate(const std::string& name)
{
    const std::string key = NormalizePrefabName(name);
    PrefabRecord record;
    if (!FindRecord(key, record))
    {
        Debug::WriteLine("Missing Prefab: " + key);
        return 0;
    }
    Core& core = Core::Get();
    const Entity entity = core.CreateEntity(name, false);
    if (entity == 0)
        return 0;
    const Signature signature = _prefabEntities->GetSignature(record.entity);
    for (std::size_t bit = 0; bit < MAX_COMPONENTS; ++bit)
    {
        // The instance keeps the fresh hierarchy links its creation gave it.
        if (!signature.test(bit) || bit == COMPONENT_HEIRACHY)
            continue;
        const COMPONENTID id = static_cast<COMPONENTID>(bit);
        const std::shared_ptr<ComponentStorage_Generic> storage = _prefabComponents->GetStorage(id);
        // A signature bit can be set without stored data behind it; such a component is left out
        // of the instance.
        const Component* component = storage ? storage->GetData(record.entity) : nullptr;
        if (component != nullptr)
            core.InsertComponent(entity, *component, id);
    }
    // The copied info names the store's entity; the instance is an entity of its own.
    if (cEntityInfo* info = core.GetComponent<cEntityInfo>(entity))
        info->entityID = static_cast<std::int32_t>(entity);
    return entity;
}

// Works in the order build, write, swap, destroy, so a failure at any step before the swap leaves
// an earlier prefab of the same name in use. The name is passed without prefix or extension:
// "Tree" gives the file "Prefab_Tree.prefab" and the prefabName "Tree".
bool PrefabResourceManager::CreatePrefabFromEntity(Entity entity, const std::string& name)
{
    if (!CheckPrefabName(name, "no prefab was made"))
        return false;
    FillEditorComponentList(0);
    Core& core = Core::Get();
    const cEntityInfo* source = dynamic_cast<const cEntityInfo*>(core.GetComponentById(entity, COMPONENT_ENTITYINFO));
    if (source == nullptr)
    {
        Debug::Diagnostic(SOURCE, "entity " + std::to_string(entity) + " has no entity info; no prefab was made");
        return false;
    }
    const Signature signature = core.GetSignature(entity);
    const std::string fileName = PREFAB_PREFIX + name + PREFAB_EXTENSION;

    // The new prefab is built beside the one it replaces, which stays in the store and on disk
    // until the new file is written.
    const Entity id = _prefabEntities->CreateEntity();
    if (id == 0)
        return false;
    _prefabEntities->SetSignature(id, signature);

    auto info = std::make_unique<cEntityInfo>(static_cast<std::int32_t>(id), source->entityName + "_Prefab");
    info->entityTags = source->entityTags;
    info->isPrefab = true;
    info->usingPrefab = true;
    info->prefabName = name;
    // Taken before the move, which leaves info null. The store owns the component from then on,
    // and this pointer is used again when the text is written.
    const cEntityInfo* stored = info.get();
    _prefabComponents->InsertComponent<cEntityInfo, PREFAB_COMPONENT_CAPACITY>(id, std::move(info));

    for (std::size_t bit = 0; bit < MAX_COMPONENTS; ++bit)
    {
        // The entity info was made above with the prefab's own id, name and flags; copying the
        // source's info would overwrite them.
        if (!signature.test(bit) || bit == COMPONENT_ENTITYINFO)
            continue;
        const COMPONENTID componentId = static_cast<COMPONENTID>(bit);
        const Component* component = core.GetComponentById(entity, componentId);
        const std::shared_ptr<ComponentStorage_Generic> storage = _prefabComponents->GetStorage(componentId);
        if (component != nullptr && storage)
            storage->CopyData(id, *component);
    }
    // The copied tree node links into the world's tree, which the store never walks.
    if (cHeirachy* hierarchy = _prefabComponents->GetComponent<cHeirachy, PREFAB_COMPONENT_CAPACITY>(id))
        hierarchy->node = HierarchyNode{};

    bool written = false;
    {
        auto sharedLock = Serializer::LockShared();
        const std::string text = WritePrefabText(id, *stored);
        written = Serializer::WriteTextFile(text, GetResourcePath(fileName));
    }
    // The table has not been touched yet, so removing the new entity is all the undoing needed.
    if (!written)
    {
        DestroyPrefabEntity(id);
        return false;
    }
    Entity replaced = 0;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        // For a new name this creates the record; for a known one it yields the entity to be
        // replaced. The old entity is destroyed after the table names the new one and the lock is
        // released, so a lookup does not return an entity that is already gone.
        PrefabRecord& record = _prefabTable[fileName];
        replaced = record.entity;
        record = PrefabRecord{id, fileName};
    }
    if (replaced != 0)
        DestroyPrefabEntity(replaced);
    return true;
}

// Makes a living entity of the current world match the prefab: the prefab's components are copied
// over and those the prefab lacks are removed. Hierarchy aside, with bits 1 and 2 in the prefab
// and 2 and 5 on the entity, 1 and 2 are copied and 5 is removed.
void PrefabResourceManager::ApplyPrefabToEntity(Entity entity, const std::string& name)
{
    PrefabRecord record;
    if (!FindRecord(name, record))
        return;
    Core& core = Core::Get();
    World* world = core.GetCurrentWorld();
    if (world == nullptr || !world->GetEntityManager().IsLiving(entity))
        return;
    Signature prefabSignature = _prefabEntities->GetSignature(record.entity);
    Signature entitySignature = core.GetSignature(entity);
    // With the bit cleared on both sides, the hierarchy component is neither copied nor removed,
    // and the entity keeps its place in the world's tree.
    prefabSignature.reset(COMPONENT_HEIRACHY);
    entitySignature.reset(COMPONENT_HEIRACHY);

    std::vector<COMPONENTID> noted;
    for (std::size_t bit = 0; bit < MAX_COMPONENTS; ++bit)
    {
        const COMPONENTID id = static_cast<COMPONENTID>(bit);
        if (prefabSignature.test(bit))
        {
            const std::shared_ptr<ComponentStorage_Generic> storage = _prefabComponents->GetStorage(id);
            const Component* component = storage ? storage->GetData(record.entity) : nullptr;
            // A prefab bit without data leaves the entity's component of that type as it is,
            // neither overwritten nor removed.
            if (component == nullptr)
                continue;
            // A label keeps the entity's own text.
            std::optional<std::string> text;
            if (id == COMPONENT_LABEL)
                if (const cLabel* own = dynamic_cast<const cLabel*>(core.GetComponentById(entity, id)))
                    text = own->Text;
            // The text was copied out beforehand because this call brings in the prefab's label;
            // the label is then looked up afresh to receive it. The optional tells an empty text,
            // which is restored too, from an entity that had no label.
            core.InsertComponent(entity, *component, id);
            if (text)
                if (cLabel* label = dynamic_cast<cLabel*>(core.GetComponentById(entity, id)))
                    label->SetText(*text);
        }
        else if (entitySignature.test(bit))
        {
            noted.push_back(id);
        }
    }
    for (COMPONENTID id : noted)
        core.RemoveComponent(entity, id);
}

// Changes the store only; SavePrefab brings the change to the file. Ids are range-checked before
// they index the signature, and a type without a storage is turned away, so its bit is not set.
// The editor's list is refilled last, from the updated signature.
void PrefabResourceManager::AddComponentToPrefab(Entity prefabEntity, COMPONENTID id)
{
    if (!ENGINE_ASSERT(prefabEntity < PREFAB_ENTITYCOUNT && "Entity is out of range."))
        return;
    if (!ENGINE_ASSERT(id < MAX_COMPONENTS && "invalid bitset position"))
        return;
    if (!IsPrefabEntity(prefabEntity) || !_prefabComponents->GetStorage(id))
        return;
    _prefabComponents->AddComponent(prefabEntity, id);
    Signature signature = _prefabEntities->GetSignature(prefabEntity);
    signature.set(id);
    _prefabEntities->SetSignature(prefabEntity, signature);
    FillEditorComponentList(prefabEntity);
}

void PrefabResourceManager::RemoveComponentFromPrefab(Entity prefabEntity, COMPONENTID id)
{
    if (!ENGINE_ASSERT(prefabEntity < PREFAB_ENTITYCOUNT && "Entity is out of range."))
        return;
    if (!ENGINE_ASSERT(id < MAX_COMPONENTS && "invalid bitset position"))
        return;
    if (!IsPrefabEntity(prefabEntity))
        return;
    const std::shared_ptr<ComponentStorage_Generic> storage = _prefabComponents->GetStorage(id);
    // Data is removed only where it exists, but the bit below is cleared in either case, which
    // also tidies up a bit that had no data behind it.
    if (storage && storage->HasData(prefabEntity))
        _prefabComponents->RemoveComponent(prefabEntity, id);
    Signature signature = _prefabEntities->GetSignature(prefabEntity);
    signature.reset(id);
    _prefabEntities->SetSignature(prefabEntity, signature);
    FillEditorComponentList(prefabEntity);
}
