#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

struct GradientStop {
    double position = 0.0;
    QColor color;
};

// A paint's stops in the shape of a std::vector. Nearly every paint is a solid
// colour of one stop, which is kept in place, so reading a segment's colour
// costs no allocation; more stops go to the heap.
class GradientStops {
public:
    using value_type = GradientStop;
    using size_type = std::size_t;
    using iterator = GradientStop*;
    using const_iterator = const GradientStop*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    GradientStops() = default;
    // One stop, in place: the paint every new segment starts with.
    explicit GradientStops(const GradientStop& only)
        : size_(1) {
        storage_.one = only;
    }
    GradientStops(std::initializer_list<GradientStop> stops)
        : GradientStops() {
        assign(stops.begin(), stops.end());
    }
    // Implicit, so a list built as a vector is assigned as it stands.
    GradientStops(const std::vector<GradientStop>& stops)
        : GradientStops() {
        assign(stops.begin(), stops.end());
    }
    GradientStops(const GradientStops& other)
        : GradientStops() {
        // A solid paint's one stop is copied in place, without a call.
        if (other.size_ <= 1) {
            storage_.one = *other.data();
            size_ = other.size_;
        } else {
            assign(other.begin(), other.end());
        }
    }
    GradientStops(GradientStops&& other) noexcept
        : GradientStops() {
        swap(other);
    }
    GradientStops& operator=(const GradientStops& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    GradientStops& operator=(GradientStops&& other) noexcept {
        swap(other);
        other.clear();
        return *this;
    }
    ~GradientStops() {
        if (onHeap())
            delete[] storage_.many;
    }

    template <class It> void assign(It first, It last) {
        const auto count = size_type(std::distance(first, last));
        reserve(count);
        GradientStop* out = data();
        for (; first != last; ++first)
            *out++ = *first;
        size_ = std::uint32_t(count);
    }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    GradientStop* data() { return onHeap() ? storage_.many : &storage_.one; }
    const GradientStop* data() const { return onHeap() ? storage_.many : &storage_.one; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    GradientStop& operator[](size_type i) { return data()[i]; }
    const GradientStop& operator[](size_type i) const { return data()[i]; }
    const GradientStop& at(size_type i) const;
    GradientStop& front() { return data()[0]; }
    const GradientStop& front() const { return data()[0]; }
    GradientStop& back() { return data()[size_ - 1]; }
    const GradientStop& back() const { return data()[size_ - 1]; }

    void reserve(size_type count);
    void push_back(const GradientStop& stop) { emplace_back(stop); }
    template <class... Args> GradientStop& emplace_back(Args&&... args) {
        const GradientStop stop{std::forward<Args>(args)...};
        if (size_ == capacity_)
            reserve(size_type(capacity_) * 2);
        return data()[size_++] = stop;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    void resize(size_type count);
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator insert(const_iterator position, const GradientStop& stop);

    void swap(GradientStops& other) noexcept;

private:
    bool onHeap() const { return capacity_ > 1; }

    // Stops are trivially copyable, so the two forms share their space.
    union Storage {
        Storage()
            : one() {}
        GradientStop one;
        GradientStop* many;
    };
    Storage storage_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};
