#pragma once

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QColor>

#include <vector>

class Hub;

// Polyfills: the fill tool's corners of the one being built, and the
// selected polyfill's colours, order and stroke.
class PolyfillEditor {
public:
    explicit PolyfillEditor(Hub& hub);

    void deleteLastFillPoint(bool fromUndo);
    void addPolyfill();
    GradientData selectedPolyfillColor() const;
    // The swatch link of the selected polyfill's fill, else of the fill tool.
    SwatchLink selectedPolyfillLink() const;
    // With the fill tool and a polyfill being collected, makes it.
    void finalizePolyfill();
    // The properties panel's polyfill controls: the selected polyfill in
    // every selected key, one undo step each (one per drag for the width).
    void polyfillColorChanged(QColor color);
    void polyfillOrderChanged(int value);
    void polyfillStrokeChanged(bool stroke);
    void polyfillStrokeColorChanged(QColor color);
    void polyfillStrokeGradientChanged(GradientData gradient);
    void polyfillStrokeWidthChanged(int value, bool dragging);
    // Adds the selected segment to the selected polyfill, one undo step;
    // nothing when it is already the polyfill's first or last point.
    void appendPolyfillPoint();

    // A polyfill being collected with the fill tool, and its corners.
    bool buildingPolyfill = false;
    std::vector<int> fillPoints;

private:
    Hub& m_hub;
};
