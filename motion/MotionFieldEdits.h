#pragma once

// What the motion panel's setters share: a field set only when it changes.
namespace MotionFieldEdits {

// Sets the value and tells whether it changed.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace MotionFieldEdits
