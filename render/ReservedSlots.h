#pragma once

#include <cstddef>
#include <vector>

// An empty slot vector with room for all its slots from the start: pointers
// to slots stay valid while it grows, up to that capacity.
template <typename Slot>
std::vector<Slot> reservedSlots(std::size_t capacity) {
    std::vector<Slot> reserved;
    reserved.reserve(capacity);
    return reserved;
}
