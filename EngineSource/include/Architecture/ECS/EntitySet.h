#pragma once
// Sets of entity ids without node-based containers, with the read interface of std::set<Entity>
// (ascending iteration, size, count, find, lower_bound, upper_bound).
//
// EntitySet: a sorted contiguous array with a membership bitset, for the systems' entities. A
// pass over it is a linear walk; membership tests take constant time. Its iterators survive
// changes of the set made during a pass: after the entity an iterator stands on, or an earlier
// one, is inserted or erased, the next step goes to the first entity above the one last visited.
//
// EntityBitSet<N>: a bitset over the ids 0 to N - 1, for the living entities; insert and erase
// take constant time (one bit each), iteration scans the words in ascending id order, size
// counts the bits.

#include "Architecture/ECS/ECSTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

class EntitySet
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entity*;
        using reference = const Entity&;

        const_iterator() = default;

        reference operator*() const { return _set->_items[_index]; }
        pointer operator->() const { return &_set->_items[_index]; }

        const_iterator& operator++()
        {
            _index = _set->IndexAfter(_index, _id);
            Settle();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--()
        {
            const std::vector<Entity>& items = _set->_items;
            if (AtEnd())
                _index = items.size();
            else if (items[_index] != _id)
                _index = _set->IndexAbove(_id == 0 ? 0 : _id - 1); // back to where _id would be
            if (_index > 0)
                --_index;
            Settle();
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }

        bool operator==(const const_iterator& other) const
        {
            const bool end = AtEnd();
            const bool otherEnd = other.AtEnd();
            return end || otherEnd ? end == otherEnd : _index == other._index;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class EntitySet;
        const_iterator(const EntitySet* set, std::size_t index) : _set(set), _index(index) { Settle(); }

        bool AtEnd() const { return _set == nullptr || _index >= _set->_items.size(); }
        void Settle()
        {
            if (_index < _set->_items.size())
                _id = _set->_items[_index];
        }

        const EntitySet* _set = nullptr;
        std::size_t _index = 0;
        Entity _id = 0; // the entity last stood on
    };
    using iterator = const_iterator;
    using value_type = Entity;
    using size_type = std::size_t;
    using reverse_iterator = std::reverse_iterator<const_iterator>;
    using const_reverse_iterator = reverse_iterator;

    const_iterator begin() const { return const_iterator(this, 0); }
    // Stays the end while the set grows or shrinks during a pass.
    const_iterator end() const { return const_iterator(this, END); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }

    std::size_t count(Entity entity) const { return Contains(entity) ? 1 : 0; }
    const_iterator find(Entity entity) const { return Contains(entity) ? const_iterator(this, IndexOf(entity)) : end(); }
    const_iterator lower_bound(Entity entity) const { return const_iterator(this, IndexOf(entity)); }
    const_iterator upper_bound(Entity entity) const { return const_iterator(this, IndexAbove(entity)); }

    // Constant time when entity is above every member (creation order, scene loads).
    std::pair<const_iterator, bool> insert(Entity entity)
    {
        if (Contains(entity))
            return {const_iterator(this, IndexOf(entity)), false};
        SetBit(entity, true);
        if (_items.empty() || _items.back() < entity)
        {
            _items.push_back(entity);
            return {const_iterator(this, _items.size() - 1), true};
        }
        const std::size_t index = IndexOf(entity);
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), entity);
        return {const_iterator(this, index), true};
    }
    const_iterator insert(const_iterator, Entity entity) { return insert(entity).first; }

    // Removes entity if it is a member; returns how many were removed (0 or 1).
    std::size_t erase(Entity entity)
    {
        if (!Contains(entity))
            return 0;
        SetBit(entity, false);
        if (_items.back() == entity)
            _items.pop_back();
        else
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(IndexOf(entity)));
        return 1;
    }
    // Removes the member the iterator stands on; returns the iterator to the next member.
    const_iterator erase(const_iterator position)
    {
        if (position == end())
            return end();
        const Entity entity = *position;
        erase(entity);
        return upper_bound(entity);
    }

    void clear()
    {
        _items.clear();
        std::fill(_bits.begin(), _bits.end(), 0);
    }

    // Calls visit(entity) for each member in ascending order, stepping as the iterators do when
    // the set changes during the pass; for the systems' per-frame loops, where it costs a few
    // instructions per member less than an iterator.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (std::size_t index = 0; index < _items.size();)
        {
            const Entity entity = _items[index];
            visit(entity);
            index = IndexAfter(index, entity);
        }
    }

    // The members, ascending, as one array.
    const Entity* data() const { return _items.data(); }

    bool operator==(const EntitySet& other) const { return _items == other._items; }
    bool operator!=(const EntitySet& other) const { return _items != other._items; }

