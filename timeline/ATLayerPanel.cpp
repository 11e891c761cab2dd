#include "timeline/ATLayerPanel.h"

#include "timeline/AdvancedTimeline.h"

ATLayerPanel::ATLayerPanel(AdvancedTimeline* timeline)
    : QWidget(timeline)
    , timeline(timeline) {
    setFixedWidth(AdvancedTimeline::panelWidth);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}
