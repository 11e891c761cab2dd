#pragma once

#include <QString>

// The pattern with "%04d" in its file name replaced by n, at least four
// digits ("f_%04d.png", 7 → "f_0007.png"). The folder part is left as it is,
// so a folder whose name holds "%04d" still names that folder.
QString framePathFromPattern(const QString& pattern, int n);

// Writes frames 1..frameCount of the pattern as an animated GIF, each frame
// with its own palette; scalePercent resizes them (0 or less: 100), fps sets
// the delays (below 1: 12), whole hundredths that together last frameCount /
// fps, loop plays endlessly and transparent maps alpha below 128 to a
// transparent entry. The file is replaced only when complete.
bool exportAnimatedGif(const QString& framePattern, int frameCount, int scalePercent, double fps,
                       bool loop, bool transparent, const QString& outputPath,
                       QString* error = nullptr);
