// Dense component storage: invariants under random use, refusals that keep it consistent,
// destruction of every held component exactly once.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace
{
    // A component that counts its live instances and can refuse to be written.
    struct cProbe : public Component
    {
        // Both constructors add one to live and the destructor takes one off, so live equals the
        // number of probes in existence. The copy constructor is written by hand because an
        // implicit one would not count, and declaring it leaves no implicit move constructor that
        // could slip past the count.
        cProbe() { ++live; }
        cProbe(const cProbe& other) : Component(other), value(other.value), text(other.text) { ++live; }
        ~cProbe() override { --live; }
        int value = 0;
        std::string text;
        static int live;
        // Read by the Serialize specialisation below. It is static and outlives a test, so a test
        // that sets it has to clear it again.
        static bool writerFails;
    };
    int cProbe::live = 0;
    bool cProbe::writerFails = false;

    // Adds nothing to Component; it only serves as a class that a probe storage must refuse to
    // copy from.
    struct cOther : public Component
    {
    };
}

COMPONENT_TYPE(cProbe);

template <>
bool Serialize<cProbe>(JsonWriter& writer, const cProbe& probe)
{
    // The object is written whole even when failure is reported, so the writer stays balanced and
    // the return value alone carries the refusal.
    writer.StartObject(true).Key("value", true).Int(probe.value).EndObject(true);
    return !cProbe::writerFails;
}
template <>
bool Deserialize<cProbe>(cProbe&, const std::string&)
{
    return true;
}

namespace
{
    // Sizes both the slot array and the entity table, which is why ExpectConsistent walks both
    // with it.
    constexpr std::size_t CAPACITY = 64;
    using ProbeStorage = ComponentStorage<cProbe, CAPACITY>;

    // Dense slots, inverse maps, count, and each entity's component at the address it had.
    void ExpectConsistent(const ProbeStorage& storage, const std::map<Entity, cProbe*>& expected)
    {
        ASSERT_EQ(storage.componentCount, expected.size());
        // With the lookups further down, equal counts rule out stray entries: if 1 and 2 are
        // expected but 3 is mapped as well, mapped is 3 and not 2.
        std::size_t mapped = 0;
        for (std::size_t entity = 0; entity < CAPACITY; ++entity)
            mapped += storage.entityToIndexMap[entity] != ProbeStorage::NO_SLOT;
        ASSERT_EQ(mapped, expected.size());
        for (std::size_t slot = 0; slot < CAPACITY; ++slot)
        {
            // Used slots form an unbroken prefix: with three components, slots 0 to 2 are filled
            // and 3 to 63 are null.
            ASSERT_EQ(storage.componentSlots[slot] != nullptr, slot < storage.componentCount) << "slot " << slot;
            // Zero stands for an empty slot here, so this helper can only check storages in which
            // entity 0 holds no component.
            ASSERT_EQ(storage.indexToEntityMap[slot] != 0, slot < storage.componentCount) << "slot " << slot;
        }
        for (const auto& [entity, address] : expected)
        {
            const std::uint32_t slot = storage.SlotOf(entity);
            ASSERT_LT(slot, storage.componentCount);
            ASSERT_EQ(storage.indexToEntityMap[slot], entity);
            // Comparing addresses shows that filling a hole moves the ownership of a component and
            // not the object, so pointers to other entities' components survive a removal.
            ASSERT_EQ(storage.componentSlots[slot], address) << "entity " << entity;
        }
    }
}

