/*
 * Registers a storage for each component type and routes entity work to those storages by
 * component id, type name or reflected property. RegisterAllComponents has to run first, since
 * by-id calls find nothing in a manager without storages. The storages are held by
 * _componentCollection under their type name, while _componentStorages gives weak access by id.
 * SerializeEntity and DeserializeEntity go through the shared Serializer writer and document, and
 * the editor and timeline paths use RTTR variants to reach components in place. The id names in
 * one table serve both GetComponentIdValueName and the RTTR enumeration.
 */
#include "Architecture/ECS/ComponentManager.h"
#include "EditorHub/EditorHub.h"

#include "GameComponents/AllComponents.h"
#include "GameComponents/Core/ComponentJson.h"
#include "Math/Vector3D.h"
#include "Serialization/Serializer.h"

#include <rapidjson/pointer.h>
#include <rttr/registration>
#include <rttr/type>

#include <atomic>
#include <functional>

// Null at start, so code that follows it needs a null check until a list has been assigned.
std::vector<Entity*>* _currentHandleFixups = nullptr;

// Creates the shared writer on first use. A writer that already exists is kept, so successive
// calls during one save continue the same output instead of starting again.
JsonWriter& ComponentJsonWriter()
{
    if (!Serializer::GetWriter())
        Serializer::ResetWriter();
    // Relies on ResetWriter having left a writer in place, as the result is dereferenced without a
    // second check.
    return *Serializer::GetWriter();
}

namespace
{
    // The position in the table is the component id, so a row inserted in the middle would shift
    // the name of each later id. For example, index 3 is the transform and index 43 the camera
    // controller. Too many rows fail to compile, but too few leave null pointers at the end, which
    // callers would receive as names.
    constexpr const char* COMPONENT_ID_VALUE_NAMES[COMPONENT_ID_COUNT] = {
        "",
        "Entity Info Component",
        "",
        "Transform Component",
        "Rect Transform Component",
        "Sprite Component",
        "Text Component",
        "Mask Component",
        "Camera Component",
        "Animation Component",
        "Timeline Component",
        "RigidBody Component",
        "Collider Component",
        "Scripting CPP Component",
        "Critter AI Component",
        "PlayerAttribute Component",
        "Stamina Component",
        "UILogic Component",
        "BouncyAttribute Component",
        "CrumblingAttribute Component",
        "Point Light Component",
        "UiController Component",
        "LinearMovement Component",
        "StaminaRechargeAttribute Component",
        "AITrigger Component",
        "Mechanim Component",
        "PlayerInput Component",
        "TriggerSwitch Component",
        "StaminaDrainAttribute Component",
        "LightBall Component",
        "LightTrigger Component",
        "AttachAttribute Component",
        "StaminaExpAttribute Component",
        "PushForceAttribute Component",
        "Audio Source Component",
        "BubblePitAttribute Component",
        "Stamina Bar Ui Controller Component",
        "Pause Menu Ui Controller Component",
        "Global Light Component",
        "EpisodeLevelDirector Component",
        "Tilemap Component",
        "",
        "",
        "Camera Controller Component",
        "Dialogue Component",
        "Room Component",
        "Fade Effect Component",
        "Particle Emitter Component",
        "Spot Light Component",
        "TotemAttribute Component",
        "Dynamic Background Component",
        "Animation Attribute Component",
        "Player Inventory Component",
        "Collectible Item Component",
        "Rock Activation Component",
        "GlobalLightTrigger Component",
        "TriggerPlayerThoughts Component",
        "LightPuffs Component",
        "Conditions Component",
    };

