#pragma once

#include <QPointF>

#include <vector>

class Group;
class Layer;

// Re-expresses where every segment showing a clip places it, after the clip's
// content moved by `shift` and its size changed from oldSize to newSize, so
// the content stays where it was: in the given layers and in the layers of
// every clip of the list. Nothing when either size is 1e-6 or less.
void refitClipImagePoints(std::vector<Layer>& layers, std::vector<Group>& clips, int clipId,
                          double oldSize, QPointF shift, double newSize);
