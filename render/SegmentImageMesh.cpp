#include "render/SegmentImageMesh.h"

#include <algorithm>

double imageTaperWidth(double q, double taperStart, double taperMiddle, double taperEnd) {
    q = std::clamp(q, 0.0, 1.0);
    const double b = 16.0 * taperMiddle - 11.0 * taperStart - 5.0 * taperEnd;
    const double c = 14.0 * taperEnd + 18.0 * taperStart - 32.0 * taperMiddle;
    const double d = taperEnd - taperStart - b - c;
    const double q2 = q * q;
    return taperStart + b * q2 + c * q2 * q + d * q2 * q2;
}