    // N is the capacity handed to each storage as a template argument, so it must be known at
    // compile time and each capacity needs its own instantiation. A new component type needs a
    // line here as well as an id and a name, or by-id calls for it find no storage.
    template <std::size_t N>
    void RegisterAll(ComponentManager& manager)
    {
        // Registration order is fixed; ids come from the type table.
        manager.RegisterComponent<cEntityInfo, N>(COMPONENT_ENTITYINFO);
        manager.RegisterComponent<cHeirachy, N>(COMPONENT_HEIRACHY);
        manager.RegisterComponent<cTransform, N>(COMPONENT_TRANSFORM);
        manager.RegisterComponent<cSprite, N>(COMPONENT_SPRITE);
        manager.RegisterComponent<cLabel, N>(COMPONENT_LABEL);
        manager.RegisterComponent<cMask, N>(COMPONENT_MASK);
        manager.RegisterComponent<cRectTransform, N>(COMPONENT_RECTTRANSFORM);
        manager.RegisterComponent<cUiLogic, N>(COMPONENT_UILOGIC);
        manager.RegisterComponent<cPointLight, N>(COMPONENT_POINTLIGHT);
        manager.RegisterComponent<cUiController, N>(COMPONENT_UICONTROLLER);
        manager.RegisterComponent<cCamera, N>(COMPONENT_CAMERA);
        manager.RegisterComponent<cCameraController, N>(COMPONENT_CAMERACONTROLLER);
        manager.RegisterComponent<cStaminaBarUiController, N>(COMPONENT_STAMINABARUICONTROLLER);
        manager.RegisterComponent<cPauseMenuUiController, N>(COMPONENT_PAUSEMENUUICONTROLLER);
        manager.RegisterComponent<cGlobalLight, N>(COMPONENT_GLOBALLIGHT);
        manager.RegisterComponent<cRoom, N>(COMPONENT_ROOM);
        manager.RegisterComponent<cParticleEmitter, N>(COMPONENT_PARTICLEEMITTER);
        manager.RegisterComponent<cSpotLight, N>(COMPONENT_SPOTLIGHT);
        manager.RegisterComponent<cTimeline, N>(COMPONENT_TIMELINE);
        manager.RegisterComponent<cMechanim, N>(COMPONENT_MECHANIM);
        manager.RegisterComponent<cAnimation, N>(COMPONENT_ANIMATION);
        manager.RegisterComponent<cRigidBody, N>(COMPONENT_RIGIDBODY);
        manager.RegisterComponent<cCollider, N>(COMPONENT_COLLIDER);
        manager.RegisterComponent<cScriptable, N>(COMPONENT_SCRIPTABLE);
        manager.RegisterComponent<cCritterAI, N>(COMPONENT_CRITTERAI);
        manager.RegisterComponent<cPlayerAttribute, N>(COMPONENT_PLAYERATTRIBUTE);
        manager.RegisterComponent<cStamina, N>(COMPONENT_STAMINA);
        manager.RegisterComponent<cBouncyAttribute, N>(COMPONENT_BOUNCYATTRIBUTE);
        manager.RegisterComponent<cCrumblingAttribute, N>(COMPONENT_CRUMBLINGATTRIBUTE);
        manager.RegisterComponent<cLinearMovementAttribute, N>(COMPONENT_LINEARMOVEMENTATTRIBUTE);
        manager.RegisterComponent<cStaminaRechargeAtrribute, N>(COMPONENT_STAMINARECHARGEATTRIBUTE);
        manager.RegisterComponent<cAITrigger, N>(COMPONENT_AITRIGGER);
        manager.RegisterComponent<cTriggerSwitch, N>(COMPONENT_TRIGGERSWITCH);
        manager.RegisterComponent<cPlayerInput, N>(COMPONENT_PLAYERINPUT);
        manager.RegisterComponent<cStaminaDrainAttribute, N>(COMPONENT_STAMINADRAINATTRIBUTE);
        manager.RegisterComponent<cLightBall, N>(COMPONENT_LIGHTBALL);
        manager.RegisterComponent<cLightTrigger, N>(COMPONENT_LIGHTTRIGGER);
        manager.RegisterComponent<cBubblePitAttribute, N>(COMPONENT_BUBBLEPITATTRIBUTE);
        manager.RegisterComponent<cEpisodeLevelDirector, N>(COMPONENT_EPISODELEVELDIRECTOR);
        manager.RegisterComponent<cFadeEffect, N>(COMPONENT_FADEEFFECT);
        manager.RegisterComponent<cTotemAttribute, N>(COMPONENT_TOTEMATTRIBUTE);
        manager.RegisterComponent<cAnimationAttribute, N>(COMPONENT_ANIMATIONATTRIBUTE);
        manager.RegisterComponent<cPlayerInventory, N>(COMPONENT_PLAYERINVENTORY);
        manager.RegisterComponent<cCollectibleItem, N>(COMPONENT_COLLECTIBLEITEM);
        manager.RegisterComponent<cRockActivation, N>(COMPONENT_ROCKACTIVATION);
        manager.RegisterComponent<cGlobalLightTrigger, N>(COMPONENT_GLOBALLIGHTTRIGGER);
        manager.RegisterComponent<cLightPuffs, N>(COMPONENT_LIGHTPUFFS);
        manager.RegisterComponent<cTilemap, N>(COMPONENT_TILEMAP);
        manager.RegisterComponent<cConditions, N>(COMPONENT_CONDITIONS);
        manager.RegisterComponent<cDialogue, N>(COMPONENT_DIALOGUE);
        manager.RegisterComponent<cDynamicBackground, N>(COMPONENT_DYNAMICBACKGROUND);
        manager.RegisterComponent<cTriggerPlayerThought, N>(COMPONENT_TRIGGERPLAYERTHOUGHT);
        manager.RegisterComponent<cAudioSource, N>(COMPONENT_AUDIOSOURCE);
        manager.RegisterComponent<cAttachAttribute, N>(COMPONENT_ATTACHATTRIBUTE);
        manager.RegisterComponent<cStaminaExpAttribute, N>(COMPONENT_STAMINAEXPATTRIBUTE);
        manager.RegisterComponent<cPushForceAttribute, N>(COMPONENT_PUSHFORCEATTRIBUTE);
    }

