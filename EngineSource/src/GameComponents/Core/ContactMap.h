#pragma once
// Other entity -> contact normal: the map a collider fills afresh every physics step, one entry
// per contact. A flat list in insertion order, searched from its end, that keeps its storage
// when cleared, so that refilling it allocates nothing once it has grown. Keys are unique; the
// order of the entries is not significant.

#include "Architecture/ECS/ECSTypes.h"
#include "Math/Vector3D.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

class ContactMap
{
public:
    using value_type = std::pair<Entity, MathLib::Vector3D>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    void clear() { _entries.clear(); }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    iterator find(Entity key);
    const_iterator find(Entity key) const;
    std::size_t count(Entity key) const { return Locate(key) == NOT_FOUND ? 0 : 1; }
    // Throws std::out_of_range for a missing key.
    MathLib::Vector3D& at(Entity key);
    const MathLib::Vector3D& at(Entity key) const;
    // Inserts a zero normal for a missing key.
    MathLib::Vector3D& operator[](Entity key) { return try_emplace(key, MathLib::Vector3D()).first->second; }
    // Inserts only when the key is missing; the entry and whether it was inserted.
    std::pair<iterator, bool> try_emplace(Entity key, const MathLib::Vector3D& normal);
    // The number of entries removed (0 or 1).
    std::size_t erase(Entity key);

private:
    static constexpr std::uint32_t NOT_FOUND = UINT32_MAX;

    std::uint32_t Locate(Entity key) const;

    std::vector<value_type> _entries;
};
