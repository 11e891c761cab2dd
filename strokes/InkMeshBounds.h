#pragma once

#include <QRectF>

struct InkMesh;

// The bounding rectangle of a mesh's vertices; null for a mesh with nothing to
// draw.
QRectF meshBounds(const InkMesh& mesh);
