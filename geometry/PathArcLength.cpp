/*
 * Flattens a path once into vertices that each record the length so far, the piece they lie on and
 * the curve parameter there. A query then finds the two vertices around the wanted length and
 * blends their parameters, so the point comes from the piece itself and not from the chord.
 * Queries move m_cursor, so one object must not serve two threads at once.
 */
#include "geometry/PathArcLength.h"

#include <algorithm>
#include <cmath>

namespace {

double distance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

PathArcLength::PathArcLength(const QPainterPath& path) {
    if (path.elementCount() == 0)
        return;
    m_start = path.elementAt(0);
    // A cubic takes three elements, its two controls and its end, hence the extra step of two; a
    // move makes no piece.
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF from = path.elementAt(i - 1);
        if (e.isLineTo()) {
            m_pieces.push_back({from, from, e, e, false});
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            m_pieces.push_back({from, e, path.elementAt(i + 1), path.elementAt(i + 2), true});
            i += 2;
        }
    }
    // Curves are cut finely enough that a chord is as long as its arc to a
    // small fraction of a unit.
    double length = 0.0;
    for (std::size_t k = 0; k < m_pieces.size(); ++k) {
        const Piece& piece = m_pieces[k];
        const double hull = distance(piece.p0, piece.p1) + distance(piece.p1, piece.p2) +
                            distance(piece.p2, piece.p3);
        // A hull of 100 gives 200 chords, one of 3 the minimum of 16.
        const int steps = piece.curve ? int(std::clamp(std::ceil(hull * 2.0), 16.0, 2048.0)) : 1;
        QPointF previous = piece.p0;
        // Starts at the length the last piece ended on, so a jump between subpaths adds nothing.
        m_vertices.push_back({length, int(k), 0.0});
        for (int s = 1; s <= steps; ++s) {
            const double t = double(s) / steps;
            const QPointF p = pointOn(piece, t);
            length += distance(previous, p);
            previous = p;
            m_vertices.push_back({length, int(k), t});
        }
    }
}

QPointF PathArcLength::pointOn(const Piece& piece, double t) const {
    if (!piece.curve)
        return piece.p0 + (piece.p3 - piece.p0) * t;
    const double u = 1.0 - t;
    return u * u * u * piece.p0 + 3 * u * u * t * piece.p1 + 3 * u * t * t * piece.p2 +
           t * t * t * piece.p3;
}

QPointF PathArcLength::pointAtLength(double length) {
    if (m_vertices.empty())
        return m_start;
    // A length shorter than the cursor's walks again from the first vertex.
    if (m_cursor >= m_vertices.size() || m_vertices[m_cursor].length > length)
        m_cursor = 0;
    while (m_cursor + 2 < m_vertices.size() && m_vertices[m_cursor + 1].length < length)
        ++m_cursor;
    const Vertex& a = m_vertices[m_cursor];
    const Vertex& b = m_vertices[std::min(m_cursor + 1, m_vertices.size() - 1)];
    const Piece& piece = m_pieces[std::size_t(b.piece)];
    const double span = b.length - a.length;
    // A zero span takes b's own point instead of dividing by zero.
    const double f = span > 0.0 ? std::clamp((length - a.length) / span, 0.0, 1.0) : 1.0;
    // Across two pieces the interval starts at the next piece's own start.
    const double from = a.piece == b.piece ? a.t : 0.0;
    return pointOn(piece, from + (b.t - from) * f);
}
