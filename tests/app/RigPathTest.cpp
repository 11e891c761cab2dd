// The bone tool rigs a picture from the window: a bone pulled out of the
// picture's end joint, turned with the move tool, bends the picture, and the
// rig reaches the layer's other key; undo takes both back.
#include "MainWindowFixture.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "rig/RigService.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

const QColor pictureColour(40, 90, 200);

void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, QPointF from, QPointF to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 6; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 6.0, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void click(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A 60 x 300 picture on a lone segment hanging 300 down from (0, -150).
Figure pictureFigure() {
    Figure figure;
    figure.id = 12;
    figure.location = QPointF(0, -150);
    Segment limb;
    limb.id = 1;
    limb.dy = 300;
    limb.updateAngleAndLength();
    limb.thickness = 1.0;
    limb.imageGroupId = 601;
    figure.segments = {limb};
    return figure;
}

} // namespace

class RigPath : public MainWindowTest {};

TEST_F(RigPath, ABonePulledOutAndTurnedBendsThePictureAndReachesTheLayer) {
    window->takeFocus();
    Director* director = Director::instance();
    QTemporaryDir folder;
    QImage picture(60, 300, QImage::Format_ARGB32);
    picture.fill(pictureColour);
    const QString picturePath = folder.filePath(QStringLiteral("limb.png"));
    ASSERT_TRUE(picture.save(picturePath));
    Image image;
    image.id = 9101;
    ASSERT_TRUE(image.loadFromFile(picturePath));
    ImageGroup group;
    group.groupId = 601;
    group.imageIds = {9101};
    director->images.push_back(image);
    director->imageGroups.push_back(group);
    Layer& layer = director->layers.front();
    layer.frames[0].figures = {pictureFigure()};
    layer.frames[6].figures = {pictureFigure()};
    const auto figureAt = [director](int key) -> const Figure& {
        return director->layers.front().frames.at(key).figures.front();
    };

    Viewer* viewer = window->viewer();
    const auto at = [viewer](QPointF scene) { return viewer->screenToScenePoint(scene); };
    const auto settled = [viewer] {
        for (int i = 0; i < 3; ++i) {
            paintCanvas(*viewer);
            QCoreApplication::processEvents();
        }
        return readCanvas(*viewer);
    };
    const auto shows = [viewer](const QImage& canvas, QPointF scene) {
        return colourNear(pixelAtScene(*viewer, canvas, scene), pictureColour);
    };

    // The move tool picks the picture by its end dot; the bone tool takes it
    // as its target.
    click(viewer, at({0, 150}));
    ASSERT_EQ(director->selection().selectedFigureIds, std::vector<int>{12});
    ASSERT_EQ(director->selection().selectedSegment, 1);
    Commands::instance()->find(QStringLiteral("bind_tool"))->trigger();
    ASSERT_EQ(director->tools().activeTool, 20);
    click(viewer, at({0, 0}));
    EXPECT_EQ(director->rig().rigTargetFigureId, 12);
    EXPECT_EQ(director->rig().rigTargetSegmentId, 1);
    const std::size_t steps = Undo::instance()->undoEntries().size();

    // In add-bone mode a drag away from every joint pulls a bone out of the
    // nearest one: the picture's end joint, back up into its lower half.
    drag(viewer, at({0, 100}), at({0, 60}));
    ASSERT_EQ(figureAt(0).segments.size(), 2u);
    EXPECT_EQ(figureAt(0).segments[1].parent, 1);
    EXPECT_NEAR(figureAt(0).segments[1].dy, -90, 1.5);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1);

    Commands::instance()->find(QStringLiteral("move_tool"))->trigger();
    ASSERT_EQ(director->tools().activeTool, 0);
    const QImage straight = settled();
    EXPECT_TRUE(shows(straight, {10, 100}));

    // The move tool turns the bone a quarter round the picture's end joint.
    drag(viewer, at({0, 60}), at({90, 150}));
    EXPECT_GT(figureAt(0).segments[1].dx, 60) << "the bone points right";
    const QImage bent = settled();
    window->grab().save(QStringLiteral("/tmp/u60-rig-path.png"));
    bent.save(QStringLiteral("/tmp/u60-rig-canvas.png"));
    EXPECT_NE(bent, straight) << "the picture bends with its bone";

    Commands::instance()->find(QStringLiteral("apply_rig_layer"))->trigger();
    ASSERT_EQ(figureAt(6).segments.size(), 2u);
    EXPECT_EQ(figureAt(6).segments.front().skinBones.size(), 2u);

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(figureAt(6).segments.size(), 1u) << "the apply is undone";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(figureAt(0).segments[1].dx, 0, 1.5) << "the turn is undone";
    EXPECT_NEAR(figureAt(0).segments[1].dy, -90, 1.5);
    director->images.clear();
    director->imageGroups.clear();
}
