// The previews of gestures in the real window: the line, circle and shape
// being dragged out show where they start and end; once a gesture ends,
// right after the release, with no paint forced and no further input, the
// canvas on the screen is what a fresh paint of the scene shows, for every
// tool that previews its gesture while the button is down, and translucent
// ink shows as one layer.
#include "CanvasPathTest.h"

#include "canvas/CanvasTestSupport.h"

#include "core/Commands.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"

#include <QAction>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace {

using GesturePreviewPath = CanvasPathTest;

// Handling one event may post others, such as an update that posts a paint, so the queue is worked
// through five times. Nothing here waits for time to pass.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The canvas as the X server shows it.
QImage onScreen(const Viewer& viewer) {
    // Window id 0 grabs from the screen itself, hence the global origin. The result is what has
    // been presented, not a new render of the widget, so a preview left behind shows up in it.
    const QPoint origin = viewer.mapToGlobal(QPoint(0, 0));
    return viewer.screen()
        ->grabWindow(0, origin.x(), origin.y(), viewer.width(), viewer.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The largest difference in a single channel, alpha ignored: (200, 30, 30) against (198, 35, 30)
// gives 5.
int channelGap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Ink of alpha a over the page, as one layer.
QColor blendOnce(QColor ink, QColor page) {
    // On a white page, ink (200, 30, 30) at alpha 110 gives a = 0.431 and the colour (231, 158,
    // 158). A second layer of the same ink would bring green down to about 103, which is how
    // doubled ink is told from a single layer.
    const double a = ink.alphaF();
    const auto mix = [a](int c, int p) { return int(std::lround(c * a + p * (1 - a))); };
    return QColor(mix(ink.red(), page.red()), mix(ink.green(), page.green()),
                  mix(ink.blue(), page.blue()));
}

// Returns count + 1 points. The y offset runs 0, 30, 60, 90, 120, 90, 60, 30 and repeats every
// eight points.
std::vector<QPointF> zigzag(QPointF from, double step, int count) {
    std::vector<QPointF> points;
    for (int i = 0; i <= count; ++i)
        points.emplace_back(from.x() + i * step, from.y() + (i % 8 < 4 ? i % 8 : 8 - i % 8) * 30);
    return points;
}

// Both ends are included, so there are steps + 1 points; steps must be above zero, as it divides.
std::vector<QPointF> straight(QPointF from, QPointF to, int steps) {
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(from + (to - from) * (double(i) / steps));
    return points;
}

TEST_F(GesturePreviewPath, TheCanvasShowsTheFinishedGestureRightAfterTheRelease) {
    Director* hub = Director::instance();
    ToolSettingsService& settings = hub->toolSettings();
    std::array<ToolColorSlot, toolColorSlotCount> saved;
    for (int i = 0; i < toolColorSlotCount; ++i)
        saved[std::size_t(i)] = settings.toolColorSlot(i);
    // A failed ASSERT leaves the test early; the guard puts the changed slots back on that path
    // too.
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < toolColorSlotCount; ++i)
            settings.toolColorSlot(i) = saved[std::size_t(i)];
    });
    const QColor ink(200, 30, 30, 110);
    // The brush tools in translucent ink, the others in opaque.
    for (int slot :
         {int(DrawSlot), int(PencilSlot), int(BlobSlot), int(SegmentSlot), int(PenSlot)}) {
        ToolColorSlot& style = settings.toolColorSlot(slot);
        // The ink is chosen by slot number, so this needs DrawSlot and PencilSlot to be no higher
        // than BlobSlot, and SegmentSlot and PenSlot to be above it.
        const QColor colour = slot <= int(BlobSlot) ? ink : QColor(30, 90, 200);
        style.thickness = 24;
        style.color = colour;
        style.fill.paint = GradientData::fromColor(colour);
        style.stabilization = 0;
        style.pressure = false;
    }
    Viewer& viewer = *window->viewer();

    // Each drag is its own press, moves and release. A drag of one point is a plain click, so the
    // pen gets a click, a drag and another click.
    struct Gesture {
        const char* tool;
        std::vector<std::vector<QPointF>> drags;
        Qt::KeyboardModifiers modifiers;
        // A point on the ink, well inside it, where one layer shows.
        std::optional<QPointF> body;
    };
    // Each body point is the zigzag's point 3: from (-700, -420), x is -700 + 3 * 20 = -640 and y
    // is -420 + 90 = -330. Moving a zigzag means moving its body point as well. The eraser's line
    // at x = -500 crosses the three zigzags, which span x = -700 to 100, so it has to come after
    // them.
    const Gesture gestures[] = {
        {"draw_tool", {zigzag({-700, -420}, 20, 40)}, Qt::NoModifier, QPointF(-640, -330)},
        {"pencil_tool", {zigzag({-700, -260}, 20, 40)}, Qt::NoModifier, QPointF(-640, -170)},
        {"blob_tool", {zigzag({-700, -100}, 20, 40)}, Qt::NoModifier, QPointF(-640, -10)},
        {"line_tool", {straight({-700, 120}, {-450, 160}, 8)}, Qt::NoModifier, std::nullopt},
        {"circle_tool", {straight({-350, 120}, {-150, 220}, 8)}, Qt::NoModifier, std::nullopt},
        {"shape_tool", {straight({0, 100}, {250, 250}, 8)}, Qt::NoModifier, std::nullopt},
        {"pen_tool",
         {{{-700, 350}}, straight({-500, 300}, {-440, 380}, 6), {{-300, 340}}},
         Qt::NoModifier,
         std::nullopt},
        // Shift erases along a straight line, shown while the button is down.
        {"eraser_tool", {straight({-500, -450}, {-500, 50}, 10)}, Qt::ShiftModifier, std::nullopt},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.tool);
        // Each gesture on its own: nothing picked that it would add to.
        hub->selection().selectedFigureIds.clear();
        Commands::instance()->find(QString::fromLatin1(gesture.tool))->trigger();
        settle();
        const auto send = [&](QEvent::Type type, QPointF scene, Qt::MouseButtons held) {
            // A scene point goes in and the viewer's own position comes out, which is what the
            // event and mapToGlobal take.
            const QPointF at = viewer.screenToScenePoint(scene);
            QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::LeftButton, held,
                              gesture.modifiers);
            QCoreApplication::sendEvent(&viewer, &event);
        };
        for (const std::vector<QPointF>& drag : gesture.drags) {
            send(QEvent::MouseButtonPress, drag.front(), Qt::LeftButton);
            for (std::size_t i = 1; i < drag.size(); ++i)
                send(QEvent::MouseMove, drag[i], Qt::LeftButton);
            // Lets the preview reach the screen while the button is still down; without it, a
            // preview that outlives its gesture might never have been drawn.
            settle();
            send(QEvent::MouseButtonRelease, drag.back(), Qt::NoButton);
        }
        settle();
        // This grab must come before the invalidation and update below. Taken after them, it would
        // show the forced repaint, and the two images would agree even if the release had left a
        // stale canvas.
        const QImage shown = onScreen(viewer);
        viewer.invalidateOnionSkins();
        viewer.update();
        settle();
        const QImage fresh = onScreen(viewer);
        ASSERT_EQ(shown.size(), fresh.size());

        int differing = 0;
        QPoint first;
        // A channel gap of up to 2 passes as rounding. The increment sits behind the gap test, so
        // it counts only differing pixels, and the first of them is kept for the message.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (channelGap(shown.pixel(x, y), fresh.pixel(x, y)) > 2 && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": shown "
                                << QColor(shown.pixel(first)).name().toStdString() << ", fresh "
                                << QColor(fresh.pixel(first)).name().toStdString();
        // The page colour is read at y = -520, above the topmost zigzag, which starts at y = -420.
        if (gesture.body) {
            const QColor page(pixelAtScene(viewer, shown, {0, -520}));
            const QColor body(pixelAtScene(viewer, shown, *gesture.body));
            const QColor once = blendOnce(ink, page);
            EXPECT_LE(channelGap(body.rgb(), once.rgb()), 2)
                << body.name().toStdString() << " where one layer is " << once.name().toStdString();
        }
    }
}

