// The axes and normals of an anchor mapping's two anchor pairs.
#include "geometry/DrawingAnchorMapping.h"

#include "geometry/PointMath.h"

using namespace PointMath;

// Each normal is its axis turned a quarter, (x, y) to (-y, x), so both frames have the same
// handedness. With a pair at most 1e-6 apart it returns before dividing, with only localLength
// filled in.
DrawingAnchorBasis DrawingAnchorMapping::basis() const {
    DrawingAnchorBasis b;
    const double local = lengthOf(localEnd - localStart);
    const double world = lengthOf(worldEnd - worldStart);
    b.localLength = local;
    if (local <= 1e-6 || world <= 1e-6)
        return b;
    b.localAxis = (localEnd - localStart) / local;
    b.localNormal = QPointF(-b.localAxis.y(), b.localAxis.x());
    b.worldAxis = (worldEnd - worldStart) / world;
    b.worldNormal = QPointF(-b.worldAxis.y(), b.worldAxis.x());
    return b;
}
