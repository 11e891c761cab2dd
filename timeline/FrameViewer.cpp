#include "timeline/FrameViewer.h"

FrameViewer::FrameViewer(QWidget* parent)
    : QWidget(parent) {}

void FrameViewer::scrollToFrame(int keyIndex) {
    m_scrolledKeyIndex = qMax(keyIndex, 0);
    update();
}

void FrameViewer::updateStripWidth() {
    updateGeometry();
    update();
}
