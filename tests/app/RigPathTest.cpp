// The bone tool rigs a picture from the window: a bone pulled out of the
// picture's end joint, turned with the move tool, bends the picture, and the
// rig reaches the layer's other key; undo takes both back.
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "panels/TopBar.h"
#include "rig/RigService.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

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

// The picture figure with two bones running back up its picture: bone 2
// from the picture's end (0, 150) to (0, 0), bone 3 on to (0, -140), bent
// along one curve. Without a picture record the host's rig predates it.
Figure rigFigure(bool pictureRecord) {
    Figure figure = pictureFigure();
    Segment& host = figure.segments.front();
    host.curvedChain = true;
    host.setSkinBones({{1, {0.5, 0}, {0.5, 1}, true, 0},
                       {2, {0.5, 1}, {0.5, 0.5}, true, 0},
                       {3, {0.5, 0.5}, {0.5, 0.0333}, true, 0}});
    host.hasPicture = pictureRecord;
    host.editPicture().vector = pictureRecord ? QPointF(0, 300) : QPointF();
    Segment bone;
    bone.id = 2;
    bone.parent = 1;
    bone.dy = -150;
    bone.updateAngleAndLength();
    bone.thickness = 0.0;
    figure.segments.push_back(bone);
    bone.id = 3;
    bone.parent = 2;
    bone.dy = -140;
    bone.updateAngleAndLength();
    figure.segments.push_back(bone);
    return figure;
}

} // namespace

class RigPath : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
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
        Director* hub = Director::instance();
        hub->images.push_back(image);
        hub->imageGroups.push_back(group);
    }
    void TearDown() override {
        Director* hub = Director::instance();
        hub->rig().setRigidityPaintMode(false);
        hub->images.clear();
        hub->imageGroups.clear();
        MainWindowTest::TearDown();
    }
    const Figure& figureAt(int key) const {
        return Director::instance()->layers.front().frames.at(key).figures.front();
    }
    QPointF at(QPointF scene) const { return window->viewer()->screenToScenePoint(scene); }

    QTemporaryDir folder;
};

TEST_F(RigPath, ABonePulledOutAndTurnedBendsThePictureAndReachesTheLayer) {
    window->takeFocus();
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    layer.frames[0].figures = {pictureFigure()};
    layer.frames[6].figures = {pictureFigure()};

    Viewer* viewer = window->viewer();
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
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{12});
    ASSERT_EQ(hub->selection().selectedSegment, 1);
    Commands::instance()->find(QStringLiteral("bind_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Bind);
    click(viewer, at({0, 0}));
    EXPECT_EQ(hub->rig().rigTargetFigureId, 12);
    EXPECT_EQ(hub->rig().rigTargetSegmentId, 1);
    const std::size_t steps = Undo::instance()->undoEntries().size();

    // In add-bone mode a drag away from every joint pulls a bone out of the
    // nearest one: the picture's end joint, back up into its lower half.
    drag(viewer, at({0, 100}), at({0, 60}));
    ASSERT_EQ(figureAt(0).segments.size(), 2u);
    EXPECT_EQ(figureAt(0).segments[1].parent, 1);
    EXPECT_NEAR(figureAt(0).segments[1].dy, -90, 1.5);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1);

    Commands::instance()->find(QStringLiteral("move_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Move);
    const QImage straight = settled();
    EXPECT_TRUE(shows(straight, {10, 100}));

    // The move tool turns the bone a quarter round the picture's end joint.
    drag(viewer, at({0, 60}), at({90, 150}));
    EXPECT_GT(figureAt(0).segments[1].dx, 60) << "the bone points right";
    const QImage bent = settled();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("u60-rig-path.png")));
    bent.save(QDir(pictureFolder()).filePath(QStringLiteral("u60-rig-canvas.png")));
    EXPECT_NE(bent, straight) << "the picture bends with its bone";

    Commands::instance()->find(QStringLiteral("apply_rig_layer"))->trigger();
    ASSERT_EQ(figureAt(6).segments.size(), 2u);
    EXPECT_EQ(figureAt(6).segments.front().skinBones().size(), 2u);

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(figureAt(6).segments.size(), 1u) << "the apply is undone";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(figureAt(0).segments[1].dx, 0, 1.5) << "the turn is undone";
    EXPECT_NEAR(figureAt(0).segments[1].dy, -90, 1.5);
}

// A dropped picture comes selected as a figure with no segment picked: the
// bone tool takes its one picture rather than refuse until it is clicked.
TEST_F(RigPath, TheBoneToolTakesTheOnePictureOfAFreshlySelectedFigure) {
    Director* hub = Director::instance();
    hub->layers.front().frames[0].figures = {pictureFigure()};
    Commands::instance()->find(QStringLiteral("move_tool"))->trigger();
    hub->selection().selectedFigureIds = {12};
    hub->selection().selectedSegment = -1;
    Commands::instance()->find(QStringLiteral("bind_tool"))->trigger();
    EXPECT_EQ(hub->tools().activeTool, ToolId::Bind);
    EXPECT_EQ(hub->selection().selectedSegment, 1);
    click(window->viewer(), at({0, 0}));
    EXPECT_EQ(hub->rig().rigTargetFigureId, 12);
    EXPECT_EQ(hub->rig().rigTargetSegmentId, 1);
}

