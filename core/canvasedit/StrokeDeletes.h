#pragma once

class Hub;

// What Delete removes with the edit tool: the anchor under edit, else the
// active drawing stroke. Both answer true when they consumed the request,
// including the refusals that show a warning (an in-between frame, a morph
// under edit), and false when there was nothing of theirs to delete.
bool deleteDrawingStrokeEditAnchor(Hub& hub);
bool deleteActiveDrawingStroke(Hub& hub);
