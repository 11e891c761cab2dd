#include "ShellTest.h"

#include "TestEnvironment.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"

#include <QDir>

// The advanced timeline as the program shows it: keys the user made from the
// menus appear in the track area of the real main window.
TEST_F(ShellTest, AdvancedTimelineShowsTheScenesKeys) {
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    Director* hub = Director::instance();
    // Three keys through the program's own commands, a tween and a camera key.
    hub->keys().appendFrame(false);
    hub->keys().appendFrame(false);
    hub->keys().setTweenFrames(hub->frames().keyAtIndex(0, 1), 0, 3, false, true);
    hub->propKeyframes.cameraKeyAt(0).tweenType = 1;
    hub->propKeyframes.cameraKeyAt(6);
    hub->setPlayheadFrame(2, true, false);
    AdvancedTimeline* timeline = window->timeline()->advancedTimeline();
    timeline->refresh();
    QCoreApplication::processEvents();

    ASSERT_TRUE(timeline->isVisible());
    const QImage shot = timeline->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("advanced-timeline.png"))));

    ATTrackContent* track = timeline->trackContent();
    const QImage cells = track->grab().toImage();
    const int w = timelineCellWidth;
    // Row 0 is the only layer; its empty keys are grey-blue cells, the
    // selected one in the layer's blue.
    for (int key : {0, 1, 5}) {
        const QColor marker = cells.pixelColor(w * key + 5, 14);
        EXPECT_GT(marker.blue(), marker.red() + 10) << "key " << key;
    }
    EXPECT_EQ(cells.pixelColor(w * 7 + 5, 14).blue(), cells.pixelColor(w * 7 + 5, 14).red())
        << "nothing past the layer's end";
    const QColor camera = cells.pixelColor(w * 6 + w / 2, 28 + 14);
    EXPECT_GT(camera.green(), camera.red() + 40) << "the camera key";
}
