#include "GameComponents/Core/ContactMap.h"

#include <string>

namespace
{
    constexpr std::size_t MIN_INDEX_SIZE = 64;
    constexpr std::uint32_t HASH_MULTIPLIER = 0x9E3779B1u; // 2^32 / golden ratio
}

void ContactMap::clear()
{
    _entries.clear();
    _indexed = false; // the index's storage stays for the next time the list grows
}

std::size_t ContactMap::IndexSlot(Entity key) const
{
    const std::size_t mask = _index.size() - 1;
    std::size_t slot = static_cast<std::uint32_t>(key * HASH_MULTIPLIER) >> _shift;
    while (_index[slot] != 0 && _entries[_index[slot] - 1].first != key)
        slot = (slot + 1) & mask;
    return slot;
}

std::uint32_t ContactMap::Locate(Entity key) const
{
    if (_indexed)
    {
        const std::uint32_t stored = _index[IndexSlot(key)];
        return stored == 0 ? NOT_FOUND : stored - 1;
    }
    // Newest first: a contact's second point looks up the entry its first point just made.
    for (std::size_t i = _entries.size(); i-- > 0;)
        if (_entries[i].first == key)
            return static_cast<std::uint32_t>(i);
    return NOT_FOUND;
}

void ContactMap::RebuildIndex()
{
    // At most half full.
    std::size_t size = MIN_INDEX_SIZE;
    std::uint32_t shift = 32 - 6;
    while (size < 2 * _entries.size())
        size *= 2, --shift;
    _index.assign(size, 0);
    _shift = shift;
    _indexed = true;
    for (std::uint32_t i = 0; i < _entries.size(); ++i)
        _index[IndexSlot(_entries[i].first)] = i + 1;
}

void ContactMap::IndexEntry(std::uint32_t entry)
{
    if (2 * _entries.size() > _index.size())
        RebuildIndex();
    else
        _index[IndexSlot(_entries[entry].first)] = entry + 1;
}

ContactMap::iterator ContactMap::find(Entity key)
{
    const std::uint32_t i = Locate(key);
    return i == NOT_FOUND ? _entries.end() : _entries.begin() + i;
}

ContactMap::const_iterator ContactMap::find(Entity key) const
{
    const std::uint32_t i = Locate(key);
    return i == NOT_FOUND ? _entries.end() : _entries.begin() + i;
}

MathLib::Vector3D& ContactMap::at(Entity key)
{
    const std::uint32_t i = Locate(key);
    if (i == NOT_FOUND)
        throw std::out_of_range("ContactMap::at: no entry for entity " + std::to_string(key));
    return _entries[i].second;
}

const MathLib::Vector3D& ContactMap::at(Entity key) const
{
    const std::uint32_t i = Locate(key);
    if (i == NOT_FOUND)
        throw std::out_of_range("ContactMap::at: no entry for entity " + std::to_string(key));
    return _entries[i].second;
}

std::pair<ContactMap::iterator, bool> ContactMap::try_emplace(Entity key, const MathLib::Vector3D& normal)
{
    const std::uint32_t found = Locate(key);
    if (found != NOT_FOUND)
        return {_entries.begin() + found, false};
    const auto entry = static_cast<std::uint32_t>(_entries.size());
    _entries.emplace_back(key, normal);
    if (_indexed)
        IndexEntry(entry);
    else if (_entries.size() > SCAN_LIMIT)
        RebuildIndex();
    return {_entries.begin() + entry, true};
}

std::size_t ContactMap::erase(Entity key)
{
    const std::uint32_t found = Locate(key);
    if (found == NOT_FOUND)
        return 0;
    _entries.erase(_entries.begin() + found);
    if (_indexed)
    {
        if (_entries.size() > SCAN_LIMIT)
            RebuildIndex();
        else
            _indexed = false;
    }
    return 1;
}