    // Address of the member a reference-wrapper property value refers to, when that member has
    // the type a timeline of the kind drives (1 int, 2 unsigned, 3 float, 4 bool, 5 a function
    // of one 32-bit argument); null for another type, which the timeline would write with the
    // wrong size, and for a value read by copy, which has no member address.
    void* ReferencedAddress(const rttr::variant& value, int kind)
    {
        // A property value is a wrapper only when the property was registered to be read by
        // reference. Otherwise the variant holds its own copy, and an address into that copy would
        // dangle as soon as the variant is gone.
        const rttr::type type = value.get_type();
        if (!type.is_wrapper())
            return nullptr;
        // The comparison is by exact type, not by size: kind 1 on an unsigned 32-bit member gives
        // null even though both types take four bytes.
        const rttr::type wrapped = type.get_wrapped_type();
        switch (kind)
        {
        // The wrapped value comes back as a const reference to the component's own member. The
        // const_cast lets the caller write through it, so a write changes the live component.
        case 1:
            return wrapped == rttr::type::get<std::int32_t>()
                       ? const_cast<std::int32_t*>(&value.get_wrapped_value<std::int32_t>())
                       : nullptr;
        case 2:
            return wrapped == rttr::type::get<std::uint32_t>()
                       ? const_cast<std::uint32_t*>(&value.get_wrapped_value<std::uint32_t>())
                       : nullptr;
        case 3:
            return wrapped == rttr::type::get<float>() ? const_cast<float*>(&value.get_wrapped_value<float>()) : nullptr;
        case 4:
            return wrapped == rttr::type::get<bool>() ? const_cast<bool*>(&value.get_wrapped_value<bool>()) : nullptr;
        // The result is the address of the std::function object itself, not of the function it
        // calls. The caller must cast it back to this exact std::function type before calling it.
        case 5:
        {
            using Callable = std::function<void(std::uint32_t)>;
            return wrapped == rttr::type::get<Callable>() ? const_cast<Callable*>(&value.get_wrapped_value<Callable>())
                                                          : nullptr;
        }
        default:
            return nullptr;
        }
    }
}

