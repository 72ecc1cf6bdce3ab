#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A number a manager takes afresh whenever its table changes (a record stored, replaced, swapped
// or removed), so code that resolved names to records once can tell with one compare whether its
// pointers still hold. No two values repeat, across every manager and instance.
class TableGeneration
{
public:
    TableGeneration() : _value(Next()) {}
    std::uint64_t Get() const { return _value.load(std::memory_order_acquire); }
    // After the change, so a reader that sees the new value finds the new table.
    void Bump() { _value.store(Next(), std::memory_order_release); }

private:
    static std::uint64_t Next()
    {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::atomic<std::uint64_t> _value;
};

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

// Records taken out of a manager's table but kept whole until the manager is destroyed:
// components keep pointers to records, and an editor's removal must not free one under a
// running game. A removed record reads as it was; its memory comes back only at shut-down.
template <typename Table>
class RetiredRecords
{
public:
    // Takes name's record out of table; false when it is not stored. Caller holds the table's lock.
    bool Retire(Table& table, const typename Table::key_type& name)
    {
        auto node = table.extract(name);
        if (node.empty())
            return false;
        _nodes.push_back(std::move(node));
        return true;
    }
    // Takes every record out of table. Caller holds the table's lock.
    void RetireAll(Table& table)
    {
        while (!table.empty())
            _nodes.push_back(table.extract(table.begin()));
    }
    // Frees the kept records now, for a destructor that must choose the moment.
    void Release() { _nodes.clear(); }

private:
    std::vector<typename Table::node_type> _nodes;
};

// a == b for the short names records are keyed by, compared in place: the library's compare
// costs more than such names do, and code that keeps records compares several per use.
inline bool SameRecordName(const std::string& a, const std::string& b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto word = [](const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (size >= 8)
    {
        // Whole words, then the last word (overlapping the one before) for the tail.
        for (std::size_t at = 0; at + 8 < size; at += 8)
            if (word(x + at) != word(y + at))
                return false;
        return word(x + size - 8) == word(y + size - 8);
    }
    if (size >= 4)
    {
        std::uint32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        std::memcpy(&u0, x, 4);
        std::memcpy(&v0, y, 4);
        std::memcpy(&u1, x + size - 4, 4);
        std::memcpy(&v1, y + size - 4, 4);
        return u0 == v0 && u1 == v1;
    }
    for (std::size_t at = 0; at < size; ++at)
        if (x[at] != y[at])
            return false;
    return true;
}
