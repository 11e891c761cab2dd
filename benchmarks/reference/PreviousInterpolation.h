#pragma once

#include "core/frames/StrokeInterpolation.h"

// The cubic blend of the in-between as it was before its handle turns were
// taken two at a time, kept for the tests that hold the faster form to the
// same results. Not part of the program.
namespace PreviousMethod {

// interpolateThickCubic with both sides' handle polars given: each handle's
// lerped angle through the library's cosine and sine.
ThickCubic interpolateThickCubic(const ThickCubic& a, const CubicHandlePolars& polarsA,
                                 const ThickCubic& b, const CubicHandlePolars& polarsB, double t);

} // namespace PreviousMethod
