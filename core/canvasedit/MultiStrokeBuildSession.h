#pragma once

// Strokes drawn one after another into one segment: while a session runs,
// each new stroke joins the session's segment instead of making a new one.
struct MultiStrokeBuildSession {
    // Something is being built: a segment was set or the flag is on.
    bool isActive() const { return segmentId >= 0 || active; }

    int segmentId = -1;
    int figureId = -1;
    bool active = false;
};
