// Registration, by-id operations, whole-entity JSON and reflection access of the component
// manager.

#include "Architecture/ECS/ComponentManager.h"
#include "EditorHub/EditorHub.h"
#include "GameComponents/AllComponents.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>


namespace
{
    // Compares exactly, with no tolerance. The light colour checked with it has been through JSON
    // text, so values such as 0.1f must come back bit for bit the same for the round trip to pass.
    bool SameVector(const MathLib::Vector4D& a, const MathLib::Vector4D& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
}

namespace
{
    // The type table: id, type name, position in the registration order.
    struct TypeRow
    {
        COMPONENTID id;
        const char* name;
    };

    // Builds one world-mode manager on the first call and hands the same one to every later
    // caller. It is not freed, so components added by one caller are still there for the next one
    // in the same process.
    ComponentManager& WorldManager()
    {
        static ComponentManager* manager = [] {
            auto* m = new ComponentManager();
            m->RegisterAllComponents(COMPONENT_MODE_WORLD);
            return m;
        }();
        return *manager;
    }

    // The capacity is a template argument of the storage, not a value to read, so each known size
    // is tried with a cast. A storage of another size, or none, gives 0, which matches neither
    // expected capacity.
    std::size_t CapacityOf(ComponentManager& manager)
    {
        auto transforms = manager.GetStorage(COMPONENT_TRANSFORM);
        if (std::dynamic_pointer_cast<ComponentStorage<cTransform, 3001>>(transforms))
            return 3001;
        if (std::dynamic_pointer_cast<ComponentStorage<cTransform, 256>>(transforms))
            return 256;
        return 0;
    }
}

// Registers everything in a fresh manager for each mode and checks that the name, id and storage
// tables agree with each other. Ids are compared with literal numbers as well, so renumbering the
// enumeration fails here.
TEST(ComponentRegistration, FixedIdsNamesAndCapacities)
{
    // The names must match letter for letter, because the same strings are the member keys in an
    // entity's JSON. Changing a spelling would stop existing text from being read.
    const std::vector<TypeRow> spotChecks = {
        {COMPONENT_ENTITYINFO, "class cEntityInfo"},   {COMPONENT_HEIRACHY, "class cHeirachy"},
        {COMPONENT_TRANSFORM, "class cTransform"},     {COMPONENT_SPRITE, "class cSprite"},
        {COMPONENT_TILEMAP, "class cTilemap"},         {COMPONENT_CAMERACONTROLLER, "class cCameraController"},
        {COMPONENT_STAMINARECHARGEATTRIBUTE, "class cStaminaRechargeAtrribute"},
        {COMPONENT_CONDITIONS, "class cConditions"},
    };
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        ComponentManager manager;
        manager.RegisterAllComponents(mode);
        EXPECT_EQ(manager._componentCollection.size(), REGISTERED_COMPONENT_COUNT);
        // Only mode 1 gets the small storages; modes 0 and 2 both get 3001.
        EXPECT_EQ(CapacityOf(manager), mode == 1 ? 256u : 3001u);
        for (const TypeRow& row : spotChecks)
        {
            EXPECT_EQ(manager._componentTypeNames[row.id], row.name);
            EXPECT_EQ(manager._componentTypeIds.at(row.name), row.id);
            // The per-id table holds weak pointers and the collection owns the storages. Both must
            // lead to the same object, or access by id and access by name would see different
            // data.
            EXPECT_EQ(manager._componentStorages[row.id].lock(), manager._componentCollection.at(row.name));
        }
        // An id without a type must look free in all three tables: empty name, expired storage and
        // a set bit in the free mask.
        for (std::size_t id : {0u, 41u, 42u, 59u, 63u})
        {
            EXPECT_TRUE(manager._componentTypeNames[id].empty()) << id;
            EXPECT_TRUE(manager._componentStorages[id].expired()) << id;
            EXPECT_TRUE(manager._freeComponentIds.test(id)) << id;
        }
        EXPECT_EQ(manager.GetComponentId<cSprite>(), 5);
        EXPECT_EQ(manager.GetComponentId<cConditions>(), 58);
        // Every id that names a type names exactly one, and its name is "class " + class.
        std::size_t named = 0;
        // Scans the whole table instead of the rows above. A type registered under a second id
        // would raise this count above the registered total although the collection, keyed by
        // name, stayed the same size. Searching backwards from position 0 can match only at the
        // start, so it works as a prefix test.
        for (std::size_t id = 0; id < MAX_COMPONENTS; ++id)
            if (!manager._componentTypeNames[id].empty())
            {
                ++named;
                EXPECT_EQ(manager._componentTypeNames[id].rfind("class c", 0), 0u);
            }
        EXPECT_EQ(named, REGISTERED_COMPONENT_COUNT);
    }
}

