// A figure's glow keyed at two frames: a click on the key at 10 in the
// advanced timeline, Delete and Ctrl+Z, each seen on the real window's canvas.
#include "FocusWait.h"
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxService.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QAction>
#include <QDir>
#include <QPainter>

namespace {

class FxKeyPath : public ShellTest {
protected:
    // The first row passing the test; -1 when none.
    template <typename Test> int rowWhere(const AdvancedTimeline* timeline, Test test) const {
        for (int row = 0; row < timelineRowCount(timeline); ++row)
            if (test(timelineRowAt(row, timeline)))
                return row;
        return -1;
    }

    // The canvas at the frame, saved into the window's picture.
    QImage canvasAt(int frame, const QString& name) {
        Director* director = Director::instance();
        director->setPlayheadFrame(frame, true, false);
        Viewer& viewer = *window->viewer();
        const QImage canvas = paintSettled(viewer);
        QImage shot = window->grab().toImage();
        QPainter(&shot).drawImage(QRect(viewer.mapTo(window.get(), QPoint()), viewer.size()),
                                  canvas);
        shot.save(QDir(pictureFolder()).filePath(name));
        return canvas;
    }
};

TEST_F(FxKeyPath, DeletingAGlowKeyInTheTimelineAndUndoingIt) {
    Director* director = Director::instance();
    window->setAdvancedTimeline(true, false);
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    Layer& layer = director->layers[std::size_t(director->currentLayer)];
    ASSERT_FALSE(layer.frames.at(0).figures.empty());
    const int figureId = layer.frames.at(0).figures.back().id;
    director->selection().selectedFigureIds = {figureId};
    // A later key, so that frame 5 still shows the figure.
    layer.frames[20] = layer.frames.at(0);
    director->frames().invalidateCaches();

    // The panel's stack command adds the glow; the key bar keys its strength
    // at 0, and the panel's edit at 10 keys it there.
    FxService& effects = director->effects();
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowStrength = 0.0;
    glow.glowBlurRadius = 30.0;
    glow.glowColor = QColor(255, 0, 0);
    director->setPlayheadFrame(0, true, false);
    effects.figureFxStackSet({glow});
    effects.toggleFigureFxPropertyKey(0, QStringLiteral("glowStrength"));
    director->setPlayheadFrame(10, true, false);
    FigureFx bright = effects.figureFxStackAtPlayhead(figureId).at(0);
    bright.glowStrength = 4.0;
    effects.applyFigureFxPropertyEdit(0, bright);
    const FxProperty* strength = effects.figureFxPropertyAt(0, QStringLiteral("glowStrength"));
    ASSERT_NE(strength, nullptr);
    ASSERT_EQ(strength->keys.size(), 2u);
    const QImage keyed = canvasAt(5, QStringLiteral("fx-path-keyed.png"));

    // The figure's effect row, expanded to its property rows.
    auto* timeline = window->findChild<AdvancedTimeline*>();
    ASSERT_NE(timeline, nullptr);
    timeline->setLayerExpanded(director->currentLayer, true);
    timeline->refresh();
    const int fxRow = rowWhere(timeline, [&](const TimelineRow& row) {
        return row.kind == TimelineRowKind::Fx && row.fxRow.figureId == figureId;
    });
    ASSERT_GE(fxRow, 0);
    timeline->setFxRowExpanded(timelineRowAt(fxRow, timeline).fxRow.expansionKey(), true);
    timeline->refresh();
    const int propertyRow = rowWhere(timeline, [](const TimelineRow& row) {
        return row.kind == TimelineRowKind::FxProperty &&
               row.propertyName == QLatin1String("glowStrength");
    });
    ASSERT_GE(propertyRow, 0);

    QWidget* track = timeline->trackContent();
    const QPoint keyAt10(10 * timelineCellWidth + timelineCellWidth / 2,
                         propertyRow * timelineRowHeight + timelineRowHeight / 2);
    QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, keyAt10);
    const TimelineRowSelection& cell = director->selection().timelineSelection;
    ASSERT_EQ(cell.kind, TimelineRowSelection::FxClipKey);
    EXPECT_EQ(cell.frame, 10);

    ASSERT_TRUE(focusAndWait(track));
    QTest::keyClick(track, Qt::Key_Delete);
    strength = effects.figureFxPropertyAt(0, QStringLiteral("glowStrength"));
    ASSERT_NE(strength, nullptr);
    ASSERT_EQ(strength->keys.size(), 1u);
    EXPECT_EQ(strength->keys[0].frame, 0);
    const QImage deleted = canvasAt(5, QStringLiteral("fx-path-deleted.png"));

    ASSERT_TRUE(focusAndWait(track));
    QTest::keyClick(track, Qt::Key_Z, Qt::ControlModifier);
    strength = effects.figureFxPropertyAt(0, QStringLiteral("glowStrength"));
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->keys.size(), 2u);
    const QImage undone = canvasAt(5, QStringLiteral("fx-path-undone.png"));

    // At 5 the glow is halfway up with both keys and off with the first only.
    EXPECT_NE(deleted, keyed);
    EXPECT_EQ(undone, keyed);

    // A drag of the key moves it where the mouse is let go.
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, keyAt10);
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier,
                        keyAt10 + QPoint(2 * timelineCellWidth, 0));
    strength = effects.figureFxPropertyAt(0, QStringLiteral("glowStrength"));
    ASSERT_NE(strength, nullptr);
    ASSERT_EQ(strength->keys.size(), 2u);
    EXPECT_EQ(strength->keys[1].frame, 12);
    EXPECT_EQ(director->selection().timelineSelection.frame, 12);
}

} // namespace
