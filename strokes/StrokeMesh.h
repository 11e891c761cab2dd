#pragma once

#include "strokes/InkMesh.h"

#include <QPointF>

// Triangle meshes of drawn strokes: ribbons of quads with joins and caps.

// Join geometry at a ribbon corner of half width h: the inner wedge plus an arc
// (join 0), a miter limited to 6 h (join 1) or a bevel (2 and anything else).
void appendRibbonJoin(const QPointF& centre, double halfWidth, const QPointF& incoming,
                      const QPointF& outgoing, int join, InkMesh& mesh);
// Half disc of 18 steps from edgePoint around centre, counter-clockwise on
// screen: beyond the chain's end when edgePoint is the right offset point at
// the start or the left one at the end.
void appendRoundCap(const QPointF& centre, const QPointF& edgePoint, InkMesh& mesh);