TEST(ComponentRegistration, RefusalsLeaveTheManagerUnchanged)
{
    ComponentManager manager;
    manager.RegisterAllComponents(0);
    // Holding this pointer keeps the first storage alive, so a replacement could not be allocated
    // at the same address and pass the comparison below unnoticed.
    auto firstTransforms = manager._componentCollection.at("class cTransform");
    const auto freeBefore = manager._freeComponentIds;

    manager.RegisterAllComponents(0); // every id taken already
    manager.RegisterComponent<cSprite, 3001>(COMPONENT_TILEMAP); // id taken by another type
    manager.RegisterComponent<cSprite, 3001>(COMPONENT_UNUSED_41); // type registered already
    manager.RegisterComponent<cSprite, 3001>(static_cast<COMPONENTID>(64)); // outside the tables

    EXPECT_EQ(manager._componentCollection.size(), REGISTERED_COMPONENT_COUNT);
    EXPECT_EQ(manager._componentCollection.at("class cTransform"), firstTransforms);
    EXPECT_EQ(manager._componentTypeNames[COMPONENT_TILEMAP], "class cTilemap");
    EXPECT_TRUE(manager._componentTypeNames[41].empty());
    // The mask must be unchanged too: a call refused because its type is known already must not
    // use up the free id it asked for.
    EXPECT_EQ(manager._freeComponentIds, freeBefore);
    EXPECT_EQ(manager.GetComponentId<cSprite>(), COMPONENT_SPRITE);
}

// The two look-ups fail differently: asking for the id throws, while asking for a component raises
// one assertion and returns null.
TEST(ComponentRegistration, UnregisteredClassFailsTheLookUp)
{
    ComponentManager empty;
    EXPECT_THROW(empty.GetComponentId<cTransform>(), std::out_of_range);
    TestSupport::AssertionWatch watch;
    EXPECT_EQ(empty.GetComponent<cTransform>(1), nullptr);
    EXPECT_EQ(watch.Fired(), 1u);
    EXPECT_NE(watch.LastCondition().find("Component is not registered yet"), std::string::npos);
    // A failed look-up must not add an entry, as indexing a map with a missing key would.
    EXPECT_TRUE(empty._componentCollection.empty());
}

// The display names here are separate from the type names used as JSON keys.
TEST(ComponentRegistration, ComponentsEnumeration)
{
    const rttr::enumeration components = rttr::type::get_by_name("Components").get_enumeration();
    ASSERT_TRUE(components.is_valid());
    EXPECT_EQ(components.get_values().size(), COMPONENT_ID_COUNT);
    EXPECT_EQ(std::string(components.value_to_name(COMPONENT_TRIGGERPLAYERTHOUGHT)), "TriggerPlayerThoughts Component");
    EXPECT_EQ(std::string(components.value_to_name(COMPONENT_LINEARMOVEMENTATTRIBUTE)), "LinearMovement Component");
    EXPECT_EQ(std::string(components.value_to_name(COMPONENT_FADEEFFECT)), "Fade Effect Component");
    // A value missing from the enumeration converts to an empty name. This component has a storage
    // and a type name, yet it is not listed here.
    EXPECT_TRUE(std::string(components.value_to_name(COMPONENT_HEIRACHY)).empty());
}