// An id at or beyond COMPONENT_ID_COUNT gives an empty string instead of a read past the table.
// The text has static lifetime, so the caller must not free it.
const char* GetComponentIdValueName(std::size_t id)
{
    return id < COMPONENT_ID_COUNT ? COMPONENT_ID_VALUE_NAMES[id] : "";
}

// One counter serves the whole process, so slots are not restarted for a second manager.
std::size_t NextComponentTypeSlot()
{
    static std::atomic<std::size_t> next{0};
    // fetch_add returns the value before the increment, so the first caller gets 0 and the next 1.
    // Being atomic, it cannot give the same slot to two threads that ask at once.
    return next.fetch_add(1);
}

// Every id starts out marked free; no storage exists until RegisterAllComponents runs.
ComponentManager::ComponentManager() { _freeComponentIds.set(); }

// Dropping the collection releases the manager's shared references. A storage lives on past the
// manager only while someone still holds a shared_ptr to it, such as one returned by GetStorage.
ComponentManager::~ComponentManager() = default;

void ComponentManager::RegisterAllComponents(int mode)
{
    // Any mode other than the prefab one gets the world capacity; an unknown value is not
    // reported.
    if (mode == COMPONENT_MODE_PREFAB)
        RegisterAll<PREFAB_COMPONENT_CAPACITY>(*this);
    else
        RegisterAll<WORLD_COMPONENT_CAPACITY>(*this);
}

// Gives null both for an id out of range and for an id without a live storage, so callers need a
// single check. The returned shared_ptr keeps the storage alive while the caller uses it.
std::shared_ptr<ComponentStorage_Generic> ComponentManager::GetStorage(COMPONENTID id) const
{
    if (id >= MAX_COMPONENTS)
        return nullptr;
    return _componentStorages[id].lock();
}

// An id without a storage is ignored, and with no return value the caller cannot tell that nothing
// was added.
void ComponentManager::AddComponent(Entity entity, COMPONENTID id)
{
    if (auto storage = GetStorage(id))
        storage->AddData(entity);
}

void ComponentManager::RemoveComponent(Entity entity, COMPONENTID id)
{
    // An id without a storage is silent, like every by-id operation; the storage itself
    // asserts when the entity has no component.
    if (auto storage = GetStorage(id))
        storage->RemoveData(entity);
}

// Every storage is told, whether or not the entity has that component, so a storage's
// EntityDestroyed must accept an entity it holds no data for. RemoveComponent differs here, as it
// ends in an assertion in that case.
void ComponentManager::EntityDestroyed(Entity entity)
{
    for (auto& entry : _componentCollection)
        entry.second->EntityDestroyed(entity);
}

// Writes one key and value per component into the JSON object that is currently open. The caller
// has to open that object before the call and close it afterwards.
void ComponentManager::SerializeEntity(Entity entity, Signature excluded)
{
    JsonWriter& writer = ComponentJsonWriter();
    const std::string& infoName = GetComponentTypeName<cEntityInfo>();
    std::size_t visited = 0;
    // Ascending id, so files list members in id order whatever the registration order.
    for (std::size_t id = 1; id < MAX_COMPONENTS && visited < _componentCollection.size(); ++id)
    {
        std::shared_ptr<ComponentStorage_Generic> storage = _componentStorages[id].lock();
        if (!storage)
            continue;
        // Counted before the filters below, so skipped storages count too and the loop can stop
        // once all registered ones have been met. With storages at ids 1, 3 and 5 only, it ends
        // after id 5 instead of running on to MAX_COMPONENTS.
        ++visited;
        if (_componentTypeNames[id] == infoName || excluded.test(id))
            continue;
        // Has to be tested before the key is written, because a key without a value after it would
        // break the JSON.
        if (!storage->HasData(entity))
            continue;
        writer.Key(_componentTypeNames[id], true);
        storage->Serialize(entity);
    }
}

