#pragma once

#include "model/Figure.h"

#include <cstdint>
#include <limits>
#include <vector>

// The place of each figure id in a frame's list (the first, should a hostile
// file repeat an id), in one open-addressed table: one allocation for the
// whole frame, where a node-based map takes one per figure.
class FigurePlaces {
public:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    explicit FigurePlaces(const std::vector<Figure>& figures) {
        std::size_t capacity = 16;
        while (capacity < 2 * figures.size())
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, {0, none});
        for (std::size_t i = 0; i < figures.size(); ++i) {
            Slot& slot = m_slots[probe(figures[i].id)];
            if (slot.place == none)
                slot = {figures[i].id, i};
        }
    }
    std::size_t find(int id) const { return m_slots[probe(id)].place; }

private:
    struct Slot {
        int id;
        std::size_t place;
    };
    // The slot holding id, or the empty one where it would go.
    std::size_t probe(int id) const {
        std::size_t at =
            std::size_t((std::uint64_t(std::uint32_t(id)) * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
        while (m_slots[at].place != none && m_slots[at].id != id)
            at = (at + 1) & m_mask;
        return at;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};
