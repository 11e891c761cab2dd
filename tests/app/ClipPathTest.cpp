/*
 * Takes movie clips through the real window by shortcuts, mouse events and panel widgets, then
 * checks both the scene and the stored clips. One test follows a clip from conversion through an
 * edit in place to the library and back by a drop; the others cover picking a clip's segment at
 * its far end and cancelling an edit after a nested one. While a clip is being edited, the front
 * layer holds the clip's figures in place of the scene's, so what `key()` returns depends on the
 * edit in progress. The fixture collects messages and puts the shared services' hooks back after
 * each test.
 */
#include "CanvasMouse.h"
#include "FocusWait.h"
#include "ShellTest.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphsPanel.h"
#include "panels/Properties.h"
#include "widgets/IconicTabBar.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Positions are in the widget's own coordinates, and the global position is worked out from them.
// The event goes straight to the widget and has been handled when this returns.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A figure of one segment, always with id 1, reaching from `at` to `at + vector`: (0, -100) with
// the vector (0, 200) ends at (0, 100). The tests rely on that segment id when they select. Angle
// and length are brought up to date after the vector is set.
Figure barFigure(int id, QPointF at, QPointF vector) {
    Figure figure;
    figure.id = id;
    figure.location = at;
    Segment segment;
    segment.id = 1;
    segment.thickness = 12;
    segment.setVector(vector);
    segment.updateAngleAndLength();
    figure.segments.push_back(segment);
    return figure;
}

// A clip of one key holding one figure.
Group clipOf(int id, const QString& name, int length, const Figure& figure) {
    Group clip;
    clip.id = id;
    clip.name = name;
    clip.length = length;
    clip.clipLayers.emplace_back();
    // Indexing creates key 0 in the layer just added. The figure is copied in, so later changes to
    // the caller's figure do not reach the clip.
    clip.clipLayers.front().frames[0].figures = {figure};
    return clip;
}

class ClipPathTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        hub = Director::instance();
        // The runner writes to this fixture, while the service belongs to the program-wide
        // Director. It must therefore be removed in TearDown, before the fixture is gone.
        hub->clips().setMessageRunner(
            [this](const QString& text, const QString&) { messages << text; });
    }
    void TearDown() override {
        // The hooks and the library folder are put back first, so that the next test does not
        // inherit them; the base class then tears down the rest.
        hub->clips().setMessageRunner(nullptr);
        hub->libraries().setNameRunner(nullptr);
        hub->libraries().setLibraryFolder(QString());
        ShellTest::TearDown();
    }
    // Key 0 of the front layer: the scene's frame, or the clip's own drawing while a clip is
    // edited. Call it again after entering or leaving an edit instead of holding on to the
    // reference.
    Frame& key() { return hub->layers.front().frames.at(0); }

    Director* hub = nullptr;
    // Texts the clip service would have shown to the user; the first test expects none.
    QStringList messages;
};

