#pragma once

#include <QExplicitlySharedDataPointer>
#include <QPointF>
#include <QRectF>
#include <QSharedData>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

template <class T> const T& lazyRecordDefault() {
    static const T value{};
    return value;
}

// A field most records leave at its default, kept out of line so the record
// stays small: absent (reading the shared default) until first edited, then
// shared between copies until one of them edits it. Reads never allocate;
// writes go through `edit()` or a whole-value assignment. Equality compares
// values, so an absent field equals one holding the default. An owner whose
// default is not `T{}` names a function returning it.
template <class T, const T& (*Default)() = lazyRecordDefault<T>> class LazyRecord {
public:
    LazyRecord() = default;

    LazyRecord& operator=(T value) {
        if (node_ && node_->ref.loadRelaxed() == 1)
            node_->value = std::move(value);
        else
            node_ = new Node(std::move(value));
        return *this;
    }

    const T& get() const { return node_ ? node_->value : Default(); }
    operator const T&() const { return get(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    // A container field reads in a range-for as it stands.
    auto begin() const
        requires requires(const T& t) { t.begin(); }
    {
        return get().begin();
    }
    auto end() const
        requires requires(const T& t) { t.end(); }
    {
        return get().end();
    }
    template <class Index>
    decltype(auto) operator[](Index i) const
        requires requires(const T& t, Index j) { t[j]; }
    {
        return get()[i];
    }

    // The field made private to this record, ready to change.
    T& edit() {
        if (!node_)
            node_ = new Node(Default());
        else
            node_.detach();
        return node_->value;
    }
    // Back to the default, freeing the out-of-line value.
    void reset() { node_.reset(); }
    // Whether an edit has made the value (it may still equal the default).
    bool isMade() const { return bool(node_); }

    friend bool operator==(const LazyRecord& a, const LazyRecord& b) {
        return a.node_ == b.node_ || a.get() == b.get();
    }

private:
    struct Node : QSharedData {
        explicit Node(T v)
            : value(std::move(v)) {}
        T value;
    };

    QExplicitlySharedDataPointer<Node> node_;
};

// Whether a stored field already holds a value, bit for bit for floating
// point (Qt's point and rectangle equality is fuzzy, and a write taken for
// equal would be lost; a -0.0 written over 0.0 is kept).
template <class T> bool sameStoredValue(const T& a, const T& b) { return a == b; }
inline bool sameStoredValue(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline bool sameStoredValue(const QPointF& a, const QPointF& b) {
    return sameStoredValue(a.x(), b.x()) && sameStoredValue(a.y(), b.y());
}
inline bool sameStoredValue(const QRectF& a, const QRectF& b) {
    return sameStoredValue(a.topLeft(), b.topLeft()) && sameStoredValue(a.width(), b.width()) &&
           sameStoredValue(a.height(), b.height());
}
template <class T> bool sameStoredValue(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return sameStoredValue(x, y); });
}

// Writes one field of a record unless it already holds the value, so writing
// defaults makes no record.
template <class Record, class Value, class Field>
void assignLazyField(Record& record, Value Field::*member, const Value& value) {
    if (!sameStoredValue(record.get().*member, value))
        record.edit().*member = value;
}
