#pragma once

// The real canvas the paint benchmarks share: shown at 640 x 400, one for
// the whole run.

class Viewer;

namespace benchmark {
class State;
}

// Null without OpenGL.
Viewer* shownCanvas();
// The shown canvas, or null with the benchmark skipped for want of OpenGL.
Viewer* shownCanvasOrSkip(benchmark::State& state);
// One whole paint, finished on the GPU so the time is the paint's.
void paintNow(Viewer& viewer);