TEST_F(ClipPathTest, ConvertEditDrawFinishAndDropFromTheLibrary) {
    key().figures = {barFigure(1, QPointF(-300, 0), QPointF(0, 200)),
                     barFigure(2, QPointF(-100, 0), QPointF(200, 0))};
    // The figures were put straight into the key, so each is built by its id before the shortcuts
    // act on them.
    for (const int id : {1, 2})
        hub->buildFigure(key(), 0, id);
    hub->selection().selectedFrames = {0};
    hub->selection().selectedFigureIds = {1, 2};
    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));

    QTest::keyClick(viewer, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(hub->groups.size(), 1u) << "Ctrl+G converts the selection";
    // The two bars are replaced by a single host figure whose segment names the new clip.
    ASSERT_EQ(key().figures.size(), 1u);
    // Both ids are copied as numbers, because the figures in the key are swapped during the edit.
    // The host's id is needed again for saving to the library.
    const int host = key().figures.front().id;
    const int clipId = hub->groups.front().id;
    EXPECT_EQ(key().figures.front().segments.front().segGroupId, clipId);

    hub->selection().selectedFigureIds = {host};
    // The clip hangs on the host's segment, so the segment is selected along with the figure
    // before the clip is opened.
    hub->selection().selectedSegment = 1;
    QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(hub->clips().clipEditActive) << "Alt+G edits the clip in place";
    EXPECT_EQ(key().figures.size(), 2u) << "the clip's own figures";
    QAction* camera = Commands::instance()->find(QStringLiteral("camera_tool"));
    EXPECT_FALSE(camera->isVisible()) << "no camera inside a clip";
    auto* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(properties, nullptr);
    // This asks whether the box would show if the panel did, so the answer does not depend on the
    // panel itself being on screen.
    EXPECT_TRUE(properties->sceneContextCheck->isVisibleTo(properties));
    EXPECT_TRUE(properties->sceneContextCheck->isChecked()) << "the scene shows behind";
    EXPECT_FALSE(properties->tabBar->isTabVisible(Properties::SoundPage))
        << "sounds are the scene's";
    const auto command = [](const char* id) {
        return Commands::instance()->find(QString::fromLatin1(id));
    };
    // These commands must be both hidden and disabled inside the clip, and the same list is
    // checked for their return after the edit.
    const char* const sceneCommands[] = {"layer1", "move_to_layer2", "frame_range_movie_clip",
                                         "all_frame_movie_clip"};
    for (const char* id : sceneCommands) {
        EXPECT_FALSE(command(id)->isVisible()) << id;
        EXPECT_FALSE(command(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(command("create_group")->isEnabled()) << "clips group inside a clip";
    EXPECT_TRUE(command("new_blank_clip")->isEnabled());

    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    const QPointF from = viewer->screenToScenePoint(QPointF(-50, 150));
    // The stroke runs from (-50, 150) to (150, 250) in the drawing; the results are used as widget
    // positions by sendMouse.
    const QPointF to = viewer->screenToScenePoint(QPointF(150, 250));
    sendMouse(viewer, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Each move covers a twelfth of the way with the left button held, and the last one reaches
    // `to` before the release.
    for (int step = 1; step <= 12; ++step)
        sendMouse(viewer, QEvent::MouseMove, from + (to - from) * step / 12.0, Qt::NoButton,
                  Qt::LeftButton);
    sendMouse(viewer, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(key().figures.size(), 3u) << "the stroke lands inside the clip";

    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_D, Qt::AltModifier);
    ASSERT_FALSE(hub->clips().clipEditActive) << "Alt+D finishes the edit";
    EXPECT_TRUE(camera->isVisible());
    // Finishing writes the drawing back to the clip: its two bars and the stroke make three
    // figures, while the scene's key is back to the one host.
    EXPECT_EQ(hub->groups.front().clipLayers.front().frames.at(0).figures.size(), 3u);
    EXPECT_EQ(key().figures.size(), 1u);
    EXPECT_FALSE(properties->sceneContextCheck->isVisibleTo(properties));
    EXPECT_TRUE(properties->tabBar->isTabVisible(Properties::SoundPage));
    for (const char* id : sceneCommands)
        EXPECT_TRUE(command(id)->isVisible() && command(id)->isEnabled()) << id;
    for (int i = 0; i < 3; ++i) {
        paintCanvas(*viewer);
        QCoreApplication::processEvents();
    }
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("clip-path.png")));

    // Saved to the library as a clip, then dropped back onto the canvas.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The service and the library are both pointed at the same temporary folder, so saving and
    // dropping work on files of this test alone.
    hub->libraries().setLibraryFolder(folder.filePath(QStringLiteral("items")));
    hub->library->setRoots(QString(), folder.filePath(QStringLiteral("items")));
    // Answers the name prompt without a dialog; the name also becomes the file's, Walker.vxlib.
    hub->libraries().setNameRunner(
        [](const QString&, const QString&) { return QStringLiteral("Walker"); });
    hub->selection().selectedFigureIds = {host};
    hub->libraries().frameRangeMovieClip();
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("items/Walker.vxlib"))));
    EXPECT_EQ(hub->groups.size(), 1u) << "the scene is left alone";

    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"),
                 folder.filePath(QStringLiteral("items/Walker.vxlib")).toUtf8());
    const QPointF drop(viewer->width() / 2.0, viewer->height() / 2.0);
    // A drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(drop.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    QDropEvent event(drop, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &event);
    // The host and the dropped item make two figures.
    EXPECT_EQ(key().figures.size(), 2u);
    // The drop adds two clips to the one already in the scene: 1 + 2 = 3. The nested clip comes in
    // as a clip of its own, though the scene still holds the one it was saved from.
    EXPECT_EQ(hub->groups.size(), 3u) << "the item's clip and the clip nested in it";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Under the move tool a clip shows its far-end diamond, blue, as a picture
// shows its far-end dot; a press there picks the clip's segment (the one way
// to its morph sliders, Edit Clip and Split Clip) and the diamond turns red.
TEST_F(ClipPathTest, TheMoveToolShowsAClipsFarEndAndAPressThereTakesTheSegment) {
    const Group clip =
        clipOf(70, QStringLiteral("Arm"), 200, barFigure(200, QPointF(0, -100), QPointF(0, 200)));
    hub->groups = {clip};
    // The clips were replaced directly in the list, so the cache kept for them is cleared before
    // the host is built.
    hub->clearGroupCache();
    Figure host = barFigure(1, QPointF(0, -100), QPointF(0, 200));
    host.segments.front().segGroupId = clip.id;
    key().figures = {host};
    hub->buildFigure(key(), 0, 1);
    // Nothing may be selected at first, or the diamond would not be in its unselected blue.
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegment = -1;
    ASSERT_EQ(hub->tools().activeTool, ToolId::Move);

    Viewer* viewer = window->viewer();
    // The host starts at (0, -100) and its vector is (0, 200), which puts the far end at (0, 100).
    const QPointF farEnd = hub->frames().getSegmentEndPoint(0, 1, 1);
    ASSERT_EQ(farEnd, QPointF(0, 100));
    QImage picture = paintSettled(*viewer);
    EXPECT_TRUE(colourNear(pixelAtScene(*viewer, picture, farEnd), Qt::blue))
        << std::hex << pixelAtScene(*viewer, picture, farEnd);

    // The press and release are at the same point, so this is a click and not a drag. Unlike
    // sendMouse, this helper is handed the scene point itself.
    sendCanvasMouse(*viewer, QEvent::MouseButtonPress, farEnd, Qt::LeftButton);
    sendCanvasMouse(*viewer, QEvent::MouseButtonRelease, farEnd, Qt::NoButton);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_EQ(hub->selection().selectedSegment, 1);
    // The earlier picture was taken before the click, so the canvas is painted anew to show the
    // changed colour.
    picture = paintSettled(*viewer);
    picture.save(QDir(pictureFolder()).filePath(QStringLiteral("clip-far-end.png")));
    EXPECT_TRUE(colourNear(pixelAtScene(*viewer, picture, farEnd), QColor(255, 20, 20)))
        << std::hex << pixelAtScene(*viewer, picture, farEnd);
}

