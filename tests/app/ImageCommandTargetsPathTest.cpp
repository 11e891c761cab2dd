/*
 * Runs image commands on a picked branch of a two-segment figure and checks that both segments
 * change. Each case places the figure afresh, picks the branch with canvas mouse events and runs
 * one command. The outcome is read from the figure on the key frame, not from the screen.
 */
#include "CanvasMouse.h"
#include "CommandLookup.h"
#include "MainWindowFixture.h"
#include "TestSegments.h"

#include "canvas/Viewer.h"
#include "core/figures/SelectionService.h"

#include <QAction>

#include <functional>

namespace {

constexpr int pictureFigure = 7;
const QPointF figureAt(-300, 0);

// Figure 7: two segments, each showing the first of three pictures.
void placePictureFigure() {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    ImageGroup group;
    group.groupId = 5;
    for (const int id : {1, 2, 3}) {
        Image image;
        image.id = id;
        QPixmap picture(16, 16);
        picture.fill(QColor(id * 60, 90, 90));
        image.pixmap = picture;
        hub->images.push_back(image);
        group.imageIds.push_back(id);
    }
    hub->imageGroups = {group};
    Figure figure = twoSegmentFigure(pictureFigure, 120.0);
    figure.location = figureAt;
    for (Segment& segment : figure.segments) {
        segment.imageGroupId = group.groupId;
        // The index counts from 0 within the group, so index 1, which Next Image must reach, is
        // the image with id 2.
        segment.imageIndex = 0;
    }
    Frame& key = Director::instance()->layers.front().frames.at(0);
    // The key must hold the figure before the build, which is given the key and the figure's id,
    // not the figure itself.
    key.figures = {figure};
    hub->buildFigure(key, 0, pictureFigure);
    hub->modified = false;
}

// Looks the figure up anew on each call and dereferences the result, so placePictureFigure must
// have run.
const Figure& figureOnKey() {
    return *Director::instance()->layers.front().frames.at(0).findFigure(pictureFigure);
}

// A double click on the first segment picks it with the segment below it:
// the image commands then work on both, as the other segment edits do.
TEST_F(MainWindowTest, ImageCommandsWorkOnAPickedBranch) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<bool(const Segment&)> done;
    };
    const std::vector<Case> cases = {
        {"Next Image (2)", [this] { keyClick(Qt::Key_2); },
         [](const Segment& segment) { return segment.imageIndex == 1; }},
        {"Clear Images", [] { command("clear_images")->trigger(); },
         [](const Segment& segment) { return segment.imageGroupId == -1; }},
    };
    Director* hub = Director::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePictureFigure();
        window->moveToolPressed();
        Viewer& viewer = *window->viewer();
        // The point is (-240, 0) in the scene, 60 to the right of the figure's location.
        const QPointF onFirst = figureAt + QPointF(60, 0);
        dragCanvasThrough(viewer, {onFirst});
        sendCanvasMouse(viewer, QEvent::MouseButtonDblClick, onFirst, Qt::LeftButton);
        sendCanvasMouse(viewer, QEvent::MouseButtonRelease, onFirst, Qt::NoButton);
        // Without both segments picked, the checks below would say nothing about a branch.
        ASSERT_EQ(hub->selection().selectedSegmentPairs.size(), 2u);

        c.run();
        for (const Segment& segment : figureOnKey().segments)
            EXPECT_TRUE(c.done(segment)) << "segment " << segment.id;
    }
}

} // namespace
