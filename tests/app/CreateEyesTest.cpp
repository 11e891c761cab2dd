/*
 * Drives the eye clip dialog through the main window, from the command that opens it to the clip
 * it leaves in the scene. The tests reach the scene through the Director singleton: a key press
 * adds the figure, the selection names its head, and the command then opens a dialog for that
 * selection. Results are read back from the figures in the first layer and from the hub's groups.
 * The selection has to be set before the command is triggered, and a later change of key does not
 * move the target.
 */
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "lipsync/CreateEyesDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// An id, not a position in the segment list: segmentIndex turns it into one, and a negative result
// means the figure has no such segment.
constexpr int HeadId = 11;

class CreateEyesPath : public MainWindowTest {
protected:
    // Takes the first figure in that key of the first layer that owns a HeadId segment, or null
    // when none does. The pointer leads into the layer's own data, so writing through it changes
    // the scene; look it up again after a step that may replace figures, such as an undo or
    // opening a project.
    Figure* stickFigure(int key) {
        for (Figure& figure : Director::instance()->layers.front().frames.at(key).figures)
            if (figure.segmentIndex(HeadId) >= 0)
                return &figure;
        return nullptr;
    }
    // Does not check for null, so the key must hold a stick figure; the tests assert
    // stickFigure(0) first. The reference shows later changes to the segment.
    const Segment& head(int key) {
        Figure* figure = stickFigure(key);
        return figure->segments[std::size_t(figure->segmentIndex(HeadId))];
    }
    // Finds the button by its caption. Without a match nothing is clicked, and only the caller's
    // expectations would show it.
    void apply(CreateEyesDialog& dialog) {
        for (QPushButton* button :
             dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Apply"))
                button->click();
    }
};

// "New Stick Figure", its head selected, "Create Eyes" from the canvas
// menu: Apply puts an "Eyes" clip with blink and lid channels on the head in
// every key, and one Ctrl+Z takes it all back.
TEST_F(CreateEyesPath, TheHeadGetsAnEyeClipInEveryKey) {
    Director* hub = Director::instance();
    keyClick(Qt::Key_S);
    ASSERT_NE(stickFigure(0), nullptr);
    // The copy keeps the figure's id, so one figure stands in keys 0 and 12 and Apply has two keys
    // to reach.
    hub->layers.front().frames[12] = hub->layers.front().frames.at(0);
    const int figureId = stickFigure(0)->id;
    hub->selection().selectedFigureIds = {figureId};
    hub->selection().selectedSegment = HeadId;
    const std::size_t clipsBefore = hub->groups.size();
    // A copy on purpose: a reference would follow the segment and show the new clip's id after
    // Apply.
    const Segment headBefore = head(0);

    // The menu the right click on the head would show, and its entry.
    QStringList offered;
    // The runner stands in for showing the menu, so no popup waits for a user. It holds a
    // reference to the local list and is therefore taken out again right after the click.
    hub->canvasInput().menus().setCanvasMenuRunner([&offered](QMenu& menu, QPoint) {
        for (QAction* action : menu.actions()) {
            offered << action->objectName();
            if (action->objectName() == QStringLiteral("create_eyes"))
                action->trigger();
        }
    });
    const QPointF at = Utilities::instance().segmentPosition(*stickFigure(0), head(0));
    hub->canvasInput().menus().canvasContextMenu(at, {});
    hub->canvasInput().menus().setCanvasMenuRunner({});
    ASSERT_TRUE(offered.contains(QStringLiteral("create_eyes")));
    // The right click must leave the head selected, since the command works on the selection.
    ASSERT_EQ(hub->selection().selectedSegment, HeadId);

    auto* dialog = window->findChild<CreateEyesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    Commands::instance()->find(QStringLiteral("create_eyes"))->trigger();
    EXPECT_EQ(window->findChildren<CreateEyesDialog*>().size(), 1) << "the open one is raised";
    EXPECT_EQ(dialog->style(), EyeStyleLids);
    EXPECT_TRUE(dialog->twoEyes());
    dialog->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("create-eyes-dialog.png")));

    // Moving elsewhere meanwhile: the clip still goes where the dialog opened.
    hub->playback().currentKey = 12;
    apply(*dialog);
    EXPECT_EQ(hub->playback().currentKey, 12);
    ASSERT_EQ(hub->groups.size(), clipsBefore + 1);
    const Group& clip = hub->groups.back();
    EXPECT_EQ(clip.name, QStringLiteral("Eyes"));
    QStringList channels;
    for (const MorphChannel& channel : clip.clipLayers.front().frames.at(0).morphChannels)
        channels << channel.name;
    // List equality also checks the order of the channels, not just their names.
    EXPECT_EQ(channels, (QStringList{"Blink", "Upper Lid", "Lower Lid", "Lid Angle"}));
    for (const int key : {0, 12}) {
        EXPECT_EQ(head(key).segGroupId, clip.id) << key;
        EXPECT_EQ(head(key).segGroupFrame, 0);
        EXPECT_TRUE(head(key).drawingStrokes.empty());
    }
    EXPECT_DOUBLE_EQ(clip.length, 1024.0);
    // The dialog may go only once events are handled, so the wait runs the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<CreateEyesDialog*>() == nullptr; }));
    // Back to key 0, because the pixels are looked for around the head of that key's figure.
    hub->playback().currentKey = 0;
    hub->redrawCanvasAndTimeline();
    const QImage canvas = paintSettled(*window->viewer());
    canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("create-eyes-canvas.png")));
    const Figure* eyed = stickFigure(0);
    const QPointF headAt = Utilities::instance().segmentPosition(*eyed, head(0));
    // The sclera's and the iris's colours show where the head was: the iris
    // is drawn over the white it is clipped to.
    bool sclera = false;
    // White and grey have equal red and blue, so they fail this test at any brightness. Blue 200
    // over red 150 passes, as 200 > 190; blue 200 over red 170 does not.
    bool iris = false;
    for (int dx = -12; dx <= 12; ++dx)
        for (int dy = -40; dy <= 40; ++dy) {
            const QRgb shown = pixelAtScene(*window->viewer(), canvas, headAt + QPointF(dx, dy));
            sclera = sclera || colourNear(shown, EyeOptions::defaults().scleraColor, 6);
            // Small on the canvas, the blue iris blends with the white around it.
            iris = iris || qBlue(shown) > qRed(shown) + 40;
        }
    EXPECT_TRUE(sclera);
    EXPECT_TRUE(iris);

    // A single undo has to clear both keys. One saved id serves for both, because key 12 began as
    // a copy of key 0.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(hub->groups.size(), clipsBefore);
    for (const int key : {0, 12})
        EXPECT_EQ(head(key).segGroupId, headBefore.segGroupId);
}

