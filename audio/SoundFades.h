#pragma once

// The gain curves of a fade's ramp, x the fraction of the ramp (clamped into
// 0..1): a smoothstep shaped into 60 dB, so a ramp rises from 0.001 to 1 (or
// falls from 1 to 0.001) as evenly as the ear hears it.
double fadeInGain(double x);
double fadeOutGain(double x);
