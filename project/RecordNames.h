#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstring>

// Whether an element's name starts with a record's prefix ("Segment",
// "Cubic"). Compared in place: nearly every child of a figure or a stroke
// is asked.
template <std::size_t N> bool startsWithRecordName(QByteArrayView name, const char (&prefix)[N]) {
    return name.size() >= qsizetype(N - 1) && std::memcmp(name.data(), prefix, N - 1) == 0;
}