TEST(ComponentManagerById, AddRemoveAndDestroy)
{
    ComponentManager manager;
    manager.RegisterAllComponents(0);
    // None of these ids has a storage behind it, and 200 is far past the last id in use. Adding
    // and removing must both ignore them.
    for (COMPONENTID none : {COMPONENT_NONE, COMPONENT_UNUSED_41, COMPONENT_UNUSED_42, static_cast<COMPONENTID>(200)})
    {
        manager.AddComponent(5, none);
        manager.RemoveComponent(5, none);
    }
    // Every storage is searched, since a wrongly mapped id could have put the component in another
    // type's storage.
    for (auto& entry : manager._componentCollection)
        EXPECT_FALSE(entry.second->HasData(5)) << entry.first;

    manager.AddComponent(5, COMPONENT_TRANSFORM);
    manager.AddComponent(5, COMPONENT_SPRITE);
    cTransform* transform = manager.GetComponent<cTransform>(5);
    transform->localRotation = 2.0f;
    manager.AddComponent(5, COMPONENT_TRANSFORM); // already has one: unchanged
    // Address and value are both needed: a new object would change the address, while resetting
    // the old one in place would keep the address but lose the rotation of 2.
    EXPECT_EQ(manager.GetComponent<cTransform>(5), transform);
    EXPECT_EQ(transform->localRotation, 2.0f);

    // Entity 6 is the control: it must keep its transform when entity 5 is destroyed.
    manager.AddComponent(6, COMPONENT_TRANSFORM);
    manager.RemoveComponent(5, COMPONENT_SPRITE);
    EXPECT_EQ(manager.GetComponent<cSprite>(5), nullptr);
    {
        // Removing a component the entity does not have raises exactly one assertion. The watch is
        // scoped so that it counts this call alone.
        TestSupport::AssertionWatch watch;
        manager.RemoveComponent(5, COMPONENT_SPRITE); // gone already
        EXPECT_EQ(watch.Fired(), 1u);
    }
    manager.EntityDestroyed(5);
    manager.EntityDestroyed(99); // no components: nothing happens
    EXPECT_EQ(manager.GetComponent<cTransform>(5), nullptr);
    EXPECT_NE(manager.GetComponent<cTransform>(6), nullptr);
    manager.Clear();
    // Clear does not empty the storages: entity 6 still has its transform afterwards.
    EXPECT_NE(manager.GetComponent<cTransform>(6), nullptr);
}

// In prefab mode the capacity must be spelled out as 256 in each typed call, so that it matches
// the registered storage.
TEST(ComponentManagerById, TypedInsertAndPrefabCapacity)
{
    ComponentManager prefabs;
    prefabs.RegisterAllComponents(COMPONENT_MODE_PREFAB);
    auto info = std::make_unique<cEntityInfo>(3, "Rock");
    // Taken before the move empties the owning pointer. Finding this address again through both
    // the typed and the untyped look-up shows that the storage took over the object itself and
    // made no copy.
    cEntityInfo* raw = info.get();
    EXPECT_TRUE((prefabs.InsertComponent<cEntityInfo, 256>(3, std::move(info))));
    EXPECT_EQ((prefabs.GetComponent<cEntityInfo, 256>(3)), raw);
    EXPECT_EQ(prefabs.GetStorage(COMPONENT_ENTITYINFO)->GetData(3), raw);
}

namespace
{
    // Uses the one shared writer, so the caller must hold the serializer lock. The root object is
    // opened here but not closed here; the returned text is still complete, and an entity with
    // nothing to write gives "{}".
    std::string WriteEntity(ComponentManager& manager, Entity entity, Signature excluded = {})
    {
        Serializer::ResetWriter();
        JsonWriter& writer = *Serializer::GetWriter();
        writer.StartObject(true);
        manager.SerializeEntity(entity, excluded);
        return writer.GetString();
    }

    // Replaces the shared document, so the caller must hold the lock here as well. A failed
    // assertion leaves only this helper: the test is marked as failed but carries on after the
    // call.
    void LoadDocument(const std::string& text)
    {
        Serializer::ResetDocument();
        ASSERT_TRUE(Serializer::ParseJson(*Serializer::GetDocument(), text));
    }
}

