#pragma once

#include <memory>

template <class T>
const T& boxedDefault() {
    static const T value{};
    return value;
}

// A value most records leave at its default, kept out of line: a record
// holds one pointer, and the value's room is taken only by the first edit.
// Reads of an untouched box see one shared default, so a box never edited
// equals one edited back to the default. Reads go through `->`, `*` or the
// conversion; every write goes through edit().
template <class T, const T& (*Default)() = boxedDefault<T>>
class Boxed {
public:
    Boxed() = default;
    Boxed(const Boxed& other)
        : held(other.held ? std::make_unique<T>(*other.held) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    // A value both boxes hold is assigned in place: no allocation, and a
    // reference taken to it stays good, as it would to a plain field.
    Boxed& operator=(const Boxed& other) {
        if (!other.held)
            held.reset();
        else if (held)
            *held = *other.held;
        else
            held = std::make_unique<T>(*other.held);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(const T& value) {
        edit() = value;
        return *this;
    }

    const T& get() const { return held ? *held : Default(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    operator const T&() const { return get(); }

    // Back to the default, giving the room back.
    void reset() { held.reset(); }

    T& edit() {
        if (!held)
            held = std::make_unique<T>(Default());
        return *held;
    }

    friend bool operator==(const Boxed& a, const Boxed& b) { return a.get() == b.get(); }

private:
    std::unique_ptr<T> held;
};
