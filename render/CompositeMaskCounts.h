#pragma once

// How the canvas's texture composites were masked since the last reset: no
// mask, the mask texture, or the mask's own samples. Lets a test see which
// path a picture came from.
struct CompositeMaskCounts {
    int unmasked = 0;
    int texture = 0;
    int samples = 0;
};

CompositeMaskCounts& compositeMaskCounts();