// Writes entity 12 from a large-capacity manager and reads it into entity 3 of a small one, which
// shows that the text depends on neither the entity number nor the capacity.
TEST(ComponentManagerJson, EntityWrittenInAscendingIdOrderAndReadBackEqual)
{
    // The writer and the document are shared state, so the lock is held from the first write to
    // the last read.
    auto lock = Serializer::LockShared();
    ComponentManager source;
    source.RegisterAllComponents(0);
    const Entity e = 12;
    // Added out of id order on purpose.
    source.AddComponent(e, COMPONENT_SPOTLIGHT);
    source.AddComponent(e, COMPONENT_SPRITE);
    source.AddComponent(e, COMPONENT_TRANSFORM);
    source.AddComponent(e, COMPONENT_ENTITYINFO);
    source.AddComponent(e, COMPONENT_CONDITIONS); // id after the two ids without a type
    source.AddComponent(e, COMPONENT_RECTTRANSFORM);
    source.AddComponent(e, COMPONENT_CAMERA);
    source.AddComponent(e, COMPONENT_HEIRACHY);
    source.AddComponent(e, COMPONENT_POINTLIGHT);
    source.AddComponent(e, COMPONENT_GLOBALLIGHT);
    source.AddComponent(e, COMPONENT_AITRIGGER);

    cTransform* t = source.GetComponent<cTransform>(e);
    t->SetLocalPosition(MathLib::Vector3D(2.0f, -3.5f, 1.0f));
    t->SetLocalScale(MathLib::Vector3D(0.5f, 2.0f, 0.0f));
    t->SetLocalRotation(0.25f);
    source.GetComponent<cHeirachy>(e)->parent = 4;
    source.GetComponent<cHeirachy>(e)->rightSibling = 9;
    source.GetComponent<cPointLight>(e)->Radius = 7.5f;
    source.GetComponent<cPointLight>(e)->Visible = false;
    source.GetComponent<cSpotLight>(e)->LightColor = MathLib::Vector4D(0.1f, 0.2f, 0.3f, 0.4f);
    source.GetComponent<cGlobalLight>(e)->LightsBlendMode = ADDITIVE;
    cCamera* camera = source.GetComponent<cCamera>(e);
    camera->SetOrthographicSize(2.0f);
    camera->playerEntity.Setter(7);
    camera->SetApplyCulling(false);

    const std::string text = WriteEntity(source, e);
    const std::vector<std::string> order = {"class cHeirachy", "class cTransform", "class cRectTransform",
                                            "class cSprite",   "class cCamera",    "class cPointLight",
                                            "class cAITrigger", "class cGlobalLight", "class cSpotLight",
                                            "class cConditions"};
    // Zero is a fair start because the text opens with a brace, so the first key already lies
    // beyond it. Each key must then come strictly after the previous one.
    std::size_t last = 0;
    for (const std::string& key : order)
    {
        const std::size_t at = text.find("\"" + key + "\"");
        ASSERT_NE(at, std::string::npos) << key << "\n" << text;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // Entity info is left out even though nothing was excluded.
    EXPECT_EQ(text.find("cEntityInfo"), std::string::npos);
    // A component with no members to write still gets an empty object. The key alone records its
    // presence, and reading it back creates the component.
    EXPECT_NE(text.find("\"class cAITrigger\": {}"), std::string::npos) << text;

    LoadDocument(text);
    ComponentManager target;
    target.RegisterAllComponents(1);
    std::vector<Entity*> fixups;
    // The reader adds handle addresses to whatever list this global points to. It must be set
    // before reading and reset afterwards, because the list is local to this test.
    _currentHandleFixups = &fixups;
    // The prefix ends in a slash, and the type name is appended to it to form the path of each
    // component.
    target.DeserializeEntity(3, "/", {});
    _currentHandleFixups = nullptr;

    const cTransform* r = target.GetComponent<cTransform, 256>(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->localPosition, t->localPosition);
    EXPECT_EQ(r->localScale, t->localScale);
    EXPECT_EQ(r->localRotation, t->localRotation);
    EXPECT_EQ(r->globalPosition, t->globalPosition);
    EXPECT_EQ(r->globalScale, t->globalScale);
    EXPECT_EQ(r->globalRotation, t->globalRotation);
    // Parent and sibling come back as the plain numbers 4 and 9 and are not put in the fix-up
    // list, which ends up with a single entry.
    EXPECT_EQ((target.GetComponent<cHeirachy, 256>(3)->parent), 4u);
    EXPECT_EQ((target.GetComponent<cHeirachy, 256>(3)->rightSibling), 9u);
    EXPECT_EQ((target.GetComponent<cPointLight, 256>(3)->Radius), 7.5f);
    EXPECT_FALSE((target.GetComponent<cPointLight, 256>(3)->Visible));
    EXPECT_TRUE(SameVector((target.GetComponent<cSpotLight, 256>(3)->LightColor), MathLib::Vector4D(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_EQ((target.GetComponent<cGlobalLight, 256>(3)->LightsBlendMode), ADDITIVE);
    const cCamera* readCamera = target.GetComponent<cCamera, 256>(3);
    EXPECT_EQ(readCamera->orthographicSize, 2.0f);
    // Reading must also pass the size and the culling flag on to the inner camera object;
    // restoring only the component's own fields would leave it at its defaults.
    EXPECT_EQ(readCamera->camera->zoom, 2.0f);
    EXPECT_FALSE(readCamera->camera->cullingEnabled);
    EXPECT_EQ(readCamera->playerEntity.handleID, 7u);
    ASSERT_EQ(fixups.size(), 1u);
    // The list holds the address inside the stored component, so translating an entry changes the
    // handle in place. The entry is usable only while that component exists. Until then the handle
    // keeps the number from the text, 7.
    EXPECT_EQ(fixups[0], &readCamera->playerEntity.handleID) << "handles read are listed for translation";
    EXPECT_NE((target.GetComponent<cAITrigger, 256>(3)), nullptr);
    EXPECT_EQ((target.GetComponent<cEntityInfo, 256>(3)), nullptr) << "the entity record reads its own info";
}

// Exclusion works in both directions: an excluded component is neither written nor read, even when
// its member is present.
TEST(ComponentManagerJson, ExclusionsAndAbsentMembers)
{
    auto lock = Serializer::LockShared();
    ComponentManager manager;
    manager.RegisterAllComponents(0);
    manager.AddComponent(1, COMPONENT_TRANSFORM);
    manager.AddComponent(1, COMPONENT_POINTLIGHT);
    manager.AddComponent(1, COMPONENT_ENTITYINFO);

    Signature skipLight;
    skipLight.set(COMPONENT_POINTLIGHT);
    const std::string text = WriteEntity(manager, 1, skipLight);
    EXPECT_EQ(text.find("cPointLight"), std::string::npos);
    EXPECT_NE(text.find("class cTransform"), std::string::npos);

    Signature infoOnly;
    infoOnly.set(COMPONENT_ENTITYINFO);
    ComponentManager bare;
    bare.RegisterAllComponents(0);
    bare.AddComponent(2, COMPONENT_ENTITYINFO);
    // With its only component excluded, the entity still yields a valid empty object.
    EXPECT_EQ(WriteEntity(bare, 2, infoOnly), "{}");

    LoadDocument(R"({"Contents":{"ENTITY 3":{
        "class cEntityInfo":{"Entity Name":"Ignored"},
        "class cTransform":{"Position":[4.0,5.0,1.0]},
        "class cPointLight":{"Radius":3.0},
        "class cUnknown":{}}}})");
    ComponentManager target;
    target.RegisterAllComponents(0);
    // Present before the read and absent from the document, to show that reading adds to an entity
    // and does not clear it first.
    target.AddComponent(8, COMPONENT_SPRITE);
    Signature skipTransform;
    skipTransform.set(COMPONENT_TRANSFORM);
    // The entity number in the path only locates the data; the components go to entity 8. The
    // member with an unknown type name is passed over.
    target.DeserializeEntity(8, "/Contents/ENTITY 3/", skipTransform);
    EXPECT_EQ(target.GetComponent<cTransform>(8), nullptr);
    EXPECT_EQ(target.GetComponent<cEntityInfo>(8), nullptr);
    ASSERT_NE(target.GetComponent<cPointLight>(8), nullptr);
    EXPECT_EQ(target.GetComponent<cPointLight>(8)->Radius, 3.0f);
    EXPECT_EQ(target.GetComponent<cPointLight>(8)->Constant, 5.0f) << "absent keys keep their value";
    EXPECT_NE(target.GetComponent<cSprite>(8), nullptr) << "a component without a member stays";
}

TEST(ComponentManagerReflection, ListsComponentsInIdOrderAndPublishesTheList)
{
    // The hub lives on the stack, so it must be cleaned up and taken out as the instance before
    // the test ends, or the global pointer would outlive it.
    EditorHub hub;
    EditorHub::SetInstance(&hub);
    ComponentManager manager;
    manager.RegisterAllComponents(0);
    manager.AddComponent(2, COMPONENT_COLLIDER);
    manager.AddComponent(2, COMPONENT_TRANSFORM);
    manager.AddComponent(2, COMPONENT_SPRITE);
    Signature signature;
    // Bits are component ids. They are set as 12, 3, 5 and the components are added in that mixed
    // order too, yet the list must come out as 3, 5, 12.
    signature.set(12).set(3).set(5);
    manager.CollectEntityComponents(2, signature);
    const auto& list = manager.GetEntityComponentVariants();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, COMPONENT_TRANSFORM);
    EXPECT_EQ(list[1].id, COMPONENT_SPRITE);
    EXPECT_EQ(list[2].id, COMPONENT_COLLIDER);
    // The variant wraps a pointer to the stored component, so edits made through it reach the real
    // data.
    EXPECT_EQ(list[1].variant.get_value<cSprite*>(), manager.GetComponent<cSprite>(2));

    // Handle 8 holds the list's begin, end and end-of-room addresses.
    using Entry = std::decay_t<decltype(list[0])>;
    auto publishedRange = [&hub] {
        void* data = nullptr;
        EXPECT_TRUE(hub.ReadData(data, Hdl_ENTITY_COMPONENTS, false, false, 1));
        const Entry* const* pointers = static_cast<const Entry* const*>(data);
        return std::make_pair(pointers[0], pointers[1]);
    };
    auto [first, last] = publishedRange();
    // The published range starts at the list's own storage, so readers see the manager's list and
    // not a copy. They must fetch the range again after each collection.
    EXPECT_EQ(first, list.data());
    EXPECT_EQ(last - first, 3);

    manager.CollectEntityComponents(0, {});
    EXPECT_TRUE(manager.GetEntityComponentVariants().empty());
    std::tie(first, last) = publishedRange();
    // Only equality is checked, since the begin address of an empty list may or may not be null.
    EXPECT_EQ(first, last) << "an empty list is published for entity 0";

    hub.Cleanup();
    EditorHub::SetInstance(nullptr);
}

