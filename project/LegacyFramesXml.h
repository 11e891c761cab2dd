#pragma once

#include <QColor>
#include <QImage>

#include <map>

class Frame;
class XmlReader;
struct ProjectLoadState;

// Reads the frame-major "Frames" section of older bodies, which keep per
// frame the contents of every layer, the scene settings, a thumbnail and a
// marker. Frames land at keys 0, 1, 2 … in document order; in clip mode the
// first layer's content of each frame goes to the state's legacy frame list.
void readLegacyFramesXml(XmlReader& reader, ProjectLoadState& state, bool clipMode);
