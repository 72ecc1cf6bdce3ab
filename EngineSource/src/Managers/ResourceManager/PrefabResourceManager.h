#pragma once
// The prefab store: every loaded ".prefab" file as one entity of a private entity world (256
// entity slots, component storages of 256), from which entities of the current ECS world are
// made. Prefab files live in the asset folder "Prefabs\".
//
// Names: the table key of a prefab is its file name, "Prefab_" + name + ".prefab".
// GetPrefabEntity and Instantiate accept either form (a name containing ".prefab" is taken as
// it stands); SavePrefab, ApplyPrefabToEntity, Reload and Unload take the file name.
//
// Threads: Load runs on the asset-loader thread, Instantiate also on the scene-load thread
// (reading only); the other operations on the main thread. The table has its own lock.

#include "Architecture/ECS/ComponentManager.h"
#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/EntityManager.h"
#include "Managers/ResourceManager/IResourceManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class cEntityInfo;

// One row of the prefab table.
struct PrefabRecord
{
    Entity entity = 0; // the prefab's entity in the store, 1 to 255
    std::string path;  // the file name given to Load (resolved to its folder when used)
};

class PrefabResourceManager : public IResourceManager
{
public:
    // One more than the highest prefab entity id.
    static constexpr std::uint32_t PREFAB_ENTITYCOUNT = 256;
    using PrefabEntityManager = EntityManager<PREFAB_ENTITYCOUNT>;
    // Maps a prefab file name ("Prefab_Bush.prefab") to the path of the file to open or write.
    using PathResolver = std::function<std::string(const std::string& fileName)>;

    PrefabResourceManager();
    ~PrefabResourceManager() override;
    PrefabResourceManager(const PrefabResourceManager&) = delete;
    PrefabResourceManager& operator=(const PrefabResourceManager&) = delete;

    // The program's store; null until set.
    static void SetInstance(PrefabResourceManager* instance);
    static PrefabResourceManager* Get();

    // Reads the prefab file path (a file name) and stores it under name. A missing or empty file
    // stores nothing; a file without a valid "/Prefab/Signature" stores nothing and prints one
    // line; a name already stored keeps its prefab and the file is not read into the store.
    void Load(const char* name, const char* path) override;
    // Destroys the prefab's store entity and forgets the name.
    void Unload(const char* name) override;

    // Reads the prefab's file again into its existing store entity, then empties the editor's
    // component list.
    void Reload(const std::string& name);
    // The prefab's store entity (0 when unknown); fills the editor's component list with it.
    Entity GetPrefabEntity(const std::string& name);
    // A new entity of the current world with copies of the prefab's components (its cHeirachy
    // excepted); 0 with "Missing Prefab: " + name when the prefab is unknown.
    Entity Instantiate(const std::string& name);
    // Makes the prefab "Prefab_" + name + ".prefab" from a world entity (replacing one of that
    // name) and writes its file. False, with nothing changed, for an unsafe name (see
    // IsSafePrefabName), an entity without cEntityInfo, a full store (the new prefab is built
    // before the old one is dropped) or a failed write, which keeps the old prefab and its file.
    bool CreatePrefabFromEntity(Entity entity, const std::string& name);
    // Writes the prefab's file; the stored prefab name, or "Could not find" for an unknown name.
    std::string SavePrefab(const std::string& name);
    // Makes a world entity's components (all but cHeirachy) those of the prefab; a label keeps
    // its text.
    void ApplyPrefabToEntity(Entity entity, const std::string& name);
    // Editor component requests on a prefab entity (1 to 255).
    void AddComponentToPrefab(Entity prefabEntity, COMPONENTID id);
    void RemoveComponentFromPrefab(Entity prefabEntity, COMPONENTID id);

    // "Prefab_" + name + ".prefab", unless name already contains ".prefab".
    static std::string NormalizePrefabName(const std::string& name);
    // False for names that are not plain file names (Platform::IsPlainFileName): they could
    // reach outside the prefab folder. Load, Reload, SavePrefab and CreatePrefabFromEntity
    // refuse such names with one line.
    static bool IsSafePrefabName(const std::string& name);

    // Where prefab files are opened and written; by default "Prefabs\" + file name.
    void SetPathResolver(PathResolver resolver);
    std::string GetResourcePath(const std::string& fileName) const;

    // A copy of the record of a stored name; false when unknown.
    bool FindRecord(const std::string& name, PrefabRecord& out) const;
    std::size_t GetPrefabCount() const;
    PrefabEntityManager& GetPrefabEntities() { return *_prefabEntities; }
    ComponentManager& GetPrefabComponents() { return *_prefabComponents; }

private:
    // Removes the store entity with its components.
    void DestroyPrefabEntity(Entity entity);
    // The file text of a prefab entity in the shared writer; caller holds the serializer lock.
    const char* WritePrefabText(Entity entity, const cEntityInfo& info);
    void FillEditorComponentList(Entity entity);
    bool IsPrefabEntity(Entity entity) const;

    std::unordered_map<std::string, PrefabRecord> _prefabTable;
    mutable std::mutex _tableMutex;
    std::unique_ptr<PrefabEntityManager> _prefabEntities;
    std::unique_ptr<ComponentManager> _prefabComponents;
    std::vector<Entity*> _handleList;
    bool _reloading = false;
    PathResolver _pathResolver;

    static PrefabResourceManager* _instance;
};