TEST(ComponentStorage, RandomAddRemoveCopyKeepsInvariants)
{
    // The fixed seed makes a failing run repeat step for step.
    std::mt19937 random(20240611u);
    {
        // The inner scope ends the storage's life before the final live count is checked.
        ProbeStorage storage;
        std::map<Entity, cProbe*> expected;
        for (int step = 0; step < 4000; ++step)
        {
            // Gives ids 1 to 63. Id 0 is left out because ExpectConsistent reads it as an empty
            // slot.
            const Entity entity = 1 + random() % (CAPACITY - 1);
            const bool has = expected.count(entity) != 0;
            switch (random() % 4)
            {
            case 0: // add (twice is a no-op)
                storage.AddData(entity);
                // For an entity that already has a component the model keeps the old address, so
                // the check after the switch also proves that the second add did not replace it.
                if (!has)
                    expected[entity] = static_cast<cProbe*>(storage.GetData(entity));
                break;
            case 1: // remove, or destroy the entity
                // RemoveData is called only for an entity that has a component, since it asserts
                // otherwise; EntityDestroyed is tried both ways.
                if (has)
                {
                    if (random() % 2)
                        storage.RemoveData(entity);
                    else
                        storage.EntityDestroyed(entity);
                    expected.erase(entity);
                }
                else
                    storage.EntityDestroyed(entity);
                break;
            case 2: // copy from a component outside the storage
            {
                // The source counts towards live too, but it dies with this block, before live is
                // compared with the model.
                cProbe source;
                source.value = step;
                source.text = "step " + std::to_string(step);
                // Also works for an entity without a component, which then gains one; nothing is
                // added beforehand.
                storage.CopyData(entity, source);
                cProbe* stored = storage.GetTyped(entity);
                ASSERT_NE(stored, &source);
                ASSERT_EQ(stored->value, step);
                expected[entity] = stored; // a copy may give the component a new address
                break;
            }
            case 3: // copy from the entity's own component
                if (has)
                {
                    // Source and target are one object here, so a copy that let go of the old
                    // component before reading it would lose this value.
                    const int before = storage.GetTyped(entity)->value;
                    storage.CopyData(entity, *storage.GetData(entity));
                    ASSERT_EQ(storage.GetTyped(entity)->value, before);
                    expected[entity] = storage.GetTyped(entity);
                }
                break;
            }
            ASSERT_EQ(storage.HasData(entity), expected.count(entity) != 0);
            ExpectConsistent(storage, expected);
            // A fatal assertion inside the helper returns only from the helper; without this test
            // the loop would run on with a broken storage.
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_EQ(cProbe::live, static_cast<int>(expected.size()));
        }
    }
    EXPECT_EQ(cProbe::live, 0) << "the storage destroys what it holds exactly once";
}

TEST(ComponentStorage, RemovalSwapsTheLastSlotIntoTheHole)
{
    ComponentStorage<cTransform, 256> storage;
    storage.AddData(10); // A
    storage.AddData(20); // B
    storage.AddData(30); // C
    Component* c = storage.GetData(30);
    // The slots are A 0, B 1, C 2. Removing A empties slot 0, C moves there from slot 2, and B
    // stays in slot 1.
    storage.RemoveData(10);
    EXPECT_EQ(storage.componentCount, 2u);
    EXPECT_EQ(storage.SlotOf(30), 0u);
    EXPECT_EQ(storage.SlotOf(20), 1u);
    EXPECT_EQ(storage.GetData(30), c);
    EXPECT_EQ(storage.GetData(10), nullptr);
    EXPECT_EQ(storage.GetData(0), nullptr);
    EXPECT_EQ(storage.SlotOf(10), storage.NO_SLOT);
    // Valid ids run from 0 to 255, so 256 is the first one outside.
    EXPECT_EQ(storage.GetData(256), nullptr) << "an id outside the table has nothing";
    EXPECT_EQ(storage.GetData(100000), nullptr);
}

