/*
 * Declares the canvas side of the CanvasView interface, with each override acting on the single
 * viewer given at construction. Apart from that reference the class holds only the connection of
 * the pending location pick.
 */
#pragma once

#include "core/CanvasView.h"

#include <QObject>

class Viewer;

// The canvas's answers to services and panels; a child of the viewer, so it
// registers and unregisters with it.
class ViewerCanvasView final : public QObject, public CanvasView {
    Q_OBJECT
public:
    explicit ViewerCanvasView(Viewer& viewer);

    double zoom() const override;
    void beginLocationPick(QObject* context, std::function<void(QPointF)> picked) override;
    void cancelLocationPick() override;
    void beginAuraPick(int stackIndex, QObject* context, std::function<void()> finished) override;
    double viewToCanvasLength(double length) const override;
    void resetGestureState() override;
    bool dimFills() const override;
    void setDimFills(bool on) override;
    bool cameraPreviewShown() const override;
    void setCameraPreviewShown(bool on) override;
    QPointF scenePoint(QPointF widgetPosition) const override;
    void markUnsettled() override;
    void markSettled() override;
    void repaintNow() override;
    bool showsEffects() const override;
    void dropBrushTexture(int brushIndex) override;
    void dropStampLayouts() override;

private:
    Viewer& m_viewer;
    // Replaced by each new location pick. Disconnecting an empty or already used connection does
    // nothing in Qt, so a pick may be begun or cancelled when none is pending.
    QMetaObject::Connection m_locationPick;
};