// The prefix and the type name are joined with no separator, so the prefix must be a JSON Pointer
// that already ends in a slash: "/Player/" and a type named "T" give "/Player/T". Entity info is
// left out, as in SerializeEntity.
void ComponentManager::DeserializeEntity(Entity entity, const std::string& prefix, Signature excluded)
{
    // Without a loaded document the entity is left as it was, with no error.
    rapidjson::Document* document = Serializer::GetDocument();
    if (!document)
        return;
    const std::string& infoName = GetComponentTypeName<cEntityInfo>();
    // Components load in the container's order, not in the ascending id order used for saving, so
    // one component's Deserialize must not count on another having been loaded first.
    for (auto& [typeName, storage] : _componentCollection)
    {
        if (typeName == infoName)
            continue;
        // The exclusion mask is indexed by id while the collection is keyed by name, hence this
        // lookup. A name with no id is skipped.
        const auto id = _componentTypeIds.find(typeName);
        if (id == _componentTypeIds.end() || excluded.test(id->second))
            continue;
        const std::string path = prefix + typeName;
        const rapidjson::Pointer pointer(path.c_str(), path.size());
        // RapidJSON asserts when an invalid pointer is resolved, so validity is tested first. A
        // malformed path then counts the same as a component absent from the file.
        const rapidjson::Value* object = pointer.IsValid() ? pointer.Get(*document) : nullptr;
        if (!object)
            continue;
        // The reader's keys are then looked up in the object found here.
        const ComponentJson::ResolvedObject resolved(path, *object);
        // The resolved object is a named local so that it stays alive through this call; an
        // unnamed temporary would be destroyed before the storage reads its keys.
        storage->Deserialize(entity, path);
    }
}

// Rebuilds the list of one entity's components for the editor. The signature only sizes the
// reservation; what goes in is decided by each storage's HasData. Entity 0 gives an empty list,
// which is still published and so replaces the previous entity's.
void ComponentManager::CollectEntityComponents(Entity entity, Signature signature)
{
    // Clearing and refilling makes the addresses published by the previous call stale, so a reader
    // has to take the new ones after each call.
    _entityComponentVariants.clear();
    _entityComponentVariants.reserve(signature.count());
    if (entity != 0)
    {
        for (std::size_t id = 0; id < MAX_COMPONENTS; ++id)
        {
            std::shared_ptr<ComponentStorage_Generic> storage = _componentStorages[id].lock();
            if (!storage || !storage->HasData(entity))
                continue;
            rttr::variant variant = storage->GetVariant(entity);
            // Storages that return no valid variant are left out, so the list can be shorter than
            // the entity's number of components.
            if (variant.is_valid())
                _entityComponentVariants.push_back({std::move(variant), static_cast<COMPONENTID>(id)});
        }
    }

    // The editor reads the list in place: publish its begin, end and end-of-room addresses.
    if (EditorHub* hub = EditorHub::Get())
    {
        // Taken after the list is complete, because an earlier push_back could have moved the
        // buffer. With 3 entries and room for 4, these are the start, the start plus 3 entries and
        // the start plus 4.
        const void* location[3] = {
            _entityComponentVariants.data(),
            _entityComponentVariants.data() + _entityComponentVariants.size(),
            _entityComponentVariants.data() + _entityComponentVariants.capacity()};
        // Only the three addresses are sent, 24 bytes with 8-byte pointers, and not the entries
        // themselves.
        hub->WriteData(location, sizeof(location), sizeof(location), Hdl_ENTITY_COMPONENTS, 1);
    }
}

