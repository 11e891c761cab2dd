// A picture skinned to a two-bone arm bends on the canvas when the move tool
// turns the forearm, with either skin solver.
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

const QColor armColour(200, 40, 40);

// Delivers the event straight to the widget and returns once it has been handled, so no event loop
// has to turn between steps.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses, moves in six equal steps and releases. From (0, 0) to (60, 0) the moves land on x = 10,
// 20 and so on to 60, so the last move is already at the release point.
void drag(QWidget* widget, QPointF from, QPointF to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 6; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 6.0, Qt::NoButton,
                  Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Upper arm 1 hangs 150 down from the origin and carries a 60 x 300 picture
// whose top half is its own bone and whose bottom half is the forearm's.
Figure skinnedArm(bool arap) {
    Figure figure;
    figure.id = 77;
    // Puts the elbow on the scene's origin: -150 plus the upper arm's 150 is 0. The forearm then
    // ends at (0, 150), and the picture covers x -30 to 30 and y -150 to 150.
    figure.location = QPointF(0, -150);
    Segment upper;
    upper.id = 1;
    upper.dy = 150;
    upper.updateAngleAndLength();
    upper.thickness = 1.0;
    // Must match the group id the test registers, as the picture is found through it.
    upper.imageGroupId = 501;
    upper.imageIndex = 0;
    upper.setImageStart(QPointF(0.5, 0.0));
    upper.setImageEnd(QPointF(0.5, 0.5));
    upper.flexiSolver = arap;
    // Bone ends are fractions of the picture: (0.5, 0.5) of 60 x 300 is the point (30, 150), the
    // elbow both bones share.
    upper.setSkinBones({{1, QPointF(0.5, 0.0), QPointF(0.5, 0.5), true, 0.0},
                        {2, QPointF(0.5, 0.5), QPointF(0.5, 1.0), true, 0.0}});
    Segment fore;
    fore.id = 2;
    fore.parent = 1;
    fore.dy = 150;
    fore.updateAngleAndLength();
    figure.segments = {upper, fore};
    return figure;
}

} // namespace

// The parameter goes into flexiSolver: false runs as TwoStep, true as Arap.
class SkinnedArm : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SkinnedArm, TurningTheForearmBendsThePicture) {
    const bool arap = GetParam();
    Director* hub = Director::instance();
    // The picture comes from a file; the arm carrying it is saved, and the
    // program opens that project.
    QTemporaryDir folder;
    {
        QImage picture(60, 300, QImage::Format_ARGB32);
        picture.fill(armColour);
        const QString picturePath = folder.filePath(QStringLiteral("arm.png"));
        ASSERT_TRUE(picture.save(picturePath));
        Image image;
        image.id = 9001;
        ASSERT_TRUE(image.loadFromFile(picturePath));
        ImageGroup group;
        group.groupId = 501;
        group.imageIds = {9001};
        hub->images.push_back(image);
        hub->imageGroups.push_back(group);
        ASSERT_GE(hub->clips().addFigure(skinnedArm(arap), true, 0, true, false, false, false, -1),
                  0);
    }
    const QString path = folder.filePath(QStringLiteral("arm.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    hub->resetScene(1920, 1080);
    hub->modified = false;
    // With no pictures left in memory, the one counted after opening must have come from the
    // project.
    ASSERT_TRUE(hub->images.empty());
    ASSERT_TRUE(hub->projectFiles().openProject(path))
        << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(hub->images.size(), 1u);
    ASSERT_EQ(hub->layers.front().frames.at(0).figures.front().segments.front().skinBones().size(),
              2u);
    window->moveToolPressed();

    Viewer* viewer = window->viewer();
    const auto settled = [viewer] {
        // Paints and handles events in turn, three times over, before reading the canvas, so work
        // queued by one paint can show in a later one.
        for (int i = 0; i < 3; ++i) {
            paintCanvas(*viewer);
            QCoreApplication::processEvents();
        }
        return readCanvas(*viewer);
    };
    // Probes lie beside the bones, whose lines are drawn over the picture.
    const auto shows = [viewer](const QImage& canvas, QPointF scene) {
        return colourNear(pixelAtScene(*viewer, canvas, scene), armColour);
    };
    const QImage straight = settled();
    EXPECT_TRUE(shows(straight, {12, 100})) << "the forearm's half hangs down";
    // Empty now, this spot is where the turned forearm will lie, so it shows that the later hit
    // comes from the drag.
    EXPECT_FALSE(shows(straight, {110, 12}));

    // The forearm's end dot, turned a quarter round its elbow.
    const QPointF from = viewer->screenToScenePoint(QPointF(0, 150));
    // These calls take the scene points (0, 150) and (150, 0), and their results serve as the
    // widget positions the drag needs.
    const QPointF to = viewer->screenToScenePoint(QPointF(150, 0));
    drag(viewer, from, to);
    // Looked up after the drag, so the checks read the figure as the move tool left it.
    const Figure& turned = hub->layers.front().frames.at(0).figures.front();
    ASSERT_EQ(turned.segments.size(), 2u);
    EXPECT_NEAR(turned.segments[1].dx, 150, 2) << "the forearm points right";

    const QImage bent = settled();
    bent.save(QDir(pictureFolder())
                  .filePath(QStringLiteral("skinned-arm-%1.png").arg(arap ? "arap" : "two-step")));
    window->grab().save(
        QDir(pictureFolder())
            .filePath(QStringLiteral("skinned-arm-window-%1.png").arg(arap ? "arap" : "two-step")));
    // Turned, the forearm's half covers about x 0 to 150 and y -30 to 30, which takes in (110, 12)
    // but no longer (12, 110).
    EXPECT_TRUE(shows(bent, {110, 12})) << "the picture follows the forearm";
    EXPECT_FALSE(shows(bent, {12, 110})) << "and left where it hung";
    EXPECT_TRUE(shows(bent, {12, -100})) << "the upper arm stays";
    // The hub outlives this test, so its pictures are taken out for the next one.
    hub->images.clear();
    hub->imageGroups.clear();
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, SkinnedArm, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Arap" : "TwoStep"; });
