/*
 * Follows image handles from the Properties panel to the selected segment, with a stub in place of
 * the dialog. The click reads the current handles from the hub, the runner returns new ones, and
 * the panel's signal carries them to the segment as one undo step. A cancelled dialog and a
 * missing picture must leave the segment's undo history unchanged.
 */
#include "../HubTestSupport.h"

#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"
#include "panels/PropertiesWiring.h"
#include "panels/Properties.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

class AdjustHandlesTest : public HubTest {};

TEST_F(AdjustHandlesTest, SavedHandlesReachTheImageSegmentInOneStep) {
    Image image;
    image.id = 40;
    image.pixmap = QPixmap(60, 30);
    image.pixmap.fill(Qt::red);
    hub->images = {image};
    ImageGroup group;
    group.groupId = 9;
    group.imageIds = {40};
    hub->imageGroups = {group};
    Figure figure = makeFigure(1, {{1, -1}});
    // Completes the chain the lookup follows: segment to group 9, group to image 40, image to
    // pixmap.
    figure.segments.front().imageGroupId = 9;
    hub->layers.front().frames[0] = makeFrame({figure});
    hub->playback().currentKey = 0;
    hub->selection().selectedFrames = {0};
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 1;

    QPixmap shown;
    QPointF start;
    QPointF end;
    ASSERT_TRUE(hub->styles().getImageHandles(shown, start, end));
    EXPECT_EQ(shown.size(), QSize(60, 30));
    // No handles were set on this segment, so this start point is the default.
    EXPECT_EQ(start, QPointF(0.5, 0.0));

    Properties panel;
    // Connects the panel to the hub; without it the click would have no segment to read from or
    // write to.
    setProperties(*hub, &panel);
    QSignalSpy saved(&panel, &Properties::imageHandlesChangedSignal);
    // Answers at once with fixed handles, so no modal window blocks the test.
    panel.setHandlesRunner([](QWidget*, const QPixmap&, QPointF, QPointF) {
        return std::optional(std::pair(QPointF(0.0, 0.5), QPointF(1.0, 0.5)));
    });
    panel.adjustHandlesButton->click();
    ASSERT_EQ(saved.count(), 1);
    const Segment& segment = hub->layers.front().frames.at(0).figures.front().segments.front();
    EXPECT_EQ(segment.imageStart(), QPointF(0.0, 0.5));
    EXPECT_EQ(segment.imageEnd(), QPointF(1.0, 0.5));
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // Cancel changes nothing; without a picture no dialog opens.
    int asked = 0;
    panel.setHandlesRunner([&](QWidget*, const QPixmap&, QPointF, QPointF) {
        ++asked;
        // An empty optional stands for a cancelled dialog.
        return std::optional<std::pair<QPointF, QPointF>>();
    });
    panel.openAdjustHandlesDialog();
    EXPECT_EQ(asked, 1);
    // Breaks the chain at the group, so no picture is found and the runner is not asked a second
    // time.
    hub->imageGroups.clear();
    panel.openAdjustHandlesDialog();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    hub->images.clear();
}

} // namespace