TEST_F(GesturePreviewPath, TheLineCircleAndShapeShowWhereTheyStartAndEndWhileDragged) {
    Viewer& viewer = *window->viewer();
    const QColor origin(255, 127, 0), joint(Qt::blue);
    struct Drag {
        const char* tool;
        QPointF from, to;
    };
    for (const Drag& drag : {Drag{"line_tool", {-600, -300}, {-300, -100}},
                             Drag{"circle_tool", {-100, -300}, {200, -100}},
                             Drag{"shape_tool", {-600, 100}, {-300, 300}}}) {
        SCOPED_TRACE(drag.tool);
        Director::instance()->selection().selectedFigureIds.clear();
        Commands::instance()->find(QString::fromLatin1(drag.tool))->trigger();
        mouse(QEvent::MouseButtonPress, drag.from, Qt::LeftButton);
        // The sixth move lands exactly on the end point, where the end mark is looked for; for the
        // line, the third is at (-450, -200).
        for (int i = 1; i <= 6; ++i)
            mouse(QEvent::MouseMove, drag.from + (drag.to - drag.from) * (i / 6.0), Qt::LeftButton);
        // Painted before the release, since the marks belong to the drag. The checks are EXPECTs,
        // so the release still runs after a mismatch and the next tool does not start with the
        // button down.
        const QImage dragged = paintSettled(viewer);
        const QRgb start = pixelAtScene(viewer, dragged, drag.from);
        const QRgb end = pixelAtScene(viewer, dragged, drag.to);
        EXPECT_TRUE(colourNear(start, origin, 40)) << QColor(start).name().toStdString();
        EXPECT_TRUE(colourNear(end, joint, 40)) << QColor(end).name().toStdString();
        mouse(QEvent::MouseButtonRelease, drag.to, Qt::NoButton);
    }
}

} // namespace
