#pragma once

#include <string>
#include <utility>
#include <vector>

// The names a manager's table is keyed by, in the table's order.
template <typename Table>
std::vector<std::string> NamesOf(const Table& table)
{
    std::vector<std::string> names;
    names.reserve(table.size());
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

// Stores record under name, assigning into a record already stored so that pointers held to it
// stay valid. Caller holds the table's lock.
template <typename Table>
void StoreInPlace(Table& table, const typename Table::key_type& name, typename Table::mapped_type&& record)
{
    const auto found = table.find(name);
    if (found != table.end())
        found->second = std::move(record);
    else
        table.emplace(name, std::move(record));
}
