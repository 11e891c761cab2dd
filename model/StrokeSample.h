#pragma once

#include <vector>

// One sample of ink: a point with the full (not half) width of the ink there.
struct StrokeSample {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;

    friend bool operator==(const StrokeSample&, const StrokeSample&) = default;
};

// One continuous run of ink; a stroke yields several when its pieces leave a gap.
using SampleChain = std::vector<StrokeSample>;
