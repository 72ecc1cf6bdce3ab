#include "GameComponents/Core/EntityTagWrapper.h"

#include <rttr/registration>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    // Wrappers are made and destroyed on the loader and scene-load threads too.
    std::mutex& RegistryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::vector<EntityTagWrapper*>& Instances()
    {
        static std::vector<EntityTagWrapper*> instances;
        return instances;
    }

    void Join(EntityTagWrapper* wrapper)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Instances().push_back(wrapper);
    }
}

EntityTagWrapper::EntityTagWrapper() { Join(this); }

EntityTagWrapper::EntityTagWrapper(const EntityTagWrapper& other)
    : currentTag(other.currentTag), bitsetIndex(other.bitsetIndex)
{
    Join(this);
}

EntityTagWrapper& EntityTagWrapper::operator=(const EntityTagWrapper& other)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    currentTag = other.currentTag;
    bitsetIndex = other.bitsetIndex;
    return *this;
}

EntityTagWrapper::~EntityTagWrapper()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& instances = Instances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

std::shared_ptr<EntityTagWrapper> EntityTagWrapper::MakeShared() { return std::make_shared<EntityTagWrapper>(); }

void EntityTagWrapper::RenameTag(std::uint64_t slot, const std::string& name)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (EntityTagWrapper* wrapper : Instances())
        if (wrapper->bitsetIndex == slot)
            wrapper->currentTag = name;
}

void EntityTagWrapper::InvalidateTag(std::uint64_t slot)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (EntityTagWrapper* wrapper : Instances())
        if (wrapper->bitsetIndex == slot)
        {
            wrapper->bitsetIndex = 1;
            wrapper->currentTag = "MissingTag";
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
