#pragma once
// Hands out and takes back entity ids, keeps the living set and each entity's Signature.
// ENTITYCOUNT is the size of the tables: 3001 in a world (ids 1 to 3000), 256 in the prefab store.

#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/EntitySet.h"
#include "Debug/Assert.h"

#include <array>
#include <cstdint>
#include <set>

// The world value of ENTITYCOUNT: one more than the highest entity id of a world.
constexpr std::uint32_t MAX_ENTITIES = 3001;

template <std::uint32_t ENTITYCOUNT>
class EntityManager
{
    static_assert(ENTITYCOUNT >= 2 && ENTITYCOUNT <= MAX_ENTITIES, "Entity tables hold 2 to 3001 entries.");

public:
    static constexpr std::uint32_t TABLE_SIZE = ENTITYCOUNT;

    EntityManager()
    {
        _entitySignatures.fill(Signature{});
        _savedIdMap.fill(0);
        ResetFreeIds();
    }

    // Takes the oldest free id. At the limit (ENTITYCOUNT - 1 living entities) asserts and gives 0.
    Entity CreateEntity()
    {
        if (!ENGINE_ASSERT(_activeEntityCount + 1 < ENTITYCOUNT && "Too many entities created"))
            return 0;
        const Entity entity = _availableEntities.PopFront();
        _livingEntities.insert(entity);
        ++_activeEntityCount;
        return entity;
    }

    // Clears the signature; a living id goes to the back of the free queue and true is returned.
    bool DestroyEntity(Entity entity)
    {
        if (!ENGINE_ASSERT(entity < ENTITYCOUNT && "Entity is out of range."))
            return false;
        _entitySignatures[entity].reset();
        if (_livingEntities.erase(entity) == 0)
            return false;
        _availableEntities.PushBack(entity);
        --_activeEntityCount;
        return true;
    }

    // The stored signature; empty (after the assertion) for an id outside the table.
    Signature GetSignature(Entity entity) const
    {
        if (!ENGINE_ASSERT(entity < ENTITYCOUNT && "Entity is out of range."))
            return Signature{};
        return _entitySignatures[entity];
    }

    // Checked against this manager's own table size, so a 256-entry manager never writes past it.
    void SetSignature(Entity entity, Signature signature)
    {
        if (!ENGINE_ASSERT(entity < ENTITYCOUNT && "Entity is out of range."))
            return;
        _entitySignatures[entity] = signature;
    }

    std::uint32_t GetActiveEntityCount() const { return _activeEntityCount; }

    // A copy of the living ids, ascending.
    std::set<Entity> GetLivingEntities() const
    {
        return std::set<Entity>(_livingEntities.begin(), _livingEntities.end());
    }
    // The living ids without a copy, ascending (a set-like view: begin/end, size, count, find).
    const EntityBitSet<ENTITYCOUNT>& LivingEntities() const { return _livingEntities; }

    bool IsLiving(Entity entity) const { return _livingEntities.count(entity) != 0; }

    // A fresh queue 1 to ENTITYCOUNT - 1 (the ids of living entities included); the world calls
    // it after destroying every entity.
    void ResetFreeIds()
    {
        _availableEntities.Clear();
        for (Entity id = 1; id < ENTITYCOUNT; ++id)
            _availableEntities.PushBack(id);
    }

    // Translation of ids saved in a scene file into the ids a load created. Entries keep what
    // the last load wrote. Ids outside the table read as 0 and are not stored.
    Entity GetSavedIdMapping(Entity savedId) const
    {
        return savedId < ENTITYCOUNT ? _savedIdMap[savedId] : 0;
    }
    bool SetSavedIdMapping(Entity savedId, Entity createdId)
    {
        if (savedId >= ENTITYCOUNT)
            return false;
        _savedIdMap[savedId] = createdId;
        return true;
    }

private:
    // First in, first out over a fixed ring: never more than ENTITYCOUNT - 1 ids wait in it.
    class FreeIdQueue
    {
    public:
        Entity PopFront()
        {
            if (_size == 0)
                return 0;
            const Entity id = _ids[_head];
            _head = _head + 1 == ENTITYCOUNT ? 0 : _head + 1;
            --_size;
            return id;
        }
        void PushBack(Entity id)
        {
            if (_size == ENTITYCOUNT)
                return;
            std::uint32_t tail = _head + _size;
            if (tail >= ENTITYCOUNT)
                tail -= ENTITYCOUNT;
            _ids[tail] = id;
            ++_size;
        }
        void Clear()
        {
            _head = 0;
            _size = 0;
        }
        std::uint32_t Size() const { return _size; }

    private:
        std::array<Entity, ENTITYCOUNT> _ids{};
        std::uint32_t _head = 0;
        std::uint32_t _size = 0;
    };

    FreeIdQueue _availableEntities;
    std::uint32_t _activeEntityCount = 0;
    EntityBitSet<ENTITYCOUNT> _livingEntities;
    std::array<Signature, ENTITYCOUNT> _entitySignatures;
    std::array<Entity, ENTITYCOUNT> _savedIdMap;
};
