/*
 * Keeps the live tag wrappers in one process-wide list, so that a change to a tag slot reaches the
 * wrappers that use it. Constructors join the list and the destructor leaves it; copying takes
 * over the tag but not the place in the list. Renaming, invalidating and removing a slot each walk
 * the whole list under the same mutex that guards joining and leaving.
 */
#include "GameComponents/Core/EntityTagWrapper.h"

#include <rttr/registration>

#include <mutex>
#include <vector>

// Every live wrapper, in no particular order. Wrappers are made and destroyed on the loader
// and scene-load threads too.
struct EntityTagRegistry
{
    static std::mutex& Mutex()
    {
        // Created on first use, so a wrapper constructed during static initialisation finds it
        // ready.
        static std::mutex mutex;
        return mutex;
    }

    static std::vector<EntityTagWrapper*>& Instances()
    {
        static std::vector<EntityTagWrapper*> instances;
        return instances;
    }

    static void Join(EntityTagWrapper* wrapper)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        auto& instances = Instances();
        wrapper->_registrySlot = instances.size();
        instances.push_back(wrapper);
    }

    // The last wrapper takes the leaving one's place: a world of n entities unloads in n steps.
    static void Leave(EntityTagWrapper* wrapper)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        auto& instances = Instances();
        const std::size_t slot = wrapper->_registrySlot;
        if (slot >= instances.size() || instances[slot] != wrapper)
            return;
        // With three wrappers, when the one at place 0 leaves, the one from place 2 moves to 0 and
        // the list shrinks to two. A wrapper that is itself the last is written over itself and
        // popped.
        EntityTagWrapper* last = instances.back();
        instances[slot] = last;
        last->_registrySlot = slot;
        instances.pop_back();
    }
};

EntityTagWrapper::EntityTagWrapper() { EntityTagRegistry::Join(this); }

EntityTagWrapper::EntityTagWrapper(const EntityTagWrapper& other)
    : currentTag(other.currentTag), bitsetIndex(other.bitsetIndex)
{
    EntityTagRegistry::Join(this);
}

EntityTagWrapper& EntityTagWrapper::operator=(const EntityTagWrapper& other)
{
    // _registrySlot is not copied, because this wrapper keeps its own place in the list.
    std::lock_guard<std::mutex> lock(EntityTagRegistry::Mutex());
    currentTag = other.currentTag;
    bitsetIndex = other.bitsetIndex;
    return *this;
}

EntityTagWrapper::~EntityTagWrapper() { EntityTagRegistry::Leave(this); }

std::shared_ptr<EntityTagWrapper> EntityTagWrapper::MakeShared() { return std::make_shared<EntityTagWrapper>(); }

void EntityTagWrapper::RenameTag(std::uint64_t slot, const std::string& name)
{
    std::lock_guard<std::mutex> lock(EntityTagRegistry::Mutex());
    for (EntityTagWrapper* wrapper : EntityTagRegistry::Instances())
        if (wrapper->bitsetIndex == slot)
            wrapper->currentTag = name;
}

// Other wrappers keep their indices, unlike in RemoveTagSlot, which closes the gap.
void EntityTagWrapper::InvalidateTag(std::uint64_t slot)
{
    std::lock_guard<std::mutex> lock(EntityTagRegistry::Mutex());
    for (EntityTagWrapper* wrapper : EntityTagRegistry::Instances())
        if (wrapper->bitsetIndex == slot)
        {
            wrapper->bitsetIndex = 1;
            wrapper->currentTag = "MissingTag";
        }
}

// With slot 3 and slotCount 6, index 3 becomes 1, 4 becomes 3 and 5 becomes 4; indices below 3, or
// from 6 up, stay. The two cases exclude each other, so for slot 0 a wrapper just set to 1 is not
// shifted back to 0.
void EntityTagWrapper::RemoveTagSlot(std::uint64_t slot, std::uint64_t slotCount)
{
    std::lock_guard<std::mutex> lock(EntityTagRegistry::Mutex());
    for (EntityTagWrapper* wrapper : EntityTagRegistry::Instances())
    {
        if (wrapper->bitsetIndex == slot)
        {
            wrapper->bitsetIndex = 1;
            wrapper->currentTag = "MissingTag";
        }
        else if (wrapper->bitsetIndex > slot && wrapper->bitsetIndex < slotCount)
            --wrapper->bitsetIndex;
    }
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<EntityTagWrapper>("EntityTagWrapper")
        .constructor(&EntityTagWrapper::MakeShared)
        .property("currentTag", &EntityTagWrapper::currentTag)
        .property("bitsetIndex", &EntityTagWrapper::bitsetIndex)(policy::prop::as_reference_wrapper);
}
