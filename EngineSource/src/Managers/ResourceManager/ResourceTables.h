#pragma once

#include <string>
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
