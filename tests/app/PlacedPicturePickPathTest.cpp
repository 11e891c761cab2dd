#include "CanvasMouse.h"
#include "CommandLookup.h"
#include "FileDialogAnswer.h"
#include "MainWindowFixture.h"
#include "TestSegments.h"

#include "canvas/Viewer.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "stopmotion/StopMotionService.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int filledFigure = 7;
const QPointF filledAt(-300, 200);

// Figure 7 has a polyfill over its two segments, picked with the fill tool on
// its first corner; a route then brings in pictures as a new figure.
class PlacedPicturePickPathTest : public MainWindowTest {
protected:
    void pickPolyfill() {
        Director* hub = Director::instance();
        Frame& key = hub->layers.front().frames.at(0);
        Figure filled = twoSegmentFigure(filledFigure, 80.0);
        filled.location = filledAt;
        Polyfill fill;
        fill.id = Polyfill::FirstId;
        fill.segmentIds = {1, 2};
        fill.setColor(Qt::blue);
        filled.polyfills = {fill};
        key.figures = {filled};
        hub->buildFigure(key, 0, filledFigure);
        window->fillToolPressed();
        dragCanvasThrough(*window->viewer(), {filledAt + QPointF(80, 0)});
        ASSERT_EQ(hub->selection().selectedPolyfill, Polyfill::FirstId);
    }

    // Three stills in a folder of their own.
    QString stills() {
        const QString path = folder.filePath(QStringLiteral("shots"));
        QDir().mkpath(path);
        for (int i = 1; i <= 3; ++i) {
            QImage still(32, 24, QImage::Format_RGB32);
            still.fill(qRgb(i * 60, 80, 80));
            EXPECT_TRUE(still.save(path + QStringLiteral("/shot_%1.png").arg(i)));
        }
        return path;
    }

    void TearDown() override {
        Director::instance()->stopMotion().rebuildPrompts =
            StopMotionService::RebuildPrompts::standard();
        MainWindowTest::TearDown();
    }

    QTemporaryDir folder;
};

// The pictures come in picked, and nothing of the polyfill picked before
// stays: a colour chosen with the fill tool is the next polyfill's, not lost
// on a polyfill the new figure does not have, and the old polyfill keeps its
// own.
TEST_F(PlacedPicturePickPathTest, PicturesBroughtInLeaveNoPolyfillPicked) {
    struct Route {
        const char* name;
        std::function<void(const QString& stills)> run;
    };
    const std::vector<Route> routes = {
        {"an image sequence imported",
         [](const QString& stills) {
             const FileDialogAnswer answer(stills + QStringLiteral("/shot_1.png"));
             command("import_image_sequence")->trigger();
         }},
        {"the stop-motion timeline rebuilt from a folder",
         [](const QString& chosen) {
             StopMotionService& stopMotion = Director::instance()->stopMotion();
             stopMotion.rebuildPrompts.chooseFolder = [chosen](const QString&, const QString&) {
                 return chosen;
             };
             stopMotion.rebuildPrompts.confirm = [](const QString&, const QString&) {
                 return true;
             };
             command("rebuild_stopmotion_from_folder")->trigger();
         }},
    };
    Director* hub = Director::instance();
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        hub->resetScene(1920, 1080);
        pickPolyfill();
        route.run(stills());

        const SelectionService& selection = hub->selection();
        ASSERT_EQ(selection.selectedFigureIds.size(), 1u);
        const int placed = selection.selectedFigureIds.front();
        EXPECT_NE(placed, filledFigure);
        EXPECT_EQ(selection.primaryFigureId, placed);
        EXPECT_EQ(selection.selectedPolyfill, -1);

        hub->toolSettings().applyPickedColor(Qt::red);
        EXPECT_EQ(hub->toolSettings().toolColorSlots[PolyfillSlot].fill.paint.firstColor(),
                  QColor(Qt::red));
        const Figure* filled = nullptr;
        for (const Layer& layer : hub->layers)
            if (!filled && layer.hasFrame(0))
                filled = layer.frames.at(0).findFigure(filledFigure);
        ASSERT_TRUE(filled);
        EXPECT_EQ(filled->polyfills.front().effectiveColor(), QColor(Qt::blue));
    }
}

} // namespace
