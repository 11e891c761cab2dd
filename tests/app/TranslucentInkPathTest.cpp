// Translucent ink drawn with the draw tool of the real window: where the
// stroke turns sharply or crosses itself it is no darker than along its body,
// while the pen is down and once the stroke is made.
#include "CanvasPathTest.h"

#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"

#include <QAction>
#include <QScopeGuard>

namespace {

using TranslucentInkPath = CanvasPathTest;

TEST_F(TranslucentInkPath, JoinsAndCrossingsAreNoDarkerThanTheBody) {
    Director* hub = Director::instance();
    ToolSettingsService& settings = hub->toolSettings();
    const auto restore = qScopeGuard(
        [&, slot = settings.toolColorSlot(DrawSlot)] { settings.toolColorSlot(DrawSlot) = slot; });
    ToolColorSlot ink;
    ink.thickness = 24;
    ink.color = QColor(200, 30, 30, 110);
    ink.stabilization = 0;
    ink.pressure = false;
    settings.toolColorSlot(DrawSlot) = ink;
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);

    // Right along y = 0, a sharp turn back up to the left at (100, 0), then
    // straight down across the first run at (0, 0).
    std::vector<QPointF> points;
    const auto run = [&](QPointF from, QPointF to) {
        for (int i = 0; i < 40; ++i)
            points.push_back(from + (to - from) * (i / 40.0));
    };
    run({-200, 0}, {100, 0});
    run({100, 0}, {0, -100});
    run({0, -100}, {0, 150});
    points.emplace_back(0, 150);

    struct Probe {
        const char* name;
        QPointF at;
    };
    const Probe probes[] = {{"sharp turn", {96, -2}}, {"crossing", {0, 0}}};
    const auto expectEven = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage canvas = paintSettled(*window->viewer());
        const QColor body(pixelAtScene(*window->viewer(), canvas, {-120, 0}));
        const QColor page(pixelAtScene(*window->viewer(), canvas, {-120, 80}));
        ASSERT_LT(body.green(), page.green() - 30) << "the stroke shows";
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.name);
            const QColor shown(pixelAtScene(*window->viewer(), canvas, probe.at));
            EXPECT_NEAR(shown.green(), body.green(), 8) << shown.name().toStdString();
            EXPECT_NEAR(shown.red(), body.red(), 8) << shown.name().toStdString();
        }
    };
    mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (std::size_t i = 1; i < points.size(); ++i)
        mouse(QEvent::MouseMove, points[i], Qt::LeftButton);
    expectEven("while drawing");
    mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    ASSERT_EQ(currentKey().figures.size(), 1u);
    expectEven("once drawn");
}

} // namespace