private:
    bool Contains(Entity entity) const
    {
        const std::size_t word = entity / 64;
        return word < _bits.size() && ((_bits[word] >> (entity % 64)) & 1u) != 0;
    }
    void SetBit(Entity entity, bool on)
    {
        const std::size_t word = entity / 64;
        if (word >= _bits.size())
            _bits.resize(std::max<std::size_t>(word + 1, (MAX_ENTITY_BITS + 63) / 64), 0);
        const std::uint64_t mask = std::uint64_t{1} << (entity % 64);
        _bits[word] = on ? (_bits[word] | mask) : (_bits[word] & ~mask);
    }
    // Index of the first member not below entity.
    std::size_t IndexOf(Entity entity) const
    {
        return static_cast<std::size_t>(std::lower_bound(_items.begin(), _items.end(), entity) - _items.begin());
    }
    // Index of the first member above entity.
    std::size_t IndexAbove(Entity entity) const
    {
        return static_cast<std::size_t>(std::upper_bound(_items.begin(), _items.end(), entity) - _items.begin());
    }
    // The index to step to from entity, reached at index: the next one in the common case
    // (nothing changed at or before index since), else the first member above entity.
    std::size_t IndexAfter(std::size_t index, Entity entity) const
    {
        return index < _items.size() && _items[index] == entity ? index + 1 : IndexAbove(entity);
    }

    static constexpr std::size_t END = static_cast<std::size_t>(-1);
    // The bitset is sized for a world's ids at once so membership changes never reallocate it.
    static constexpr std::size_t MAX_ENTITY_BITS = 3001;

    std::vector<Entity> _items;
    std::vector<std::uint64_t> _bits;
};

template <std::uint32_t N>
class EntityBitSet
{
    static constexpr std::size_t WORDS = (N + 63) / 64;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entity*;
        using reference = const Entity&;

        const_iterator() = default;

        reference operator*() const { return _id; }
        pointer operator->() const { return &_id; }
        const_iterator& operator++()
        {
            _id = _set->NextFrom(_id + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _id == other._id; }
        bool operator!=(const const_iterator& other) const { return _id != other._id; }

    private:
        friend class EntityBitSet;
        const_iterator(const EntityBitSet* set, Entity id) : _set(set), _id(id) {}

        const EntityBitSet* _set = nullptr;
        Entity _id = N; // N: the end
    };
    using iterator = const_iterator;
    using value_type = Entity;
    using size_type = std::size_t;

    const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
    const_iterator end() const { return const_iterator(this, N); }

    std::size_t size() const
    {
        std::size_t total = 0;
        for (std::uint64_t word : _words)
            total += static_cast<std::size_t>(__builtin_popcountll(word));
        return total;
    }
    bool empty() const { return NextFrom(0) == N; }
    std::size_t count(Entity entity) const { return Contains(entity) ? 1 : 0; }
    const_iterator find(Entity entity) const { return Contains(entity) ? const_iterator(this, entity) : end(); }
    const_iterator lower_bound(Entity entity) const { return const_iterator(this, NextFrom(entity)); }
    const_iterator upper_bound(Entity entity) const
    {
        return const_iterator(this, entity >= N ? N : NextFrom(entity + 1));
    }

    // Ids at or above N are never members.
    bool insert(Entity entity)
    {
        if (entity >= N || Contains(entity))
            return false;
        _words[entity / 64] |= std::uint64_t{1} << (entity % 64);
        return true;
    }
    std::size_t erase(Entity entity)
    {
        if (!Contains(entity))
            return 0;
        _words[entity / 64] &= ~(std::uint64_t{1} << (entity % 64));
        return 1;
    }
    void clear() { _words.fill(0); }

private:
    bool Contains(Entity entity) const { return entity < N && ((_words[entity / 64] >> (entity % 64)) & 1u) != 0; }

    // The first member at or above from, or N.
    Entity NextFrom(Entity from) const
    {
        if (from >= N)
            return N;
        std::size_t word = from / 64;
        std::uint64_t bits = _words[word] & (~std::uint64_t{0} << (from % 64));
        while (bits == 0)
        {
            if (++word >= WORDS)
                return N;
            bits = _words[word];
        }
        return static_cast<Entity>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
    }

    std::array<std::uint64_t, WORDS> _words{};
};