// The dialog builds on the figure and key it opened for: a project opened
// meanwhile closes it, so nothing lands on a figure of the new scene.
TEST_F(CreateEyesPath, OpeningAProjectClosesTheDialogOfTheSceneThatWent) {
    Director* hub = Director::instance();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("other.vxproj"));
    promptChoice = ProjectPromptAnswer::Discard;
    promptPath = path;
    keyClick(Qt::Key_S);
    ASSERT_TRUE(hub->projectFiles().saveAs());
    // Saving goes on after saveAs returns; the scene is reset only when it has finished.
    ASSERT_TRUE(QTest::qWaitFor([hub] { return !hub->projectFiles().saveInProgress(); }, 20000));
    hub->resetScene(1920, 1080);

    // The saved project holds a stick figure too, so a dialog that stayed open would find a head
    // to build on there.
    keyClick(Qt::Key_S);
    ASSERT_NE(stickFigure(0), nullptr);
    hub->selection().selectedFigureIds = {stickFigure(0)->id};
    hub->selection().selectedSegment = HeadId;
    Commands::instance()->find(QStringLiteral("create_eyes"))->trigger();
    auto* dialog = window->findChild<CreateEyesDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Turns null when the dialog is deleted, where the plain pointer would dangle.
    QPointer<CreateEyesDialog> watched(dialog);

    Commands::instance()->find(QStringLiteral("open"))->trigger();
    ASSERT_EQ(hub->projectFiles().getProjectPath(), path);
    ASSERT_NE(stickFigure(0), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    // Reached with a live dialog only if the wait above failed. Pressing Apply then shows whether
    // a clip really lands in the opened scene.
    if (watched)
        apply(*watched);
    EXPECT_TRUE(hub->groups.empty()) << "no eye clip on the opened project's figure";
}

// A segment that shows images opens nothing.
TEST_F(CreateEyesPath, ASegmentShowingImagesOpensNoDialog) {
    Director* hub = Director::instance();
    keyClick(Qt::Key_S);
    Figure* figure = stickFigure(0);
    ASSERT_NE(figure, nullptr);
    // Setting the id is enough here; the test creates no group to go with it.
    figure->segments[std::size_t(figure->segmentIndex(HeadId))].imageGroupId = 3;
    hub->selection().selectedFigureIds = {figure->id};
    hub->selection().selectedSegment = HeadId;
    Commands::instance()->find(QStringLiteral("create_eyes"))->trigger();
    // Gives a dialog that opens through a queued call the chance to appear before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<CreateEyesDialog*>(), nullptr);
    figure->segments[std::size_t(figure->segmentIndex(HeadId))].imageGroupId = -1;
}

} // namespace