// Runs on the shared world manager, so what is added to entity 30 stays there after the test.
TEST(ComponentManagerReflection, PropertyAddressesPointIntoTheStoredComponent)
{
    ComponentManager& manager = WorldManager();
    manager.AddComponent(30, COMPONENT_TRANSFORM);
    manager.AddComponent(30, COMPONENT_POINTLIGHT);
    cTransform* transform = manager.GetComponent<cTransform>(30);

    // A write through the reflected property is seen by GetData.
    rttr::variant variant = manager.GetStorage(COMPONENT_TRANSFORM)->GetVariant(30);
    // The variant holds a pointer, so the pointer is stripped from its type before the property is
    // looked up on the class.
    const rttr::property rotation = variant.get_type().get_raw_type().get_property("LocalRotation");
    ASSERT_TRUE(rotation.is_valid());
    // Reference-bound properties are written with a reference to the new value.
    float newRotation = 1.5f;
    EXPECT_TRUE(rotation.set_value(variant, std::ref(newRotation)));
    EXPECT_EQ(static_cast<cTransform*>(manager.GetStorage(COMPONENT_TRANSFORM)->GetData(30))->localRotation, 1.5f);

    // Kind 3 is the one accepted for float fields. The caller gets a bare address and writes
    // through it directly, which is why the kind has to match the field's real type.
    auto* radius = static_cast<float*>(manager.GetComponentPropertyPointer(30, COMPONENT_POINTLIGHT, "Radius", nullptr, 3));
    ASSERT_NE(radius, nullptr);
    *radius = 42.0f;
    EXPECT_EQ(manager.GetComponent<cPointLight>(30)->Radius, 42.0f);

    // Through an outer vector property, and with an empty or unknown outer name.
    auto* y = static_cast<float*>(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "y", "LocalPosition", 3));
    // The outer name picks the vector and the inner name its member, giving an address inside the
    // stored component and not inside a temporary copy of the vector.
    EXPECT_EQ(y, &transform->localPosition.y);
    EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "LocalRotation", "", 3),
              &transform->localRotation);
    // An outer name that is not found does not fail the look-up: the property is then searched for
    // on the component itself, just as with an empty name.
    EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "LocalRotation", "NoSuchVector", 3),
              &transform->localRotation);

    // The field exists and is found with kind 3, so the null here comes from the kind alone.
    for (int kind : {0, 6, 7, 8})
        EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "LocalRotation", nullptr, kind), nullptr);
    // A field of another type than the kind's would be written with the wrong size.
    for (int kind : {1, 2, 4, 5})
    {
        EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "LocalRotation", nullptr, kind), nullptr);
        // The type check applies to the inner member as well when an outer vector is named.
        EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "y", "LocalPosition", kind), nullptr);
    }
    EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_TRANSFORM, "NoSuchField", nullptr, 3), nullptr);
    // Entity 31 was given no transform here, and the next id has no type. Both must give null
    // instead of an address.
    EXPECT_EQ(manager.GetComponentPropertyPointer(31, COMPONENT_TRANSFORM, "LocalRotation", nullptr, 3), nullptr);
    EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_UNUSED_41, "LocalRotation", nullptr, 3), nullptr);
    // A property read by copy has no member address.
    manager.AddComponent(30, COMPONENT_ENTITYINFO);
    // Such a getter returns a temporary, and an address into it would dangle as soon as the call
    // ended, so null is the answer.
    EXPECT_EQ(manager.GetComponentPropertyPointer(30, COMPONENT_ENTITYINFO, "entityName", nullptr, 1), nullptr);
}