TEST(ComponentStorage, MisuseIsRefusedAndLeavesTheStorageIntact)
{
    ProbeStorage storage;
    storage.AddData(1);
    storage.AddData(2);
    cProbe* first = storage.GetTyped(1);
    cProbe* second = storage.GetTyped(2);
    first->value = 11;

    {
        // Each block has its own watch, so its count covers that misuse alone.
        TestSupport::AssertionWatch watch;
        storage.RemoveData(3); // has none: another entity's component must survive
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_NE(watch.LastCondition().find("Component Does not exist but trying to unregister"), std::string::npos);
    }
    {
        TestSupport::AssertionWatch watch;
        // Taken before the extra probe is built: live goes from 2 to 3 and must be back at 2 after
        // the refusal.
        const int liveBefore = cProbe::live;
        EXPECT_FALSE(storage.InsertData(1, std::make_unique<cProbe>())); // already has one
        EXPECT_EQ(watch.Fired(), 1u);
        EXPECT_NE(watch.LastCondition().find("Component already exists"), std::string::npos);
        EXPECT_EQ(cProbe::live, liveBefore) << "the refused component is freed";
    }
    {
        TestSupport::AssertionWatch watch;
        cOther other;
        // Entity 2 has a probe and entity 5 has none. Both calls must assert, and the check at the
        // end shows that 5 did not gain an empty component.
        storage.CopyData(2, other); // another class: nothing copied
        storage.CopyData(5, other);
        EXPECT_EQ(watch.Fired(), 2u);
    }
    storage.AddData(1); // already has one: nothing happens
    ExpectConsistent(storage, {{1, first}, {2, second}});
    EXPECT_EQ(first->value, 11);
}

TEST(ComponentStorage, NeverStoresPastItsCapacityOrOutsideItsTable)
{
    // The entity table has one entry per slot: ids 0 to 3 fill it, and 4 is outside it.
    ComponentStorage<cProbe, 4> storage;
    for (Entity e = 0; e < 4; ++e)
        storage.AddData(e);
    // Starts after the four valid adds, so only the refusals are counted.
    TestSupport::AssertionWatch watch;
    storage.AddData(4);
    EXPECT_FALSE(storage.InsertData(4000000000u, std::make_unique<cProbe>()));
    EXPECT_EQ(watch.Fired(), 2u);
    EXPECT_EQ(storage.componentCount, 4u);
    EXPECT_FALSE(storage.HasData(4));
    EXPECT_EQ(cProbe::live, 4) << "the refused component is freed";
}

TEST(ComponentStorage, SerializeReportsAbsentAndBrokenWriters)
{
    // Writer and document are reached through static functions, so the lock is held for the whole
    // test.
    auto lock = Serializer::LockShared();
    Serializer::ResetWriter();
    JsonWriter& writer = *Serializer::GetWriter();
    writer.StartObject(true);
    ProbeStorage storage;
    {
        TestSupport::AssertionWatch watch;
        // A missing component is an ordinary false without an assertion, unlike the failing writer
        // below.
        EXPECT_FALSE(storage.Serialize(9));
        EXPECT_EQ(watch.Fired(), 0u);
    }
    storage.AddData(9);
    // The storage writes only the value, so its key has to be in place first.
    writer.Key("first", true);
    EXPECT_TRUE(storage.Serialize(9));
    cProbe::writerFails = true;
    TestSupport::AssertionWatch watch;
    writer.Key("second", true);
    EXPECT_FALSE(storage.Serialize(9));
    EXPECT_EQ(watch.Fired(), 1u);
    // The checks since the flag was set are EXPECT ones, so a failure there cannot skip this
    // reset.
    cProbe::writerFails = false;
    EXPECT_NE(watch.LastCondition().find("Serialize function for this component was not properly declared"),
              std::string::npos);
}

TEST(ComponentStorage, VariantHoldsTheStoredComponentTypedAsItsClass)
{
    ComponentStorage<cSprite, 256> storage;
    // A missing component gives a valid variant holding a null cSprite*, not an empty variant, so
    // the type can still be read from it.
    rttr::variant absent = storage.GetVariant(4);
    EXPECT_TRUE(absent.is_valid());
    EXPECT_EQ(absent.get_type(), rttr::type::get<cSprite*>());
    EXPECT_EQ(absent.get_value<cSprite*>(), nullptr);

    storage.AddData(4);
    rttr::variant present = storage.GetVariant(4);
    EXPECT_EQ(present.get_type(), rttr::type::get<cSprite*>());
    EXPECT_EQ(static_cast<Component*>(present.get_value<cSprite*>()), storage.GetData(4));
    // The cast to Component* above may adjust the address; going through void* compares the raw
    // addresses.
    EXPECT_EQ(static_cast<void*>(present.get_value<cSprite*>()), static_cast<void*>(storage.GetData(4)))
        << "Component is the first base, so both pointers are one address";
}
