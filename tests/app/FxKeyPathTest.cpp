// A figure's glow keyed at two frames: a click on the key at 10 in the
// advanced timeline, Delete and Ctrl+Z, each seen on the real window's
// canvas; a key drag and a trim of the glow's bar in the same timeline.
#include "FocusWait.h"
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxService.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class FxKeyPath : public ShellTest {
protected:
    int glowBarStartingAt12();
    QWidget* dragBarStartTo15(int row);
    // A stick figure with a glow whose strength is keyed at 0 and 10 through
    // the slots the panel and the key bar call; its id, -1 when none.
    int keyedGlowFigure() {
        Director* hub = Director::instance();
        window->setAdvancedTimeline(true, false);
        Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
        Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
        if (!layer.frames.contains(0) || layer.frames.at(0).figures.empty())
            return -1;
        const int figureId = layer.frames.at(0).figures.back().id;
        hub->selection().selectedFigureIds = {figureId};
        // A later key, so that frame 5 still shows the figure.
        layer.frames[20] = layer.frames.at(0);
        tellSceneFramesChanged();

        FxService& effects = hub->effects();
        FigureFx glow;
        glow.kind = FigureFx::Glow;
        glow.glowStrength = 0.0;
        glow.glowBlurRadius = 30.0;
        glow.glowColor = QColor(255, 0, 0);
        hub->setPlayheadFrame(0, true, false);
        effects.figureFxStackSet({glow});
        effects.toggleFigureFxPropertyKey(0, QStringLiteral("glowStrength"));
        hub->setPlayheadFrame(10, true, false);
        FigureFx bright = effects.figureFxStackAtPlayhead(figureId).at(0);
        bright.glowStrength = 4.0;
        effects.applyFigureFxPropertyEdit(0, bright);
        return figureId;
    }

    // The first row passing the test; -1 when none.
    template <typename Test> int rowWhere(const AdvancedTimeline* timeline, Test test) const {
        for (int row = 0; row < timelineRowCount(timeline); ++row)
            if (test(timelineRowAt(row, timeline)))
                return row;
        return -1;
    }

    // The figure's effect row, expanded to its property rows; -1 when none.
    int expandedFxRow(AdvancedTimeline* timeline, int figureId) {
        timeline->setLayerExpanded(Director::instance()->currentLayer, true);
        QCoreApplication::processEvents();
        const int row = rowWhere(timeline, [figureId](const TimelineRow& r) {
            return r.kind == TimelineRowKind::Fx && r.fxRow.figureId == figureId;
        });
        if (row >= 0) {
            timeline->setFxRowExpanded(timelineRowAt(row, timeline).fxRow.expansionKey(), true);
            QCoreApplication::processEvents();
        }
        return row;
    }

    static QPoint cellCentre(int row, int frame) {
        return QPoint(frame * timelineCellWidth + timelineCellWidth / 2,
                      row * timelineRowHeight + timelineRowHeight / 2);
    }

    // The canvas at the frame, saved into the window's picture.
    QImage canvasAt(int frame, const QString& name) {
        Director::instance()->setPlayheadFrame(frame, true, false);
        Viewer& viewer = *window->viewer();
        const QImage canvas = paintSettled(viewer);
        QImage shot = window->grab().toImage();
        QPainter(&shot).drawImage(QRect(viewer.mapTo(window.get(), QPoint()), viewer.size()),
                                  canvas);
        shot.save(QDir(pictureFolder()).filePath(name));
        return canvas;
    }

    // Pixels of the red glow: strongly red, little green or blue.
    static int glowPixels(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 150 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
            }
        return count;
    }

    const FxProperty* strength() const {
        return Director::instance()->effects().figureFxPropertyAt(0,
                                                                  QStringLiteral("glowStrength"));
    }
};

