/*
 * Carries out the editor's requests on entities, components, prefabs, tags and transforms. The two
 * subscribe functions put the handlers on the global bus; a handler then checks its request, acts
 * through Core, the prefab store or the tag list, and returns false when it refuses. Many changes
 * are followed by a refresh of the hierarchy, and transform queries answer through EditorHub
 * packets. An entity number is read according to the edit mode: in prefab mode component changes
 * address the prefab store's own entities, otherwise those of the edited world. Entity 0 stands
 * for no entity.
 */
#include "EditorHub/EntityRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditedWorld.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/Core/EntityTagWrapper.h"
#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cTransform.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Math/MathLib.h"
#include "Serialization/GameTagList.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "EditorLink";
        constexpr std::uint8_t WRITER_TAG = 1;
        constexpr std::uint8_t SELECTION_WRITER_TAG = 2;
        constexpr std::int32_t GIZMO_POSITION = 1;
        constexpr std::int32_t GIZMO_ROTATION = 2;
        // Any other mode makes OnPrefabSaveNUpdate reload the prefab instead of saving it.
        constexpr std::int32_t PREFAB_SAVE_AND_UPDATE = 1;
        // Stress-test clones land in [min, max) on each axis, world units.
        constexpr float STRESS_MIN_X = -50.0f;
        constexpr float STRESS_MAX_X = 50.0f;
        constexpr float STRESS_MIN_Y = 0.0f;
        constexpr float STRESS_MAX_Y = 50.0f;
        // The answer of PrefabResourceManager::SavePrefab for a prefab it does not hold.
        const std::string PREFAB_NOT_FOUND = "Could not find";

        // E cannot be deduced from the handler, because it appears there inside a nested type of
        // EventsWrapper, so each call has to name the event type.
        template <typename E>
        void Subscribe(EventHandlerMap& bus, typename EventsWrapper<E>::Handler handler)
        {
            bus.Subscribe<E>(handler, 0);
        }

        std::string Named(Entity entity) { return "entity " + std::to_string(entity); }

        // Whether entity lives in the current world; a diagnostic when it does not.
        bool CheckLiving(Entity entity, const char* request)
        {
            World* world = Core::Get().GetCurrentWorld();
            // The tests run from left to right: the world pointer before its use, then 0, which
            // stands for no entity, then the lookup. A true result also tells the caller that the
            // current world is not null, which later calls rely on.
            if (world != nullptr && entity != 0 && world->GetEntityManager().IsLiving(entity))
                return true;
            Debug::Diagnostic(SOURCE, std::string(request) + ": " + Named(entity) + " does not exist.");
            return false;
        }

        // Callers dereference GetStorage(id) or pass id on after this check, so it has to come
        // first; the id arrives with the editor's event and may match no component type.
        bool HasStorage(ComponentManager& components, COMPONENTID id, const char* request)
        {
            if (components.GetStorage(id))
                return true;
            Debug::Diagnostic(SOURCE, std::string(request) + ": no component type has id " + std::to_string(id) + ".");
            return false;
        }

        PrefabResourceManager* Prefabs(const char* request)
        {
            PrefabResourceManager* prefabs = PrefabResourceManager::Get();
            if (prefabs == nullptr)
                Debug::Diagnostic(SOURCE, std::string(request) + ": there is no prefab store.");
            return prefabs;
        }

        // Prefab mode's component change: the prefab's entity in the store gains or loses id.
        bool ChangePrefabComponent(Entity prefabEntity, COMPONENTID id, bool add, const char* request)
        {
            PrefabResourceManager* prefabs = Prefabs(request);
            if (prefabs == nullptr)
                return false;
            // Store ids run from 1 to PREFAB_ENTITYCOUNT - 1. The range test comes before
            // IsLiving, so that a number beyond the store is turned away without being looked up.
            if (prefabEntity == 0 || prefabEntity >= PrefabResourceManager::PREFAB_ENTITYCOUNT
                || !prefabs->GetPrefabEntities().IsLiving(prefabEntity))
            {
                Debug::Diagnostic(SOURCE, std::string(request) + ": " + Named(prefabEntity) + " is no prefab.");
                return false;
            }
            ComponentManager& components = prefabs->GetPrefabComponents();
            if (!HasStorage(components, id, request))
                return false;
            const bool present = components.GetStorage(id)->HasData(prefabEntity);
            // Refuses a change that would alter nothing. Adding to a prefab that has the component
            // compares true with true, and removing one it lacks compares false with false; both
            // stop here, while unequal values go on.
            if (present == add)
            {
                Debug::Diagnostic(SOURCE, std::string(request) + ": the prefab " + (add ? "already has" : "has no")
                                              + " component " + std::to_string(id) + ".");
                return false;
            }
            if (add)
                prefabs->AddComponentToPrefab(prefabEntity, id);
            else
                prefabs->RemoveComponentFromPrefab(prefabEntity, id);
            return true;
        }

        // A world entity gains or loses id, then the hierarchy and the selection follow.
        bool ChangeWorldComponent(Entity entity, COMPONENTID id, bool add, const char* request)
        {
            Core& core = Core::Get();
            // CheckLiving has to come first: it returns false without a current world, so
            // GetCurrentWorld() is dereferenced after that case has been ruled out.
            if (!CheckLiving(entity, request) || !HasStorage(core.GetCurrentWorld()->GetComponentManager(), id, request))
                return false;
            const bool present = core.GetComponentById(entity, id) != nullptr;
            if (present == add)
            {
                Debug::Diagnostic(SOURCE, std::string(request) + ": " + Named(entity) + (add ? " already has" : " has no")
                                              + " component " + std::to_string(id) + ".");
                return false;
            }
            if (add)
                core.AddComponent(entity, id);
            else
                core.RemoveComponent(entity, id);
            RefreshHierarchyAfterChange();
            PublishSelection(entity);
            return true;
        }

        // Prefab mode is tested before IsWorld, because the same event field then holds an entity
        // of the prefab store. If neither mode applies, the request is refused and neither
        // function runs.
        bool ChangeComponent(Entity entity, COMPONENTID id, bool add, const char* request)
        {
            EditedWorld edited(SOURCE);
            if (edited.IsPrefabMode())
                return ChangePrefabComponent(entity, id, add, request);
            return edited.IsWorld() && ChangeWorldComponent(entity, id, add, request);
        }

        // handle 7 = 0 and the selection cleared.
        void ClearSelection()
        {
            WriteSelectedEntity(0, SELECTION_WRITER_TAG);
            PublishSelection(0);
        }

        // A named entity of the current world with two components added in turn; 0 when full.
        bool CreateWithComponents(const char* name, COMPONENTID first, COMPONENTID second)
        {
            Core& core = Core::Get();
            const Entity entity = core.CreateEntity(name, false);
            if (entity == 0)
            {
                Debug::Diagnostic(SOURCE, std::string("No free entity for \"") + name + "\".");
                return false;
            }
            core.AddComponent(entity, first);
            core.AddComponent(entity, second);
            return true;
        }

        // The entity's cTransform in the edited world (not in prefab mode), or null.
        cTransform* EditedTransform(Entity entity)
        {
            // Takes no world argument, so callers construct EditedWorld and check IsWorld first. A
            // null result has already been reported when it reaches them.
            cTransform* transform = Core::Get().GetComponent<cTransform>(entity);
            if (transform == nullptr)
                Debug::Diagnostic(SOURCE, Named(entity) + " has no transform.");
            return transform;
        }

        // Copies the object's raw bytes, with size and capacity equal, so T must be a plain value
        // without pointers or owned memory. Without a store the value is dropped silently.
        template <typename T>
        void WritePacket(const T& value, EditorHubHandle handle)
        {
            if (EditorHub* hub = EditorHub::Get())
                hub->WriteData(&value, sizeof value, sizeof value, handle, WRITER_TAG);
        }

        // Writes one of the entity's global transform values into handle.
        template <typename Read>
        bool QueryTransform(Entity entity, EditorHubHandle handle, Read read)
        {
            EditedWorld edited(SOURCE);
            if (!edited.IsWorld())
                return false;
            cTransform* transform = EditedTransform(entity);
            if (transform == nullptr)
                return false;
            // The type returned by read fixes the packet's size, so changing what a lambda returns
            // changes the bytes the reader of that handle finds.
            WritePacket(read(*transform), handle);
            return true;
        }
    }

    void SubscribeEntityEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        Subscribe<Editor_UI::OnEntityCreate>(*bus, &OnEntityCreate);
        Subscribe<Editor_UI::OnEntityDestroy>(*bus, &OnEntityDestroy);
        Subscribe<Editor_UI::OnEntityClone>(*bus, &OnEntityClone);
        Subscribe<Editor_UI::OnDestroyAllEntity>(*bus, &OnDestroyAllEntity);
        Subscribe<Editor_UI::OnComponentRemove>(*bus, &OnComponentRemove);
        Subscribe<Editor_UI::OnComponentCopy>(*bus, &OnComponentCopy);
        Subscribe<Editor_UI::OnComponentAdd>(*bus, &OnComponentAdd);
        Subscribe<Editor_UI::OnPrefabCreate>(*bus, &OnPrefabCreate);
        Subscribe<Editor_UI::OnCreatePrefabEntity>(*bus, &OnCreatePrefabEntity);
        Subscribe<Editor_UI::OnPrefabEdit>(*bus, &OnPrefabEdit);
        Subscribe<Editor_UI::OnPrefabSaveNUpdate>(*bus, &OnPrefabSaveNUpdate);
        Subscribe<Editor_UI::OnHeirachyRecreate>(*bus, &OnHeirachyRecreate);
        Subscribe<Editor_UI::OnStressTestCreate>(*bus, &OnStressTestCreate);
        Subscribe<Editor_UI::OnUpdateTags>(*bus, &OnUpdateTags);
        Subscribe<Editor_UI::OnCameraEntityCreate>(*bus, &OnCameraEntityCreate);
        Subscribe<Editor_UI::OnTilemapEntityCreate>(*bus, &OnTilemapEntityCreate);
    }

    void SubscribeTransformEvents()
    {
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        Subscribe<Editor_UI::OnQueryEntityPos>(*bus, &OnQueryEntityPos);
        Subscribe<Editor_UI::OnQueryEntityScale>(*bus, &OnQueryEntityScale);
        Subscribe<Editor_UI::OnGizmoSetEntityTransformation>(*bus, &OnGizmoSetEntityTransformation);
        Subscribe<Editor_UI::OnQueryEntityRot>(*bus, &OnQueryEntityRot);
    }

    // ---------------------------------------------------------------------------------------------
    // Entities

    bool OnEntityCreate(std::int32_t, Editor_UI::OnEntityCreate* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld())
            return false;
        Core& core = Core::Get();
        const Entity entity = core.CreateEntity(event->name, false);
        // Zero means that no entity was free; the transform must not be added then, since 0 names
        // no entity.
        if (entity == 0)
        {
            Debug::Diagnostic(SOURCE, "No free entity for \"" + event->name + "\".");
            return false;
        }
        // The default transform: position (0, 0, 1), scale (1, 1, 0), identity matrices, dirty.
        core.AddComponent<cTransform>(entity, std::make_unique<cTransform>());
        RefreshHierarchyAfterChange();
        return true;
    }

    bool OnEntityClone(std::int32_t, Editor_UI::OnEntityClone* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld() || !CheckLiving(event->entity, "Clone"))
            return false;
        const Entity clone = Core::Get().CloneEntity(event->entity, false);
        if (clone == 0)
        {
            Debug::Diagnostic(SOURCE, "No free entity for a clone of " + Named(event->entity) + ".");
            return false;
        }
        RefreshHierarchyName(clone);
        return true;
    }

    bool OnEntityDestroy(std::int32_t, Editor_UI::OnEntityDestroy* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld() || !CheckLiving(event->entity, "Destroy"))
            return false;
        Core& core = Core::Get();
        // The ids are collected before the first destruction, so the loop runs over a set that
        // destroying does not alter. If entity 5 yields the set 6 and 7, the calls go to 6, 7 and
        // then 5: the parent goes last, because its descendants are looked up through it.
        std::set<Entity> descendants;
        core.GetChildEntities(event->entity, descendants);
        for (Entity descendant : descendants)
            core.DestroyEntity(descendant, true);
        // The next scene save goes through a temporary file and a reload.
        if (GameSceneManager* scenes = GameSceneManager::Get())
            scenes->SetSaveThroughTemp(true);
        core.DestroyEntity(event->entity, false);
        RefreshHierarchyAfterChange();
        // The selection is dropped whichever entity was selected, as it may have been the
        // destroyed one or a descendant.
        ClearSelection();
        return true;
    }

    bool OnDestroyAllEntity(std::int32_t, Editor_UI::OnDestroyAllEntity*)
    {
        // No entity number is read from the event, so there is none to check. A selected id is
        // stale afterwards, which is why the selection goes too.
        Core::Get().DestroyAllEntities();
        RefreshHierarchyAfterChange();
        ClearSelection();
        return true;
    }

    bool OnCameraEntityCreate(std::int32_t, Editor_UI::OnCameraEntityCreate*)
    {
        return CreateWithComponents("Game Camera Entity", COMPONENT_CAMERA, COMPONENT_TRANSFORM);
    }

    bool OnTilemapEntityCreate(std::int32_t, Editor_UI::OnTilemapEntityCreate*)
    {
        return CreateWithComponents("Default Tilemap", COMPONENT_TRANSFORM, COMPONENT_TILEMAP);
    }

    bool OnHeirachyRecreate(std::int32_t, Editor_UI::OnHeirachyRecreate* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld())
            return false;
        // A new event is published instead of the received pointer, with entity set to 0 whatever
        // the request named. It is allocated with new and handed over: this handler neither keeps
        // nor deletes it.
        auto* forwarded = new Editor_UI::OnHeirachyRecreate;
        forwarded->rebuild = event->rebuild;
        forwarded->nameFromEntity = event->nameFromEntity;
        forwarded->nameToEntity = event->nameToEntity;
        forwarded->entity = 0;
        Core::Get().Publish(forwarded);
        return true;
    }

    bool OnStressTestCreate(std::int32_t, Editor_UI::OnStressTestCreate* event)
    {
        EditedWorld edited(SOURCE);
        // A count of 0 skips the living check, since no clone will be made; the hierarchy is still
        // rebuilt and the request succeeds.
        if (!edited.IsWorld() || (event->count != 0 && !CheckLiving(event->entity, "Stress test")))
            return false;
        Core& core = Core::Get();
        const std::uint64_t living = core.GetCurrentWorld()->GetEntityManager().LivingEntities().size();
        // One id is set aside because 0 is not an entity, and the comparison keeps the unsigned
        // subtraction from wrapping. Were MAX_ENTITIES 5000 with 4990 living, 4999 - 4990 would
        // leave 9; a request for 20 is then cut to 9 and returns false.
        const std::uint64_t freeIds = living < MAX_ENTITIES - 1 ? MAX_ENTITIES - 1 - living : 0;
        const std::uint64_t count = std::min<std::uint64_t>(event->count, freeIds);
        if (count < event->count)
            Debug::Diagnostic(SOURCE, "Stress test: " + std::to_string(event->count) + " clones asked, only "
                                          + std::to_string(count) + " free entities; " + std::to_string(count)
                                          + " made.");
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const Entity clone = core.CloneEntity(event->entity, true);
            if (clone == 0)
                break;
            // x before y: a seeded source gives the same scatter every time.
            const float x = RandomFloat(STRESS_MIN_X, STRESS_MAX_X);
            // Two statements rather than two calls inside the constructor's argument list, where
            // C++ leaves the order of evaluation open. Both numbers are drawn even for a clone
            // without a transform, so the later positions do not shift.
            const float y = RandomFloat(STRESS_MIN_Y, STRESS_MAX_Y);
            if (cTransform* transform = core.GetComponent<cTransform>(clone))
                transform->SetGlobalPosition(MathLib::Vector3D(x, y, 0.0f), true);
        }
        RefreshHierarchyRebuild();
        return count == event->count;
    }

    // ---------------------------------------------------------------------------------------------
    // Components

    bool OnComponentAdd(std::int32_t, Editor_UI::OnComponentAdd* event)
    {
        return ChangeComponent(event->entity, event->id, true, "Add component");
    }

    bool OnComponentRemove(std::int32_t, Editor_UI::OnComponentRemove* event)
    {
        return ChangeComponent(event->entity, event->id, false, "Remove component");
    }

    bool OnComponentCopy(std::int32_t, Editor_UI::OnComponentCopy* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld() || !event->component.is_valid())
            return false;
        Core& core = Core::Get();
        // The living check precedes the storage check, as the second dereferences the current
        // world. Passing both also means that the storage fetched next is not null.
        if (!CheckLiving(event->entity, "Copy component")
            || !HasStorage(core.GetCurrentWorld()->GetComponentManager(), event->id, "Copy component"))
            return false;
        const std::shared_ptr<ComponentStorage_Generic> storage =
            core.GetCurrentWorld()->GetComponentManager().GetStorage(event->id);
        // The event carries the id and the component separately, so they can disagree. A null here
        // means that the component does not fit the storage of that id, and the message then names
        // both.
        const Component* component = storage->FromVariant(event->component);
        if (component == nullptr)
        {
            Debug::Diagnostic(SOURCE, "Copy component: the component given is no "
                                          + event->component.get_type().get_raw_type().get_name().to_string()
                                          + " of id " + std::to_string(event->id) + "; nothing was copied.");
            return false;
        }
        core.InsertComponent(event->entity, *component, event->id);
        return true;
    }

    // ---------------------------------------------------------------------------------------------
    // Prefabs

    bool OnPrefabCreate(std::int32_t, Editor_UI::OnPrefabCreate* event)
    {
        PrefabResourceManager* prefabs = Prefabs("Make prefab");
        if (prefabs == nullptr || !CheckLiving(event->entity, "Make prefab"))
            return false;
        // The prefab takes its name from the entity's info rather than from the event, so without
        // that component there is nothing to name it by.
        const cEntityInfo* info = Core::Get().GetComponent<cEntityInfo>(event->entity);
        if (info == nullptr)
        {
            Debug::Diagnostic(SOURCE, "Make prefab: " + Named(event->entity) + " has no entity info.");
            return false;
        }
        // The store refuses a name that is not a plain file name, with its own line.
        return prefabs->CreatePrefabFromEntity(event->entity, info->entityName);
    }

    bool OnCreatePrefabEntity(std::int32_t, Editor_UI::OnCreatePrefabEntity* event)
    {
        PrefabResourceManager* prefabs = Prefabs("Place prefab");
        if (prefabs == nullptr)
            return false;
        Core& core = Core::Get();
        const Entity entity = prefabs->Instantiate(event->prefabName);
        if (entity == 0)
            return false;
        if (cEntityInfo* info = core.GetComponent<cEntityInfo>(entity))
            info->entityID = static_cast<std::int32_t>(entity);
        RefreshHierarchyName(entity);
        // Without place, the entity stays where Instantiate left it. The event gives x and y; z is
        // fixed at 1, the depth a newly created entity also has.
        if (event->place)
            if (cTransform* transform = core.GetComponent<cTransform>(entity))
                transform->SetGlobalPosition(MathLib::Vector3D(event->x, event->y, 1.0f), true);
        return true;
    }

    bool OnPrefabEdit(std::int32_t, Editor_UI::OnPrefabEdit* event)
    {
        PrefabResourceManager* prefabs = Prefabs("Edit prefab");
        if (prefabs == nullptr)
            return false;
        const Entity entity = prefabs->GetPrefabEntity(event->prefabName);
        if (entity == 0)
        {
            Debug::Diagnostic(SOURCE, "Edit prefab: no prefab \"" + event->prefabName + "\".");
            return false;
        }
        // The number written is an entity of the prefab store, so it makes sense together with the
        // prefab mode set on the next line; ChangeComponent reads ids that way. Both writes come
        // after the lookup, which leaves selection and mode alone when the prefab is unknown.
        WriteSelectedEntity(entity, WRITER_TAG);
        WriteEditedWorld(PREFAB_EDIT_MODE, WRITER_TAG);
        return true;
    }

    bool OnPrefabSaveNUpdate(std::int32_t, Editor_UI::OnPrefabSaveNUpdate* event)
    {
        PrefabResourceManager* prefabs = Prefabs("Save prefab");
        if (prefabs == nullptr)
            return false;
        // Everything below uses the normalized name, so that the check, the lookup, the save and
        // the update agree on one spelling.
        const std::string name = PrefabResourceManager::NormalizePrefabName(event->prefabName);
        // The store gives its own line for a name that is not plain.
        if (!PrefabResourceManager::IsSafePrefabName(name))
        {
            prefabs->SavePrefab(name);
            return false;
        }
        PrefabRecord record;
        // The record's contents are not used afterwards; what counts is that one exists. The test
        // precedes the mode, so saving and reloading both need a known prefab.
        if (!prefabs->FindRecord(name, record))
        {
            Debug::Diagnostic(SOURCE, "Save prefab: no prefab \"" + name + "\".");
            return false;
        }
        if (event->mode != PREFAB_SAVE_AND_UPDATE)
        {
            prefabs->Reload(name);
            return true;
        }
        // The string returned has two uses: PREFAB_NOT_FOUND reports failure, and any other value
        // is what the instances are searched by. The prefab applied to them is still looked up by
        // name.
        const std::string instancesOf = prefabs->SavePrefab(name);
        if (instancesOf == PREFAB_NOT_FOUND)
            return false;
        Core& core = Core::Get();
        // Capped so that index stays below MAX_WORLDS whatever count Core reports.
        const std::uint64_t worlds = std::min<std::uint64_t>(core.GetActiveWorldCount(), MAX_WORLDS);
        for (std::uint64_t index = 0; index < worlds; ++index)
        {
            // FindPrefabInstances takes no world argument, so each pass depends on this scope.
            // Being declared inside the loop, it ends before the next index begins.
            WorldScope scope(index);
            // The instances are collected first and changed afterwards, so applying the prefab
            // cannot disturb the search. A fresh set for each world keeps equal entity numbers of
            // different worlds apart.
            std::set<Entity> instances;
            core.FindPrefabInstances(instancesOf, instances);
            for (Entity instance : instances)
                prefabs->ApplyPrefabToEntity(instance, name);
        }
        return true;
    }

    // ---------------------------------------------------------------------------------------------
    // Tags

    bool OnUpdateTags(std::int32_t, Editor_UI::OnUpdateTags* event)
    {
        GameTagList* tags = GameTagList::Get();
        if (tags == nullptr)
        {
            Debug::Diagnostic(SOURCE, "There is no tag list to change.");
            return false;
        }
        const std::uint64_t slot = event->slot;
        // Has to come before the subtraction below, which for slot 2 would wrap around to a huge
        // index. With 3 fixed tags, slot 3 becomes user index 0 and slot 31 becomes 28.
        if (slot < GameTagList::FIXED_TAG_COUNT || slot >= GameTagList::TAG_COUNT)
        {
            Debug::Diagnostic(SOURCE, "Tag slot " + std::to_string(slot) + " is no user tag (3 to 31).");
            return false;
        }
        const std::size_t userIndex = static_cast<std::size_t>(slot - GameTagList::FIXED_TAG_COUNT);
        if (event->remove)
        {
            // The list counts from the first user tag, while the wrapper takes the slot among all
            // tags, hence two numbers for one tag. Both have to change together, or the entities'
            // tags would no longer match the list.
            tags->RemoveTag(userIndex);
            EntityTagWrapper::RemoveTagSlot(slot, GameTagList::TAG_COUNT);
        }
        else
        {
            tags->SetTag(event->tagName, userIndex);
            EntityTagWrapper::RenameTag(slot, event->tagName);
        }
        // Comes after either change, so that the editor receives the updated list.
        tags->PublishToEditor();
        return true;
    }

    // ---------------------------------------------------------------------------------------------
    // Transforms

    bool OnQueryEntityPos(std::int32_t, Editor_UI::OnQueryEntityPos* event)
    {
        return QueryTransform(event->entity, Hdl_ENTITY_POSITION, [](const cTransform& t) { return t.GetGlobalPosition(); });
    }

    bool OnQueryEntityScale(std::int32_t, Editor_UI::OnQueryEntityScale* event)
    {
        return QueryTransform(event->entity, Hdl_ENTITY_SCALE, [](const cTransform& t) { return t.GetGlobalScale(); });
    }

    bool OnQueryEntityRot(std::int32_t, Editor_UI::OnQueryEntityRot* event)
    {
        return QueryTransform(event->entity, Hdl_ENTITY_ROTATION, [](const cTransform& t) { return t.GetGlobalRotation(); });
    }

    bool OnGizmoSetEntityTransformation(std::int32_t, Editor_UI::OnGizmoSetEntityTransformation* event)
    {
        EditedWorld edited(SOURCE);
        if (!edited.IsWorld())
            return false;
        cTransform* transform = EditedTransform(event->entity);
        if (transform == nullptr)
            return false;
        const MathLib::Vector3D value(event->x, event->y, event->z);
        // For mode 2 with the values 90, 4 and 7, SetGlobalRotation receives 90 and the other two
        // are ignored, while position and scale take the whole vector. A mode other than 1 or 2 is
        // handled as a scale.
        if (event->mode == GIZMO_POSITION)
            transform->SetGlobalPosition(value, true);
        else if (event->mode == GIZMO_ROTATION)
            transform->SetGlobalRotation(event->x);
        else
            transform->SetGlobalScale(value);
        return true;
    }
}