// Finds the address of a reflected member so that a timeline can drive it directly. For example,
// an inner name "x" with an outer vector property and kind 3 gives the address of that vector's
// float x. Any mismatch gives null. The pointer leads into the component's own memory, so it must
// not be used once the component has been removed or moved.
void* ComponentManager::GetComponentPropertyPointer(Entity entity, COMPONENTID id, const std::string& propertyName,
                                                    const char* outerPropertyName, int kind)
{
    std::shared_ptr<ComponentStorage_Generic> storage = GetStorage(id);
    if (!storage || !storage->HasData(entity))
        return nullptr;
    rttr::variant component = storage->GetVariant(entity);
    if (!component.is_valid())
        return nullptr;
    // The variant holds T*; properties are registered on T.
    const rttr::type componentType = component.get_type().get_raw_type();

    rttr::variant outerValue;
    rttr::property property = componentType.get_property(propertyName);
    rttr::instance target = component;
    // A null and an empty outer name both mean that the property sits directly on the component.
    // An outer name the component does not have is no error either: the lookup falls back to
    // propertyName on the component itself.
    if (outerPropertyName && *outerPropertyName)
    {
        const rttr::property outer = componentType.get_property(outerPropertyName);
        if (outer.is_valid())
        {
            outerValue = outer.get_value(component);
            // Only a vector reached by reference can be a target inside the component.
            if (!outerValue.get_type().is_wrapper() ||
                outerValue.get_type().get_wrapped_type() != rttr::type::get<MathLib::Vector3D>())
                return nullptr;
            // This refers to the vector inside the component, not to a copy, which is what makes
            // the address found below usable for writing.
            const MathLib::Vector3D& vector = outerValue.get_wrapped_value<MathLib::Vector3D>();
            MathLib::Vector3D* vectorAddress = const_cast<MathLib::Vector3D*>(&vector);
            property = rttr::type::get<MathLib::Vector3D>().get_property(propertyName);
            if (!property.is_valid())
                return nullptr;
            if (kind < 1 || kind > 5)
                return nullptr;
            // The variant returned by get_value is a temporary, but the address taken from it is
            // that of the vector's member, so it stays good after the variant is destroyed.
            return ReferencedAddress(property.get_value(*vectorAddress), kind);
        }
    }
    // Reached when no outer property was named or the named one does not exist; property then
    // still holds the direct lookup on the component.
    if (!property.is_valid())
        return nullptr;
    if (kind < 1 || kind > 5)
        return nullptr;
    return ReferencedAddress(property.get_value(target), kind);
}

void ComponentManager::Clear()
{
    // Takes and drops one reference per storage; nothing lasting changes.
    for (auto& entry : _componentCollection)
    {
        std::shared_ptr<ComponentStorage_Generic> reference = entry.second;
        (void)reference;
    }
}

