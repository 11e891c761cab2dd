/*
 * Answers the CanvasView interface by passing each call on to the viewer given at construction, or
 * to that viewer's frame view, renderers or effect handles. No canvas values are cached here, so a
 * getter reads what the viewer holds at that moment. The one thing kept is the connection of the
 * current location pick, which a new pick or a cancel drops before the viewer is told.
 */
#include "canvas/ViewerCanvasView.h"

#include "canvas/Viewer.h"
#include "canvas/handles/EffectHandles.h"

ViewerCanvasView::ViewerCanvasView(Viewer& viewer)
    : QObject(&viewer)
    , m_viewer(viewer) {}

double ViewerCanvasView::zoom() const {
    return m_viewer.zoomProduct();
}

void ViewerCanvasView::beginLocationPick(QObject* context, std::function<void(QPointF)> picked) {
    // One pick at a time: a new one replaces the callback of the last.
    disconnect(m_locationPick);
    // The new callback is connected only after this call, so a locationPicked sent from inside it
    // reaches neither the old callback nor the new one.
    m_viewer.beginLocationPick();
    // Qt drops the connection after the first pick, or earlier if context is destroyed.
    m_locationPick = connect(&m_viewer, &Viewer::locationPicked, context, std::move(picked),
                             Qt::SingleShotConnection);
}

void ViewerCanvasView::cancelLocationPick() {
    // Dropped first, so a signal sent while the viewer cancels cannot run the callback.
    disconnect(m_locationPick);
    m_viewer.cancelLocationPick();
}

void ViewerCanvasView::beginAuraPick(int stackIndex, QObject* context,
                                     std::function<void()> finished) {
    // Connected before the pick begins, so a finish signalled from inside beginAuraPick still
    // arrives.
    connect(&m_viewer, &Viewer::auraSegmentPickFinished, context, std::move(finished),
            Qt::SingleShotConnection);
    EffectHandles::of(m_viewer).beginAuraPick(stackIndex);
}

double ViewerCanvasView::viewToCanvasLength(double length) const {
    return m_viewer.viewToCanvasLength(length);
}

void ViewerCanvasView::resetGestureState() {
    m_viewer.resetGestureState();
}

bool ViewerCanvasView::dimFills() const {
    return m_viewer.frameRenderer.translucentFigures;
}

void ViewerCanvasView::setDimFills(bool on) {
    m_viewer.frameRenderer.translucentFigures = on;
}

bool ViewerCanvasView::cameraPreviewShown() const {
    return m_viewer.frameView.cameraPreviewShown;
}

void ViewerCanvasView::setCameraPreviewShown(bool on) {
    m_viewer.frameView.cameraPreviewShown = on;
}

QPointF ViewerCanvasView::scenePoint(QPointF widgetPosition) const {
    return m_viewer.mapToCanvas(widgetPosition - m_viewer.viewOffset);
}

void ViewerCanvasView::markUnsettled() {
    m_viewer.markViewUnsettled();
}

void ViewerCanvasView::markSettled() {
    m_viewer.markViewSettled();
}

void ViewerCanvasView::repaintNow() {
    m_viewer.repaint();
}

bool ViewerCanvasView::showsEffects() const {
    return m_viewer.showsEffects();
}

void ViewerCanvasView::dropBrushTexture(int brushIndex) {
    m_viewer.renderer.invalidateBrushTexture(brushIndex);
}

void ViewerCanvasView::dropStampLayouts() {
    m_viewer.renderer.clearStampCache();
}
