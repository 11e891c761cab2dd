#pragma once

// Where a sample of a chain came from: a cubic of the stroke and the fraction
// used on it. Lists of origins run parallel to a chain.
struct SampleOrigin {
    int cubicIndex = 0;
    double t = 0.0;
};
