#pragma once

// Width of a bent segment image at q (0 at the start anchor, 1 at the end,
// clamped): a quartic through the start, middle and end tapers at 0, 0.5 and
// 1, flat at both ends.
double imageTaperWidth(double q, double taperStart, double taperMiddle, double taperEnd);