TEST_F(FxKeyPath, DeletingAGlowKeyInTheTimelineAndUndoingIt) {
    Director* hub = Director::instance();
    const int figureId = keyedGlowFigure();
    ASSERT_GE(figureId, 0);
    ASSERT_NE(strength(), nullptr);
    ASSERT_EQ(strength()->keys.size(), 2u);
    const QImage keyed = canvasAt(5, QStringLiteral("fx-path-keyed.png"));

    auto* timeline = window->findChild<AdvancedTimeline*>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_GE(expandedFxRow(timeline, figureId), 0);
    const int propertyRow = rowWhere(timeline, [](const TimelineRow& row) {
        return row.kind == TimelineRowKind::FxProperty &&
               row.propertyName == QLatin1String("glowStrength");
    });
    ASSERT_GE(propertyRow, 0);

    QWidget* track = timeline->trackContent();
    QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, cellCentre(propertyRow, 10));
    const TimelineRowSelection& cell = hub->selection().timelineSelection;
    ASSERT_EQ(cell.kind, TimelineRowSelection::FxClipKey);
    EXPECT_EQ(cell.frame, 10);

    ASSERT_TRUE(focusAndWait(track));
    QTest::keyClick(track, Qt::Key_Delete);
    ASSERT_NE(strength(), nullptr);
    ASSERT_EQ(strength()->keys.size(), 1u);
    EXPECT_EQ(strength()->keys[0].frame, 0);
    const QImage deleted = canvasAt(5, QStringLiteral("fx-path-deleted.png"));

    ASSERT_TRUE(focusAndWait(track));
    QTest::keyClick(track, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(strength(), nullptr);
    EXPECT_EQ(strength()->keys.size(), 2u);
    const QImage undone = canvasAt(5, QStringLiteral("fx-path-undone.png"));

    // At 5 the glow is halfway up with both keys and off with the first only.
    // (The panel beside the canvas may change its width, so the glow is
    // counted rather than compared pixel by pixel.)
    const int glowKeyed = glowPixels(keyed);
    EXPECT_GT(glowKeyed, 200);
    EXPECT_EQ(glowPixels(deleted), 0);
    EXPECT_NEAR(glowPixels(undone), glowKeyed, glowKeyed / 10);

    // A drag of the key moves it where the mouse is let go.
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, cellCentre(propertyRow, 10));
    for (const int frame : {11, 12}) {
        const QPoint at = cellCentre(propertyRow, frame);
        QMouseEvent move(QEvent::MouseMove, at, track->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &move);
    }
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, cellCentre(propertyRow, 12));
    ASSERT_NE(strength(), nullptr);
    ASSERT_EQ(strength()->keys.size(), 2u);
    EXPECT_EQ(strength()->keys[1].frame, 12);
    EXPECT_EQ(hub->selection().timelineSelection.frame, 12);
}

// The row of a keyed glow whose bar starts at 12, after its keys: a press
// inside their tween span would select the span instead. -1 when none.
int FxKeyPath::glowBarStartingAt12() {
    Director* hub = Director::instance();
    const int figureId = keyedGlowFigure();
    if (figureId < 0)
        return -1;
    const Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
    if (layer.fxClips.size() != 1)
        return -1;
    hub->effects().setLayerFxClipTrim(hub->currentLayer, layer.fxClips.front().id, 12, -1);
    auto* timeline = window->findChild<AdvancedTimeline*>();
    return timeline ? expandedFxRow(timeline, figureId) : -1;
}

// Presses the bar's start and drags it to frame 15, the button still down.
QWidget* FxKeyPath::dragBarStartTo15(int row) {
    QWidget* track = window->findChild<AdvancedTimeline*>()->trackContent();
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, cellCentre(row, 12));
    for (const int frame : {13, 14, 15}) {
        const QPoint at = cellCentre(row, frame);
        QMouseEvent move(QEvent::MouseMove, at, track->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &move);
    }
    return track;
}

TEST_F(FxKeyPath, DraggingTheStartOfAGlowBarTrimsItInOneUndoStep) {
    const int row = glowBarStartingAt12();
    ASSERT_GE(row, 0);
    const Layer& layer =
        Director::instance()->layers[std::size_t(Director::instance()->currentLayer)];
    const std::size_t entries = Undo::instance()->undoEntries().size();

    QWidget* track = dragBarStartTo15(row);
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, cellCentre(row, 15));
    EXPECT_EQ(layer.fxClips.front().in, 15);
    EXPECT_EQ(layer.fxClips.front().out, -1);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), entries + 1);
    Undo::instance()->undoIt();
    EXPECT_EQ(layer.fxClips.front().in, 12);
}

TEST_F(FxKeyPath, EscapeDuringATrimOfAGlowBarPutsItBackAndRecordsNothing) {
    const int row = glowBarStartingAt12();
    ASSERT_GE(row, 0);
    const Layer& layer =
        Director::instance()->layers[std::size_t(Director::instance()->currentLayer)];
    const std::size_t entries = Undo::instance()->undoEntries().size();

    QWidget* track = dragBarStartTo15(row);
    ASSERT_EQ(layer.fxClips.front().in, 15) << "the bar follows the drag";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(track, &escape);
    EXPECT_EQ(layer.fxClips.front().in, 12);
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, cellCentre(row, 15));
    EXPECT_EQ(layer.fxClips.front().in, 12) << "the release after Escape changes nothing";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), entries);
}

} // namespace
