#include "timeline/AdvancedTimeline.h"

AdvancedTimeline::AdvancedTimeline(QWidget* parent)
    : QWidget(parent) {}

void AdvancedTimeline::refresh() {
    update();
}

void AdvancedTimeline::ensureFrameVisible(int frame) {
    m_visibleFrame = qMax(frame, 0);
    update();
}

void AdvancedTimeline::followPlayhead() {
    update();
}
