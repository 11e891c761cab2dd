#pragma once

#include "../HubTestSupport.h"

#include "timeline/ATLayerPanel.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QCoreApplication>
#include <QImage>

#include <memory>

// An advanced timeline over a clean scene, cells 16 px wide, with no scene
// keys; the panes are painted into images and probed.
class TimelinePaneTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        timelineCellWidth = 16;
        hub->propKeyframes.clear();
        view = std::make_unique<AdvancedTimeline>();
        view->resize(900, 320);
    }

    void TearDown() override {
        view.reset();
        // The editors the panels closed go now, and the keyboard focus they
        // kept with them: no event loop runs here to delete them later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HubTest::TearDown();
    }

    ATTrackContent* track() const { return view->trackContent(); }
    ATLayerPanel* panel() const { return view->layerPanel(); }

    QImage paintWidget(QWidget* widget) {
        view->refresh();
        track()->updateTrackExtent();
        QImage image(widget->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        widget->render(&image);
        return image;
    }
    QImage paintTrack() { return paintWidget(track()); }
    QImage paintPanel() {
        panel()->resize(panel()->width(), 28 * timelineRowCount(view.get()));
        return paintWidget(panel());
    }

    // The track pixel at an offset into the cell of a frame in a row.
    static QColor cell(const QImage& image, int frame, int row, int dx, int dy) {
        return image.pixelColor(16 * frame + dx, 28 * row + dy);
    }

    std::unique_ptr<AdvancedTimeline> view;
};

// The colour of a fill at an alpha over an opaque background.
inline QColor over(const QColor& fill, int alpha, const QColor& background) {
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(fill.red(), background.red()), mix(fill.green(), background.green()),
                  mix(fill.blue(), background.blue()));
}

// Colours equal within the rounding of blending.
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected,
                                       int tolerance = 3) {
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red() << "," << actual.green() << "," << actual.blue() << ") is not ("
           << expected.red() << "," << expected.green() << "," << expected.blue() << ")";
}

inline bool isGrey(const QColor& colour) {
    return colour.red() == colour.green() && colour.green() == colour.blue();
}
