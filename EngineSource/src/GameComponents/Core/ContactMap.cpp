/*
 * Keeps contact normals by entity in a flat vector. Lookups and changes by key go through Locate,
 * whose index becomes an iterator, a reference or a miss. Entries are added by try_emplace, which
 * searches first and so keeps the keys unique. Adding or erasing an entry can invalidate iterators
 * and references obtained earlier.
 */
#include "GameComponents/Core/ContactMap.h"

#include <string>

std::uint32_t ContactMap::Locate(Entity key) const
{
    // Newest first: the entry looked for is most often the one just made.
    for (std::size_t i = _entries.size(); i-- > 0;)
        if (_entries[i].first == key)
            return static_cast<std::uint32_t>(i);
    return NOT_FOUND;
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
    _entries.emplace_back(key, normal);
    return {_entries.end() - 1, true};
}

std::size_t ContactMap::erase(Entity key)
{
    const std::uint32_t found = Locate(key);
    if (found == NOT_FOUND)
        return 0;
    // Later entries move down one place: with keys 5, 8, 9, erasing 8 leaves 9 at index 1.
    _entries.erase(_entries.begin() + found);
    return 1;
}
