/*
 * Grows, shrinks and edits the stop list. The capacity alone tells which union member is live: 1
 * means the stop in place, more means the heap array. Storage and capacity therefore have to
 * change together, as reserve() and swap() do.
 */
#include "model/GradientStops.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>

static_assert(std::is_trivially_copyable_v<GradientStop>,
              "GradientStops copies and swaps its stops as plain bytes");

const GradientStop& GradientStops::at(size_type i) const {
    if (i >= size_)
        throw std::out_of_range("GradientStops::at");
    return data()[i];
}

void GradientStops::reserve(size_type count) {
    if (count <= capacity_)
        return;
    // Copy first, store the pointer last: the pointer shares its bytes with the in-place stop and
    // would overwrite it.
    auto* grown = new GradientStop[count];
    std::copy(begin(), end(), grown);
    if (onHeap())
        delete[] storage_.many;
    storage_.many = grown;
    capacity_ = std::uint32_t(count);
}

void GradientStops::resize(size_type count) {
    reserve(count);
    std::fill(data() + std::min<size_type>(size_, count), data() + count, GradientStop{});
    size_ = std::uint32_t(count);
}

GradientStops::iterator GradientStops::erase(const_iterator first, const_iterator last) {
    const auto from = first - begin();
    const auto to = last - begin();
    std::copy(begin() + to, end(), begin() + from);
    size_ -= std::uint32_t(to - from);
    return begin() + from;
}

GradientStops::iterator GradientStops::insert(const_iterator position, const GradientStop& stop) {
    // The index and the copy are taken before reserve(), which may free the array that both
    // arguments point into.
    const auto at = position - begin();
    const GradientStop copy = stop;
    if (size_ == capacity_)
        reserve(size_type(capacity_) * 2);
    std::copy_backward(begin() + at, end(), end() + 1);
    ++size_;
    data()[at] = copy;
    return begin() + at;
}

void GradientStops::swap(GradientStops& other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}
