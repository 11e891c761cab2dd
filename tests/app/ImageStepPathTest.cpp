// The Next and Previous Image keys on a figure of three pictures: between
// keys they record the picture at the playhead in a clip-only-change key and
// leave the keys alone; on a key they step that key's picture.
#include "CommandLookup.h"
#include "FocusWait.h"
#include "ShellTest.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "timeline/ATScrubBar.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"

#include <QMouseEvent>

namespace {

const QColor shades[] = {QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 80, 220)};
// The picture's middle, in scene units.
const QPointF middle(0, 0);

class ImageStepPathTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        hub = Director::instance();
        ImageGroup group;
        group.groupId = 3;
        for (int i = 0; i < 3; ++i) {
            QPixmap picture(200, 200);
            picture.fill(shades[i]);
            Image image;
            image.id = 20 + i;
            image.setFromPixmap(picture);
            image.pixmap = picture;
            hub->images.push_back(image);
            group.imageIds.push_back(image.id);
        }
        hub->imageGroups = {group};
        Segment segment;
        segment.id = 1;
        segment.imageGroupId = 3;
        segment.imageIndex = 0;
        segment.setVector(QPointF(0, 200));
        segment.updateAngleAndLength();
        Figure figure;
        figure.id = 1;
        figure.location = middle - QPointF(0, 100);
        figure.segments = {segment};
        Layer& layer = hub->layers.front();
        layer.frames.at(0).figures = {figure};
        layer.frames[10] = layer.frames.at(0);
        for (const int key : {0, 10})
            hub->buildFigure(layer.frames.at(key), 0, 1);
        // A longer layer beside it: frame 14 is past this layer's last key.
        hub->layerCommands().addContentLayer();
        hub->layers.back().frames[20] = Frame();
        hub->currentLayer = 0;
        hub->playback().syncCurrentKeyFromPlayhead();
        Undo::instance()->clear();
        hub->redrawCanvasAndTimeline();
    }

    Viewer* viewer() const { return window->viewer(); }
    LayerKeys& keys() const { return hub->layers.front().frames; }
    int keyedImage(int key) const { return keys().at(key).figures.front().segments[0].imageIndex; }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(focusAndWait(viewer()));
        QTest::keyClick(viewer(), key, modifiers);
    }
    void click(QWidget* widget, QPointF at) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }
    // A click on the timeline's ruler.
    void scrubTo(int frame) {
        ATScrubBar* bar = window->timeline()->advancedTimeline()->scrubBar();
        click(bar, QPointF(frame * timelineCellWidth + timelineCellWidth / 2 - bar->scrollX, 10));
        ASSERT_EQ(hub->playback().playhead, frame);
    }
    // The picture's colour as the canvas shows it at the playhead.
    QColor shown() {
        QImage picture;
        for (int i = 0; i < 3; ++i) {
            paintCanvas(*viewer());
            QCoreApplication::processEvents();
            picture = readCanvas(*viewer());
        }
        return QColor(pixelAtScene(*viewer(), picture, middle));
    }

    Director* hub = nullptr;
};

TEST_F(ImageStepPathTest, BetweenKeysTheStepIsRecordedAtThePlayhead) {
    if (!window->timeline()->isAdvanced())
        press(Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(window->timeline()->isAdvanced());
    click(viewer(), viewer()->screenToScenePoint(middle));
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});

    // Frame 4 lies between the keys: the key 2 makes a key there alone.
    scrubTo(4);
    press(Qt::Key_2);
    ASSERT_TRUE(keys().contains(4));
    ASSERT_TRUE(keys().at(4).clipOnlyChange);
    EXPECT_EQ(keys().at(4).clipChangeFor(1, 1)->imageIndex, 1);
    EXPECT_EQ(keyedImage(0), 0);
    EXPECT_EQ(keyedImage(10), 0);
    EXPECT_TRUE(colourNear(shown().rgb(), shades[1], 30)) << "the second picture shows";
    scrubTo(2);
    EXPECT_TRUE(colourNear(shown().rgb(), shades[0], 30)) << "before the new key, the first";

    // On that key, 1 steps back through the first picture to none, and the
    // key keeps each step.
    scrubTo(4);
    press(Qt::Key_1);
    EXPECT_EQ(keys().at(4).clipChangeFor(1, 1)->imageIndex, 0);
    press(Qt::Key_1);
    EXPECT_EQ(keys().at(4).clipChangeFor(1, 1)->imageIndex, -1);
    EXPECT_EQ(keyedImage(0), 0);

    // Each step is one undo step; the first one's undo takes the key away.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(keys().contains(4));

    // On a key the step goes to the key itself.
    scrubTo(10);
    click(viewer(), viewer()->screenToScenePoint(middle));
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    press(Qt::Key_2);
    EXPECT_EQ(keyedImage(10), 1);
    EXPECT_EQ(keyedImage(0), 0);
    EXPECT_EQ(keys().size(), 2u);
    EXPECT_TRUE(colourNear(shown().rgb(), shades[1], 30));

    // Past the last key no key can hold the step, and nothing changes.
    scrubTo(14);
    press(Qt::Key_2);
    EXPECT_EQ(keys().size(), 2u);
    EXPECT_EQ(keyedImage(10), 1);
}

} // namespace
