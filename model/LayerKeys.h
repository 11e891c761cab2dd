#pragma once

#include "model/Frame.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

// A layer's keys by frame number, as a std::map, that also keeps the key
// frames in order so that a key's place on the strip and the key at a place
// are a binary search, not a walk over every key: a stop-motion layer holds
// thousands and the strip asks on every playhead step.
class LayerKeys {
public:
    using Map = std::map<int, Frame>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using size_type = Map::size_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;
    using reverse_iterator = Map::reverse_iterator;
    using const_reverse_iterator = Map::const_reverse_iterator;

    LayerKeys() = default;
    LayerKeys(std::initializer_list<value_type> keys)
        : m_map(keys) {
        reorder();
    }
    LayerKeys(Map map)
        : m_map(std::move(map)) {
        reorder();
    }
    LayerKeys& operator=(std::initializer_list<value_type> keys) { return *this = Map(keys); }
    LayerKeys& operator=(Map map) {
        m_map = std::move(map);
        reorder();
        return *this;
    }
    operator const Map&() const { return m_map; }
    const Map& map() const { return m_map; }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const_iterator cbegin() const { return m_map.cbegin(); }
    const_iterator cend() const { return m_map.cend(); }
    reverse_iterator rbegin() { return m_map.rbegin(); }
    reverse_iterator rend() { return m_map.rend(); }
    const_reverse_iterator rbegin() const { return m_map.rbegin(); }
    const_reverse_iterator rend() const { return m_map.rend(); }

    bool empty() const { return m_map.empty(); }
    size_type size() const { return m_map.size(); }
    bool contains(int key) const { return m_map.contains(key); }
    size_type count(int key) const { return m_map.count(key); }
    iterator find(int key) { return m_map.find(key); }
    const_iterator find(int key) const { return m_map.find(key); }
    iterator lower_bound(int key) { return m_map.lower_bound(key); }
    const_iterator lower_bound(int key) const { return m_map.lower_bound(key); }
    iterator upper_bound(int key) { return m_map.upper_bound(key); }
    const_iterator upper_bound(int key) const { return m_map.upper_bound(key); }
    Frame& at(int key) { return m_map.at(key); }
    const Frame& at(int key) const { return m_map.at(key); }

    Frame& operator[](int key) {
        const auto [it, added] = m_map.try_emplace(key);
        if (added)
            noteAdded(key);
        return it->second;
    }
    template <typename... Args> std::pair<iterator, bool> try_emplace(int key, Args&&... args) {
        auto result = m_map.try_emplace(key, std::forward<Args>(args)...);
        if (result.second)
            noteAdded(key);
        return result;
    }
    template <typename... Args> std::pair<iterator, bool> emplace(Args&&... args) {
        auto result = m_map.emplace(std::forward<Args>(args)...);
        if (result.second)
            noteAdded(result.first->first);
        return result;
    }
    std::pair<iterator, bool> insert(const value_type& key) { return emplace(key); }
    std::pair<iterator, bool> insert(value_type&& key) { return emplace(std::move(key)); }
    template <typename It> void insert(It first, It last) {
        for (; first != last; ++first)
            emplace(*first);
    }
    template <typename V> std::pair<iterator, bool> insert_or_assign(int key, V&& frame) {
        auto result = m_map.insert_or_assign(key, std::forward<V>(frame));
        if (result.second)
            noteAdded(key);
        return result;
    }

    size_type erase(int key) {
        const size_type erased = m_map.erase(key);
        if (erased)
            noteRemoved(key);
        return erased;
    }
    iterator erase(const_iterator it) {
        noteRemoved(it->first);
        return m_map.erase(it);
    }
    iterator erase(iterator it) { return erase(const_iterator(it)); }
    iterator erase(const_iterator first, const_iterator last) {
        while (first != last)
            first = erase(first);
        // An empty erase turns the place into a mutable iterator.
        return m_map.erase(last, last);
    }
    void clear() {
        m_map.clear();
        m_order.clear();
    }
    void swap(LayerKeys& other) noexcept {
        m_map.swap(other.m_map);
        m_order.swap(other.m_order);
    }

    // Takes out the keys of frames first .. last and puts `keys`, all of them
    // inside that range, in their place; the frames move, none is copied.
    Map replaceRange(int first, int last, Map keys) {
        Map taken;
        for (auto it = m_map.lower_bound(first); it != m_map.end() && it->first <= last;)
            taken.insert(m_map.extract(it++));
        const auto from = std::lower_bound(m_order.begin(), m_order.end(), first);
        auto at = m_order.erase(from, std::upper_bound(from, m_order.end(), last));
        for (const auto& [key, frame] : keys)
            at = m_order.insert(at, key) + 1;
        m_map.merge(keys);
        return taken;
    }

    // The key's place among the keys; -1 when it is no key.
    int indexOf(int key) const {
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), key);
        return it != m_order.end() && *it == key ? int(it - m_order.begin()) : -1;
    }
    // How many keys come before the frame.
    int countBefore(int frame) const {
        return int(std::lower_bound(m_order.begin(), m_order.end(), frame) - m_order.begin());
    }
    // The key frame at that place; the index must be in range.
    int keyAt(int index) const { return m_order[std::size_t(index)]; }

    friend bool operator==(const LayerKeys& a, const LayerKeys& b) { return a.m_map == b.m_map; }
    friend bool operator==(const LayerKeys& a, const Map& b) { return a.m_map == b; }

private:
    void reorder() {
        m_order.clear();
        m_order.reserve(m_map.size());
        for (const auto& [key, frame] : m_map)
            m_order.push_back(key);
    }
    // Keys come mostly in order (captures, a rebuild), so the common insert
    // is at the end.
    void noteAdded(int key) {
        if (m_order.empty() || m_order.back() < key)
            m_order.push_back(key);
        else
            m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), key), key);
    }
    void noteRemoved(int key) {
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), key);
        if (it != m_order.end() && *it == key)
            m_order.erase(it);
    }

    Map m_map;
    std::vector<int> m_order;
};
