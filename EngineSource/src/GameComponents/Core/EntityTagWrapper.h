#pragma once
// The tag an entity carries: the tag's name and its slot in the game tag list. Every live
// wrapper is known to a registry, so renaming or deleting a tag reaches every entity.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class EntityTagWrapper
{
public:
    EntityTagWrapper();
    // A copy carries its source's tag and joins the registry as well.
    EntityTagWrapper(const EntityTagWrapper& other);
    EntityTagWrapper& operator=(const EntityTagWrapper& other);
    ~EntityTagWrapper();

    static std::shared_ptr<EntityTagWrapper> MakeShared();

    // Every live wrapper of slot gets the new name.
    static void RenameTag(std::uint64_t slot, const std::string& name);
    // Every live wrapper of slot becomes "MissingTag" in slot 1.
    static void InvalidateTag(std::uint64_t slot);
    // The tag list lost slot (its later tags moved down one): the wrappers of slot become
    // "MissingTag" in slot 1, those of a later slot below slotCount move down one with their
    // name, so every entity keeps the tag it had.
    static void RemoveTagSlot(std::uint64_t slot, std::uint64_t slotCount);

    std::string currentTag = "Untagged";
    std::uint64_t bitsetIndex = 0;

private:
    friend struct EntityTagRegistry;
    // This wrapper's place in the registry, so that leaving it takes constant time.
    std::size_t _registrySlot = 0;
};