TEST_F(RigPath, TheEditAndIkToolsDragAndStraightenBoneCurves) {
    window->takeFocus();
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    for (const char* tool : {"edit_tool", "ik_tool"}) {
        SCOPED_TRACE(tool);
        hub->layers.front().frames[0].figures = {rigFigure(true)};
        hub->selection().selectedFigureIds = {12};
        Commands::instance()->find(QString::fromLatin1(tool))->trigger();
        const auto handle = [hub] {
            for (const CurvedChainOverlay& chain : hub->rig().boneCurveHandles())
                if (chain.segmentId == 2 && chain.curveHandles)
                    return chain.endHandle;
            ADD_FAILURE() << "bone 2 shows no curve handles";
            return QPointF();
        };
        const std::size_t steps = Undo::instance()->undoEntries().size();

        // Bone 2's second control point, pulled right, bends its curve.
        const QPointF from = handle();
        drag(viewer, at(from), at(from + QPointF(40, 0)));
        EXPECT_EQ(figureAt(0).segments[1].curveGeometry, 2);
        EXPECT_NEAR(handle().x(), from.x() + 40, 2.0);
        EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1);
        paintCanvas(*viewer);
        window->grab().save(
            QDir(pictureFolder()).filePath(QStringLiteral("u60-curve-%1.png").arg(tool)));

        // A double-click on the handle straightens the bone.
        const QPointF pulled = at(handle());
        click(viewer, pulled);
        sendMouse(viewer, QEvent::MouseButtonDblClick, pulled, Qt::LeftButton);
        sendMouse(viewer, QEvent::MouseButtonRelease, pulled, Qt::NoButton);
        EXPECT_EQ(figureAt(0).segments[1].curveGeometry, 0);
        EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 2);
        EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{12});
    }
}

TEST_F(RigPath, APictureRecordIsGivenToOldRigsWhenTheyAreDrawn) {
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    layer.frames[0].figures = {rigFigure(false)};
    layer.frames[6].figures = {rigFigure(false)};
    paintCanvas(*window->viewer());
    for (int key : {0, 6}) {
        const Segment& host = figureAt(key).segments.front();
        EXPECT_TRUE(host.hasPicture) << key;
        EXPECT_EQ(host.picture().vector, QPointF(0, 300)) << key;
    }
}

TEST_F(RigPath, TheRigidityBrushFollowsThePointerBetweenStrokes) {
    window->takeFocus();
    Director* hub = Director::instance();
    hub->layers.front().frames[0].figures = {pictureFigure()};
    Viewer* viewer = window->viewer();
    click(viewer, at({0, 150}));
    Commands::instance()->find(QStringLiteral("bind_tool"))->trigger();
    click(viewer, at({0, 0}));
    ASSERT_EQ(hub->rig().rigTargetSegmentId, 1);
    window->topBar()->button(79)->click();
    ASSERT_TRUE(hub->rig().rigidityPaintMode);

    // Moves without a button reach the bone tool, and its brush follows.
    for (const QPointF scene : {QPointF(10, -40), QPointF(-15, 60)}) {
        sendMouse(viewer, QEvent::MouseMove, at(scene), Qt::NoButton);
        EXPECT_TRUE(hub->rig().brushCursorShown);
        EXPECT_NEAR(hub->rig().brushCursor.x(), scene.x(), 1.0);
        EXPECT_NEAR(hub->rig().brushCursor.y(), scene.y(), 1.0);
    }
    EXPECT_TRUE(figureAt(0).segments.front().rigidity().empty()) << "hovering paints nothing";
    paintCanvas(*viewer);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("u60-rigidity-hover.png")));
}

// The bone tool keeps the real pose of the figure it shows in bind pose, to
// give it back when it lets go. A project opened meanwhile has figures of its
// own: one of the same id keeps the pose the project gives it.
TEST_F(RigPath, AProjectOpenedUnderTheBoneToolKeepsThePoseOfItsFigures) {
    Director* hub = Director::instance();
    const QString path = folder.filePath(QStringLiteral("other.vxproj"));
    promptChoice = ProjectPromptAnswer::Discard;
    promptPath = path;
    Figure theirs = rigFigure(true);
    theirs.location = QPointF(40, -100);
    hub->layers.front().frames[0].figures = {theirs};
    ASSERT_TRUE(hub->projectFiles().saveAs());
    ASSERT_TRUE(QTest::qWaitFor([hub] { return !hub->projectFiles().saveInProgress(); }, 20000));

    const std::vector<Image> images = hub->images;
    const std::vector<ImageGroup> groups = hub->imageGroups;
    hub->resetScene(1920, 1080);
    hub->images = images;
    hub->imageGroups = groups;
    hub->layers.front().frames[0].figures = {rigFigure(true)};
    Viewer* viewer = window->viewer();
    click(viewer, at({0, 150}));
    Commands::instance()->find(QStringLiteral("bind_tool"))->trigger();
    click(viewer, at({0, 0}));
    ASSERT_EQ(hub->rig().rigTargetFigureId, 12);
    ASSERT_TRUE(hub->rig().snapshot.active) << "the rigged figure shows its bind pose";

    Commands::instance()->find(QStringLiteral("open"))->trigger();
    ASSERT_EQ(hub->projectFiles().getProjectPath(), path);
    ASSERT_EQ(figureAt(0).location, QPointF(40, -100));
    EXPECT_EQ(hub->rig().rigTargetFigureId, -1) << "the target was a figure of the old scene";

    // Letting go of the bone tool gives back nothing of the scene that is gone.
    Commands::instance()->find(QStringLiteral("move_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Move);
    EXPECT_EQ(figureAt(0).location, QPointF(40, -100));
    EXPECT_TRUE(Undo::instance()->undoEntries().empty());
}
