#pragma once

// The real canvas the paint benchmarks share: shown at 640 x 400, one for
// the whole run.

class Viewer;

// Null without OpenGL.
Viewer* shownCanvas();
// One whole paint, finished on the GPU so the time is the paint's.
void paintNow(Viewer& viewer);