// RTTR runs this block during static initialisation, before main. The name table is constexpr, so
// it is ready by then. Index and enumerator are paired by hand, and each index must equal the
// enumerator's value, or the reflected name would differ from the one GetComponentIdValueName
// returns. A new id therefore needs a row in the table and a value here.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<COMPONENTID>("Components")(
        value(COMPONENT_ID_VALUE_NAMES[0], COMPONENT_NONE), value(COMPONENT_ID_VALUE_NAMES[1], COMPONENT_ENTITYINFO),
        value(COMPONENT_ID_VALUE_NAMES[2], COMPONENT_HEIRACHY), value(COMPONENT_ID_VALUE_NAMES[3], COMPONENT_TRANSFORM),
        value(COMPONENT_ID_VALUE_NAMES[4], COMPONENT_RECTTRANSFORM), value(COMPONENT_ID_VALUE_NAMES[5], COMPONENT_SPRITE),
        value(COMPONENT_ID_VALUE_NAMES[6], COMPONENT_LABEL), value(COMPONENT_ID_VALUE_NAMES[7], COMPONENT_MASK),
        value(COMPONENT_ID_VALUE_NAMES[8], COMPONENT_CAMERA), value(COMPONENT_ID_VALUE_NAMES[9], COMPONENT_ANIMATION),
        value(COMPONENT_ID_VALUE_NAMES[10], COMPONENT_TIMELINE), value(COMPONENT_ID_VALUE_NAMES[11], COMPONENT_RIGIDBODY),
        value(COMPONENT_ID_VALUE_NAMES[12], COMPONENT_COLLIDER), value(COMPONENT_ID_VALUE_NAMES[13], COMPONENT_SCRIPTABLE),
        value(COMPONENT_ID_VALUE_NAMES[14], COMPONENT_CRITTERAI),
        value(COMPONENT_ID_VALUE_NAMES[15], COMPONENT_PLAYERATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[16], COMPONENT_STAMINA), value(COMPONENT_ID_VALUE_NAMES[17], COMPONENT_UILOGIC),
        value(COMPONENT_ID_VALUE_NAMES[18], COMPONENT_BOUNCYATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[19], COMPONENT_CRUMBLINGATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[20], COMPONENT_POINTLIGHT),
        value(COMPONENT_ID_VALUE_NAMES[21], COMPONENT_UICONTROLLER),
        value(COMPONENT_ID_VALUE_NAMES[22], COMPONENT_LINEARMOVEMENTATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[23], COMPONENT_STAMINARECHARGEATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[24], COMPONENT_AITRIGGER), value(COMPONENT_ID_VALUE_NAMES[25], COMPONENT_MECHANIM),
        value(COMPONENT_ID_VALUE_NAMES[26], COMPONENT_PLAYERINPUT),
        value(COMPONENT_ID_VALUE_NAMES[27], COMPONENT_TRIGGERSWITCH),
        value(COMPONENT_ID_VALUE_NAMES[28], COMPONENT_STAMINADRAINATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[29], COMPONENT_LIGHTBALL),
        value(COMPONENT_ID_VALUE_NAMES[30], COMPONENT_LIGHTTRIGGER),
        value(COMPONENT_ID_VALUE_NAMES[31], COMPONENT_ATTACHATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[32], COMPONENT_STAMINAEXPATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[33], COMPONENT_PUSHFORCEATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[34], COMPONENT_AUDIOSOURCE),
        value(COMPONENT_ID_VALUE_NAMES[35], COMPONENT_BUBBLEPITATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[36], COMPONENT_STAMINABARUICONTROLLER),
        value(COMPONENT_ID_VALUE_NAMES[37], COMPONENT_PAUSEMENUUICONTROLLER),
        value(COMPONENT_ID_VALUE_NAMES[38], COMPONENT_GLOBALLIGHT),
        value(COMPONENT_ID_VALUE_NAMES[39], COMPONENT_EPISODELEVELDIRECTOR),
        value(COMPONENT_ID_VALUE_NAMES[40], COMPONENT_TILEMAP), value(COMPONENT_ID_VALUE_NAMES[41], COMPONENT_UNUSED_41),
        value(COMPONENT_ID_VALUE_NAMES[42], COMPONENT_UNUSED_42),
        value(COMPONENT_ID_VALUE_NAMES[43], COMPONENT_CAMERACONTROLLER),
        value(COMPONENT_ID_VALUE_NAMES[44], COMPONENT_DIALOGUE), value(COMPONENT_ID_VALUE_NAMES[45], COMPONENT_ROOM),
        value(COMPONENT_ID_VALUE_NAMES[46], COMPONENT_FADEEFFECT),
        value(COMPONENT_ID_VALUE_NAMES[47], COMPONENT_PARTICLEEMITTER),
        value(COMPONENT_ID_VALUE_NAMES[48], COMPONENT_SPOTLIGHT),
        value(COMPONENT_ID_VALUE_NAMES[49], COMPONENT_TOTEMATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[50], COMPONENT_DYNAMICBACKGROUND),
        value(COMPONENT_ID_VALUE_NAMES[51], COMPONENT_ANIMATIONATTRIBUTE),
        value(COMPONENT_ID_VALUE_NAMES[52], COMPONENT_PLAYERINVENTORY),
        value(COMPONENT_ID_VALUE_NAMES[53], COMPONENT_COLLECTIBLEITEM),
        value(COMPONENT_ID_VALUE_NAMES[54], COMPONENT_ROCKACTIVATION),
        value(COMPONENT_ID_VALUE_NAMES[55], COMPONENT_GLOBALLIGHTTRIGGER),
        value(COMPONENT_ID_VALUE_NAMES[56], COMPONENT_TRIGGERPLAYERTHOUGHT),
        value(COMPONENT_ID_VALUE_NAMES[57], COMPONENT_LIGHTPUFFS), value(COMPONENT_ID_VALUE_NAMES[58], COMPONENT_CONDITIONS));
}