// Cancel takes back a morph rename made in the clip even when a clip nested
// in it was opened and closed before: the scene's instance names the old
// channels again.
TEST_F(ClipPathTest, CancelAfterANestedEditTakesTheRenamesBack) {
    const QString smile = QStringLiteral("Smile"), frown = QStringLiteral("Frown");
    const Group inner =
        clipOf(71, QStringLiteral("Inner"), 100, barFigure(300, QPointF(0, -50), QPointF(0, 100)));
    // The nesting is three deep: figure 1 in the scene shows clip 70, whose figure 200 shows clip
    // 71.
    Figure showingInner = barFigure(200, QPointF(0, -100), QPointF(0, 200));
    showingInner.segments.front().segGroupId = inner.id;
    Group outer = clipOf(70, QStringLiteral("Outer"), 200, showingInner);
    // This refers to the local clip, so the channels must be added before the clip is copied into
    // the Director's list below.
    Frame& drawing = outer.clipLayers.front().frames[0];
    for (const QString& name : {smile, frown}) {
        MorphChannel channel;
        channel.name = name;
        drawing.morphChannels.push_back(channel);
    }
    // The outer clip goes first; the last check finds it with `front()`.
    hub->groups = {outer, inner};
    hub->clearGroupCache();
    Figure host = barFigure(1, QPointF(0, -100), QPointF(0, 200));
    host.segments.front().segGroupId = outer.id;
    // The weights are tied to the clip's channels by name, so a rename in the clip concerns this
    // segment in the scene as well.
    host.segments.front().morphWeights = {{smile, 0.5}, {frown, 0.2}};
    key().figures = {host};
    hub->buildFigure(key(), 0, 1);
    // A copy of the names and values before any edit, which Cancel has to restore exactly.
    const MorphWeights before = host.segments.front().morphWeights;

    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 1;
    QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(hub->clips().clipEditActive);
    // The id of the edited clip tells how deep the edit is: it goes from 70 to 71 and back to 70
    // before Cancel.
    ASSERT_EQ(hub->clips().editedClipId, outer.id);

    // Smile becomes Grin in the Morphs panel's name field.
    QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
    // The panel's state is remembered so that the test opens it only when needed and closes it
    // again at the end.
    const bool shown = toggle->isChecked();
    if (!shown)
        toggle->trigger();
    MorphsPanel* panel = window->morphsPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->drawingMode());
    ASSERT_NE(panel->findRow(smile), nullptr);
    panel->beginRename(smile);
    QLineEdit* edit = nullptr;
    // The rename field is recognised by still holding the old name, so it must be found before
    // anything is typed.
    for (QLineEdit* found : panel->findChildren<QLineEdit*>())
        if (found->text() == smile)
            edit = found;
    ASSERT_NE(edit, nullptr);
    // With the old text selected, typing replaces it instead of adding to it; Return then commits
    // the name.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Grin"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_NE(key().findMorph(QStringLiteral("Grin")), nullptr);

    // The nested clip, opened and finished.
    ASSERT_TRUE(focusAndWait(viewer));
    // Figure 200 belongs to the outer clip's drawing, which is what the key holds now; its segment
    // leads to the inner clip.
    hub->selection().selectedFigureIds = {200};
    hub->selection().selectedSegment = 1;
    QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
    ASSERT_EQ(hub->clips().editedClipId, inner.id);
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_D, Qt::AltModifier);
    // Alt+D closes just the inner clip and leaves the outer edit running, so there is still an
    // edit to cancel.
    ASSERT_EQ(hub->clips().editedClipId, outer.id);

    auto* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->cancelClipEditButton->isVisible());
    QTest::mouseClick(properties->cancelClipEditButton, Qt::LeftButton);
    ASSERT_FALSE(hub->clips().clipEditActive);
    // The figure is looked up again, since leaving the edit has put the scene's figures back in
    // the key.
    EXPECT_EQ(key().findFigure(1)->segments.front().morphWeights, before);
    // The rename has to be undone in two places: the weights on the scene's instance and the
    // channel in the clip's own drawing.
    EXPECT_NE(hub->groups.front().clipLayers.front().frames.at(0).findMorph(smile), nullptr);
    if (!shown)
        toggle->trigger();
}

} // namespace
