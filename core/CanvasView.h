#pragma once

#include "core/LiveView.h"

#include <QPointF>

#include <functional>

class QObject;
struct PanelLinks;

// What a service or a panel must ask of the on-screen canvas; the canvas
// implements it. Without one (tests without a window, before the window
// exists) callers fall back to neutral answers.
class CanvasView : public LiveView<CanvasView> {
public:
    // The canvas the window shows: the registered one while the window links
    // a canvas (tests that only build a canvas widget link none).
    static CanvasView* shown(const PanelLinks& window);

    // Screen pixels per scene unit, for hit tolerances that stay constant on screen.
    virtual double zoom() const = 0;
    // The next canvas click picks a scene location; `picked` runs once with it.
    // Nothing runs once `context` is gone or the pick is cancelled.
    virtual void beginLocationPick(QObject* context, std::function<void(QPointF)> picked) = 0;
    virtual void cancelLocationPick() = 0;
    // The next click picks the segment of the selected figure's aura effect at
    // `stackIndex`; `finished` runs once when the pick ends, picked or not.
    virtual void beginAuraPick(int stackIndex, QObject* context,
                               std::function<void()> finished) = 0;
    // Scene units per screen length `length`.
    virtual double viewToCanvasLength(double length) const = 0;
    // Forgets a touch pan half done and a release to swallow: a menu took the input.
    virtual void resetGestureState() = 0;

    // Display switches playback and export set for their duration.
    // Figures drawn translucent ("dim fills").
    virtual bool dimFills() const = 0;
    virtual void setDimFills(bool on) = 0;
    // The camera framing shown.
    virtual bool cameraPreviewShown() const = 0;
    virtual void setCameraPreviewShown(bool on) = 0;
    // The scene point under a position in the canvas widget's own pixels.
    virtual QPointF scenePoint(QPointF widgetPosition) const = 0;

    // The playhead moved: stepping renders the onion skins once it pauses,
    // a settled move renders them now.
    virtual void markUnsettled() = 0;
    virtual void markSettled() = 0;
    // Draws the frame before returning, as playback needs.
    virtual void repaintNow() = 0;
    // Effects are drawn: a repaint is costly.
    virtual bool showsEffects() const = 0;
    // A brush's tip image changed: the canvas's texture of it is stale.
    virtual void dropBrushTexture(int brushIndex) = 0;
    // Every stamp layout the canvas keeps is stale.
    virtual void dropStampLayouts() = 0;

protected:
    virtual ~CanvasView() = default;
};

// The hit tolerance in scene units for `screenPixels` on screen, never below
// `floor`; without a canvas, at zoom 1.
double sceneTolerance(double screenPixels, double floor);
