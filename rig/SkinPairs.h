#pragma once

#include <QPointF>

#include <cstring>

// Two doubles side by side for the skin solvers' inner loops; each lane
// rounds as a lone double does, so a loop over pairs gives the bits of the
// loop over doubles it replaces.
namespace SkinPairs {

using Pair = double __attribute__((vector_size(16)));

inline Pair load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double* p, const Pair& v) {
    std::memcpy(p, &v, sizeof v);
}

// (x, y) of the point.
inline Pair load(const QPointF& p) {
    return Pair{p.x(), p.y()};
}

// The first lanes of a and b, and their second lanes.
inline Pair firsts(const Pair& a, const Pair& b) {
    return Pair{a[0], b[0]};
}
inline Pair seconds(const Pair& a, const Pair& b) {
    return Pair{a[1], b[1]};
}

inline Pair swapped(const Pair& a) {
    return Pair{a[1], a[0]};
}

} // namespace SkinPairs
