// A user's third hour, through the real main window and nothing but input:
// stop motion shot from a camera with onion skin, a character from the
// library, a brush pack and a palette painted with, a morph blended, a voice
// lip-synced by the program's own recognizer, a performance from a game
// controller, a shortcut changed and used, and the short exported as a video,
// a GIF and numbered pictures that other programs read back; then a save that
// reopens from the recent tile to the same pictures. The cameras and the
// controller are fakes behind their real interfaces. Each step's time on the
// GUI thread is printed, never checked.
#include "EndToEndShell.h"
#include "ExternalTools.h"
#include "FakeCameras.h"
#include "FileDialogAnswer.h"
#include "FocusWait.h"
#include "MenuAnswer.h"
#include "ModalAnswer.h"
#include "StepClock.h"
#include "TestEnvironment.h"

#include "TestPaths.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackExport.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "color/BrushPanelTestSupport.h"
#include "color/BrushStripRowWidget.h"
#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"
#include "color/StrokeBrushPanelWidget.h"
#include "color/SwatchGrid.h"
#include "core/Commands.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "devices/GamepadState.h"
#include "io/ExportDialog.h"
#include "library/AudioLibrary.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/LipSyncService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphsPanel.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "panels/Properties.h"
#include "panels/SettingsWindow.h"
#include "panels/ShortcutStore.h"
#include "panels/TopBar.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/ATScrubBar.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace {

// A controller whose left stick is held right.
class StickRight : public GamepadSource {
public:
    // Every call hands back the same reading. The structure is reset first, so nothing the caller
    // left in it survives, and then the horizontal axis alone gets 32767, the top of a signed
    // 16-bit range. The vertical axis stays at its default, which is why the arm recorded from
    // this stick is expected at angle 0.
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 32767;
        return true;
    }
};

// The same colour as the Leaf swatch in the palette file the test writes, where #ff20b040 puts
// alpha first. It is compared with the draw tool's colour and with painted pixels, so the constant
// and the JSON have to change together.
const QColor leaf(0x20, 0xb0, 0x40);
// Where the library's character is dropped, in scene units.
const QPointF characterPlace(500, 100);

// Fixture that swaps the device back ends for fakes around the shell's own set-up and tear-down.
// Its helpers turn scene points, timeline frames and command ids into events, most of them sent
// through the step clock so that their time is recorded.
class ThirdHour : public EndToEndShell {
protected:
    // The fakes go in before the base class sets up, so whatever that builds finds them from its
    // first lookup. The webcam is kept in a member as well, because the test later delivers new
    // pictures through it.
    void SetUp() override {
        webcam = deskCam(setPieces(1920, 1080));
        setWebcamBackend(webcam);
        auto sdk = std::make_unique<FakeDslrSdk>();
        // The count is set while the pointer is still owned here; after the move below sdk is
        // empty and can no longer be used.
        sdk->cameras = 0;
        Canon::instance().setSdk(std::move(sdk));
        // StopMotion is a singleton that outlives a fixture, so a live picture left by an earlier
        // test in the same process is dropped before this one starts.
        StopMotion::instance()->liveImage = QImage();
        setGamepadSource(std::make_unique<StickRight>());
        EndToEndShell::SetUp();
    }
    // Google Test runs this after a failed assertion too, so the test may have stopped at any
    // step. The ids and the window are therefore tested before use, and the palette and the preset
    // are removed only if their import got far enough to note an id.
    void TearDown() override {
        if (!importedPaletteId.isEmpty())
            ColorPaletteStore::instance().deletePalette(importedPaletteId);
        // Saved too: the import stored it, and a later window reads the file.
        if (BrushLibrary* brushes = hub->toolSettings().brushLibrary();
            brushes && !importedPresetId.isEmpty() && brushes->removePreset(importedPresetId)) {
            EXPECT_TRUE(brushes->save());
        }
        StopMotion::instance()->selectCamera(QString());
        // The session is shared by the whole process, so options changed by this test would
        // otherwise reach the next one.
        StopMotionSession::instance()->resetOptions();
        if (window) {
            window->setWorkspaceMode(0);
            // The onion skin's new keys are stored for every later window.
            ShortcutStore::restoreDefaults();
            // The capture has to come after the defaults are restored. In the other order the keys
            // set in the settings step would be written back to the store.
            EXPECT_TRUE(ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts()));
        }
        EndToEndShell::TearDown();
        // The real back ends return only after the base class has torn down, so whatever that
        // still does with a camera or a controller meets the fakes.
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
        setGamepadSource(nullptr);
    }

    Viewer* viewer() const { return window->viewer(); }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
    QAction* command(const char* id) const {
        return Commands::instance()->find(QString::fromLatin1(id));
    }

    // ---- Input ----
    void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        // A negative x stands for "the middle", and y is not looked at for that choice. A widget
        // of 100 by 20 pixels is then clicked at (49, 9), since QRect's centre is worked out from
        // the inclusive edges 0 to 99 and 0 to 19.
        const QPoint where = at.x() < 0 ? widget->rect().center() : at;
        clock.action(QStringLiteral("click on %1").arg(widget->metaObject()->className()),
                     [&] { QTest::mouseClick(widget, Qt::LeftButton, {}, where); });
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A key goes to the canvas, so the canvas must hold the focus first. ASSERT leaves this
        // helper alone: on failure no key is sent, the failure is recorded, and the calling test
        // carries on to its next line.
        ASSERT_TRUE(focusAndWait(viewer()));
        clock.action(
            QStringLiteral("key %1").arg(QKeySequence(QKeyCombination(modifiers, k)).toString()),
            [&] { QTest::keyClick(viewer(), k, modifiers); });
    }
    void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        // Follows Qt's rules for mouse events: a move names no button of its own, and held is the
        // state after the event, so callers pass LeftButton for a press and NoButton for a
        // release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        clock.action(QStringLiteral("%1 at %2,%3")
                         .arg(type == QEvent::MouseButtonPress     ? "press"
                              : type == QEvent::MouseButtonRelease ? "release"
                                                                   : "move")
                         .arg(at.x())
                         .arg(at.y()),
                     [&] {
                         // The event is built by hand because QTest's mouse functions take whole
                         // pixels, while scene points usually map to fractions of one. sendEvent
                         // is synchronous, so the handler has finished when the clock stops.
                         QMouseEvent event(type, at, widget->mapToGlobal(at), button, held,
                                           Qt::NoModifier);
                         QApplication::sendEvent(widget, &event);
                     });
    }
    // A drag along the points, in widget coordinates.
    void dragThrough(QWidget* widget, const std::vector<QPointF>& points) {
        // Needs at least one point. With a single point this is a press and a release on the same
        // spot, with no move between them.
        mouse(widget, QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(widget, QEvent::MouseMove, points[i], Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    // A drag as the pointer makes it: the press starts the source's own drag
    // loop, and the moves to the canvas and the release there come while that
    // loop runs. A drag that never ends is cancelled, so the test fails
    // instead of hanging.
    void dragToCanvas(QWidget* source, QPointF scene) {
        // Both ends are fixed before the press, in different coordinates: from belongs to the
        // source widget, to belongs to the viewer.
        const QPoint from = source->rect().center();
        const QPoint to = onCanvas(scene).toPoint();
        bool delivered = false;
        // Timers of this scope: if the press starts no drag they never fire.
        QTimer carry;
        carry.setSingleShot(true);
        QObject::connect(&carry, &QTimer::timeout, [&] {
            // The grab point is carried over to the viewer's coordinates through the global ones,
            // so the path runs in one system. From (800, 80) to (0, 400) the first move lands on
            // (700, 120), and the eighth, multiplied by 8 and divided by 8, exactly on the target.
            const QPoint start = viewer()->mapFromGlobal(source->mapToGlobal(from));
            for (int i = 1; i <= 8; ++i)
                QTest::mouseMove(viewer(), start + (to - start) * i / 8);
            QTest::mouseRelease(viewer(), Qt::LeftButton, {}, to);
            delivered = true;
        });
        // Started before the press, because the press does not return until the drag is over. A
        // zero timeout fires as soon as an event loop runs, which here is the loop of the drag
        // itself.
        carry.start(0);
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QDrag::cancel(); });
        stuck.start(10000);
        clock.action(QStringLiteral("drag from %1").arg(source->metaObject()->className()),
                     [&] { QTest::mousePress(source, Qt::LeftButton, {}, from); });
        stuck.stop();
        EXPECT_TRUE(delivered) << "the press started no drag";
    }
    // Takes a scene point and gives the matching position in the viewer widget. That is how the
    // callers use the result, although the name of the called method reads the other way round.
    QPointF onCanvas(QPointF scene) const { return viewer()->screenToScenePoint(scene); }
    void clickOnCanvas(QPointF scene) {
        mouse(viewer(), QEvent::MouseButtonPress, onCanvas(scene), Qt::LeftButton);
        mouse(viewer(), QEvent::MouseButtonRelease, onCanvas(scene), Qt::NoButton);
    }
    // Moves the playhead by a click on the timeline's ruler.
    void scrubTo(int frame) {
        ATScrubBar* bar = window->timeline()->advancedTimeline()->scrubBar();
        // Aims at the middle of the frame's cell, so rounding cannot slip into a neighbour. With
        // cells 20 wide and no scrolling, frame 6 would be clicked at x = 130. The frame has to be
        // scrolled into view: a cell off to the left gives a negative x, which click() takes as
        // the bar's centre. The playhead is therefore checked afterwards.
        const QPoint at(frame * timelineCellWidth + timelineCellWidth / 2 - bar->scrollX, 10);
        click(bar, at);
        ASSERT_EQ(hub->playback().playhead, frame);
    }
    // The advanced timeline's button for a new layer.
    void addLayer() {
        // The button is recognised by its tooltip, so changing or translating that text stops the
        // search from finding it. With several matches the last one is used.
        QToolButton* add = nullptr;
        for (QToolButton* button :
             window->timeline()->advancedTimeline()->findChildren<QToolButton*>())
            if (button->toolTip() == QStringLiteral("Add Content Layer"))
                add = button;
        ASSERT_NE(add, nullptr);
        click(add);
    }
    // The motion panel's button whose text starts with the text.
    static QToolButton* motionButton(MotionPanel* panel, const QString& text) {
        // Matching the start of the text leaves room for anything the button shows after the word.
        // Hidden buttons and those carrying a motionPage property are passed over, so a button
        // that switches pages is not taken for an action. The result is null when nothing fits.
        for (QToolButton* found : panel->findChildren<QToolButton*>())
            if (found->isVisible() && found->text().startsWith(text) &&
                !found->property("motionPage").isValid())
                return found;
        return nullptr;
    }
    // A menu entry chosen: what a click on it does.
    void choose(const char* id) {
        // The trigger runs inside this call. A command that opens a modal dialog comes back only
        // once the dialog is closed, so whatever answers it has to be in place before choose() is
        // called.
        QAction* action = command(id);
        ASSERT_NE(action, nullptr) << id;
        clock.action(QStringLiteral("menu %1").arg(QString::fromLatin1(id)),
                     [&] { action->trigger(); });
    }

    // Starts a step and notes how long one repaint of the canvas takes as it
    // begins: what every action that changes the picture pays on top.
    void step(const QString& name) {
        clock.begin(name);
        QElapsedTimer timer;
        timer.start();
        paintCanvas(*viewer());
        std::cout << "[third hour]   one canvas repaint: " << timer.elapsed() << " ms" << std::endl;
    }

    // ---- What the user sees ----
    QImage canvasPicture() {
        // Paints and reads the canvas until two successive pictures are equal, letting queued
        // events run between them, so work that finishes late still gets into the result. After 12
        // rounds it gives up waiting and returns the latest picture.
        QImage last;
        for (int i = 0; i < 12; ++i) {
            paintCanvas(*viewer());
            QCoreApplication::processEvents();
            QImage now = readCanvas(*viewer());
            // The earliest stop is in the third round, when the third picture equals the second. A
            // match between the first two is not trusted, because an update may still be on its
            // way.
            if (i > 1 && now == last)
                break;
            last = std::move(now);
        }
        return last;
    }
    // The keys of the stop-motion layer that hold a capture.
    std::vector<int> captureKeys() const {
        // A key without figures is left out, so a frame that was emptied counts as having no
        // capture. That is what lets the delete step expect 11 whether the key itself goes or
        // merely its contents.
        std::vector<int> keys;
        for (const Layer& layer : hub->layers)
            if (layer.role == Layer::StopMotion)
                for (const auto& [at, frame] : layer.frames)
                    if (!frame.figures.empty())
                        keys.push_back(at);
        return keys;
    }
    QString title() const { return window->windowTitle(); }
    // The figures of the current layer's key at the playhead.
    std::vector<Figure> figuresHere() const {
        // The list comes back by value, so one taken before an action can be compared in length
        // with one taken after it. The test also relies on new figures being placed at the end,
        // where back() finds them.
        return hub->frames().getFiguresAt(hub->playback().playhead, hub->currentLayer);
    }

    // Holds the project, the captures' folder, the palette, the brush pack, the voice and the
    // exports. It is deleted along with the fixture, after TearDown has run.
    QTemporaryDir folder;
    StepClock clock{"third hour"};
    // Given to the brush panel by address, so it is a member: it stays alive past the block that
    // hands it over and through the tear-down of the window.
    ScriptedDialogs brushDialogs;
    // This id and the next stay empty until an import has succeeded. TearDown reads them as the
    // sign that there is something to remove.
    QString importedPaletteId;
    QString importedPresetId;
    std::shared_ptr<FakeWebcamBackend> webcam;
};

// The steps build on each other and cannot be reordered. Later ones address layers by number: 0
// holds the captures, 1 the character, the stroke and the speaking stick figure, 2 the figure
// turned into a clip.
TEST_F(ThirdHour, ShootCastPaintVoicePerformExportAndReopen) {
    const QString project = folder.filePath(QStringLiteral("third-hour.vxproj"));
    // Set before the workspace is switched, since that switch saves the scene and needs a path.
    // The capture folder is named after it: third-hour.vxproj gives third-hour_StopMotion beside
    // the project.
    promptPath = project;
    window->takeFocus();

    // ---- Stop Motion: the workspace segment saves the new scene first.
    step(QStringLiteral("stop motion workspace"));
    SegmentedToggle* segments = window->workspaceSwitch();
    // Segment numbers and workspace modes are not the same: segment 2 leads to mode 1, while
    // segment 0 leads to mode 0.
    click(segments, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    EXPECT_EQ(StopMotionSession::instance()->captureFolder(),
              folder.filePath(QStringLiteral("third-hour_StopMotion")));
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_NE(choice, nullptr);
    // The camera list is filled while events run, so the test waits for the name. findText gives
    // -1 for a missing entry, and asking for more than 0 also rules out the first row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    {
        // The camera picked from the drop-down list by its keys.
        ASSERT_TRUE(focusAndWait(choice));
        const int wanted = choice->findText(QStringLiteral("Desk Cam"));
        clock.action(QStringLiteral("camera choice"), [&] {
            // The row depends on what else is listed, so Down is pressed until the wanted one is
            // reached: from row 0 to row 2 takes two presses.
            while (choice->currentIndex() < wanted)
                QTest::keyClick(choice, Qt::Key_Down);
        });
        emit choice->activated(wanted);
    }
    key(Qt::Key_3);
    // Key 3 switches the live view. The first press has to bring the state to 2, and the second,
    // after the undo step, back to 0; both are waited for because the change needs the event loop.
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));

    // ---- Twelve captures with the last one laid over the live view.
    step(QStringLiteral("twelve captures with onion skin"));
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    {
        QSlider* onion = bar->onionSlider();
        const int before = onion->value();
        const QRect groove = onion->rect();
        // How far a click on the groove moves a QSlider depends on the style: it may jump to the
        // spot or go one page. The check therefore asks for a larger value and not for a
        // particular one.
        click(onion, QPoint(groove.right() - 2, groove.center().y()));
        EXPECT_GT(onion->value(), before) << "the onion of the last capture grows stronger";
    }
    EXPECT_TRUE(command("onion_skin")->isChecked()) << "on from the start, and its switch says so";
    for (int shot = 0; shot < 12; ++shot)
        click(bar->captureButton());
    ASSERT_EQ(captureKeys().size(), 12u);
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 12);
    {
        // The block moves in the live picture: where it stood in the last
        // capture still shows through the onion skin, and not without it.
        QImage moved(1920, 1080, QImage::Format_RGB32);
        moved.fill(qRgb(70, 90, 120));
        for (int y = 360; y < 720; ++y)
            for (int x = 1100; x < 1400; ++x)
                moved.setPixel(x, y, qRgb(230, 170, 40));
        webcam->deliver(bgrxFrame(moved));
        ASSERT_TRUE(QTest::qWaitFor([] {
            // Waits until the new picture has arrived, by looking for the block's exact colour in
            // its middle: (1100 + 1400) / 2 = 1250 of 1920. The position is scaled to the live
            // image, so a copy 960 wide would be read at 625.
            const QImage& live = StopMotion::instance()->liveImage;
            return !live.isNull() && QColor(live.pixel(live.width() * 1250 / 1920,
                                                       live.height() / 2)) == QColor(230, 170, 40);
        }));
        // If the camera picture fills a scene of 1920 by 1080 centred on the origin, this is its
        // pixel (800, 540), well left of the moved block that starts at 1100. The backdrop point
        // below is pixel (260, 140), clear of the block in both places.
        const QPointF oldPlace(-160, 0);
        const QPointF backdrop(-700, -400);
        const QImage onion = canvasPicture();
        // The ground colour is read from the picture itself and not taken from the numbers above,
        // so the comparison does not depend on what drawing and blending do to a colour.
        const QColor ground = pixelAtScene(*viewer(), onion, backdrop);
        EXPECT_FALSE(colourNear(pixelAtScene(*viewer(), onion, oldPlace), ground, 20))
            << "the last capture's block shows through";
        QSlider* strength = bar->onionSlider();
        const int kept = strength->value();
        ASSERT_TRUE(focusAndWait(strength));
        // Home takes a focused QSlider to its minimum. Nothing of the last capture may then be
        // left at the old place, so that point has to match the ground within the tighter
        // tolerance of 12.
        QTest::keyClick(strength, Qt::Key_Home);
        ASSERT_EQ(strength->value(), strength->minimum());
        EXPECT_TRUE(colourNear(pixelAtScene(*viewer(), canvasPicture(), oldPlace), ground, 12))
            << "without the onion skin only the live picture";
        // Puts back the strength and the first live picture, so the steps that follow start from
        // the state they had before this experiment.
        strength->setValue(kept);
        webcam->deliver(bgrxFrame(setPieces(1920, 1080)));
    }

    // ---- The last capture deleted by its key, and the deletion undone.
    step(QStringLiteral("delete last capture and undo"));
    key(Qt::Key_7);
    // One capture fewer is expected at once, and after the undo both the count and the camera's
    // position must be 12 again. Checking the position shows that the undo brings back more than
    // the picture.
    EXPECT_EQ(captureKeys().size(), 11u);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(captureKeys().size(), 12u);
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 12);
    key(Qt::Key_3);
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));

    // ---- Back to animating: a character dragged in from the Library panel.
    step(QStringLiteral("character from the library"));
    click(segments, segments->segmentRect(0).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 0);
    // The captures keep the first layer; the drawing goes on the second,
    // from the first frame.
    // The captures' workspace leaves the advanced timeline on.
    if (!window->timeline()->isAdvanced())
        key(Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(window->timeline()->isAdvanced());
    addLayer();
    ASSERT_EQ(hub->layers.size(), 2u);
    ASSERT_EQ(hub->currentLayer, 1);
    // The captures moved the playhead on, and the character is to land on the first frame, so it
    // is sent back before anything is dropped.
    key(Qt::Key_Home);
    ASSERT_EQ(hub->playback().playhead, 0);
    {
        const QString included = folder.filePath(QStringLiteral("Included"));
        // The folder has to exist before the copy, since QFile::copy creates no directories.
        // Pointing both library roots into the temporary folder keeps the user's own library out
        // of the test.
        ASSERT_TRUE(QDir().mkpath(included + QStringLiteral("/Characters")));
        ASSERT_TRUE(
            QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                        included + QStringLiteral("/Characters/Hero.vxlib")));
        Library* library = properties()->library();
        library->setRoots(included, folder.filePath(QStringLiteral("User")));
        library->loadItems();
        choose("library_toggle");
        ASSERT_EQ(properties()->currentPage(), Properties::LibraryPage);
        LibraryItem* hero =
            library->itemOfPath(included + QStringLiteral("/Characters/Hero.vxlib"));
        ASSERT_NE(hero, nullptr);
        // The count and the picture are taken before the drop: the first tells the new figures
        // from the old ones, the second is the background for the pixel comparison.
        const std::size_t before = figuresHere().size();
        const QImage empty = canvasPicture();
        dragToCanvas(hero->iconButton(), characterPlace);
        const std::vector<Figure> after = figuresHere();
        ASSERT_GT(after.size(), before) << "the character is on the canvas";
        // Its root where the pointer let go, give or take the pixel it fell in.
        const double pixel = 100 / QLineF(onCanvas({0, 0}), onCanvas({100, 0})).length();
        // A character can consist of several figures attached to one another. The search skips the
        // figures that were there before and stops at the first one attached to nothing, which is
        // the root that carries the drop position.
        const auto landed =
            std::find_if(after.begin() + std::ptrdiff_t(before), after.end(),
                         [](const Figure& figure) { return figure.attachedFigure < 0; });
        ASSERT_NE(landed, after.end());
        // The tolerance is one widget pixel in scene units. If 100 scene units cover 50 pixels,
        // one pixel is 2 units, so the root may lie up to 2 units from the drop point on either
        // axis.
        EXPECT_NEAR(landed->location.x(), characterPlace.x(), pixel);
        EXPECT_NEAR(landed->location.y(), characterPlace.y(), pixel);
        // And drawn there: the picture changes around the drop point only.
        const QImage placed = canvasPicture();
        // Samples both pictures every 10 units, edges included, and counts the points that differ.
        // A square of 300 by 300 gives 31 times 31, or 961 points. The tolerance of 12 keeps
        // slight rendering differences from counting.
        const auto changedWithin = [&](QRectF area) {
            int changed = 0;
            for (double y = area.top(); y <= area.bottom(); y += 10)
                for (double x = area.left(); x <= area.right(); x += 10)
                    changed += colourNear(pixelAtScene(*viewer(), placed, {x, y}),
                                          QColor(pixelAtScene(*viewer(), empty, {x, y})), 12)
                                   ? 0
                                   : 1;
            return changed;
        };
        const QRectF around(characterPlace - QPointF(150, 150), QSizeF(300, 300));
        EXPECT_GT(changedWithin(around), 10) << "the character is drawn at the drop point";
        // The same square moved to x -750 to -450, away from the drop point, has to be unchanged.
        // Without this a redraw of the whole canvas would pass for a drawn character.
        EXPECT_EQ(changedWithin(around.translated(-1100, 0)), 0);
        choose("library_toggle");
    }

    // ---- A palette and a brush pack from elsewhere, imported and painted with.
    step(QStringLiteral("palette and brush pack"));
    {
        const QString paletteFile = folder.filePath(QStringLiteral("meadow.vxpalette"));
        QFile file(paletteFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"version": 1, "palettes": [{"id": "p1", "name": "Meadow", "swatches": [
            {"id": "s1", "name": "Leaf", "kind": "preset",
             "paint": {"type": 0, "stops": [{"position": 0, "color": "#ff20b040"}]}},
            {"id": "s2", "name": "Sky", "kind": "preset",
             "paint": {"type": 0, "stops": [{"position": 0, "color": "#ff3060d0"}]}}]}]})");
        // Closed before the import, so the whole text is on disk when the program opens the file
        // itself.
        file.close();
        const QString pack = folder.filePath(QStringLiteral("bristly.vxbrush"));
        QString error;
        // The pack is written by the program's own exporter, so the import below tests the round
        // trip. Brush index 102 is the mark to follow: it is looked for in the panel's settings
        // and again in the finished stroke.
        ASSERT_TRUE(exportBrushPack({QStringLiteral("third-hour-bristly"),
                                     QStringLiteral("Bristly"), StrokeBrushSettings(102)},
                                    pack, &error))
            << error.toStdString();
        BrushLibrary* brushes = hub->toolSettings().brushLibrary();
        ASSERT_NE(brushes, nullptr);
        const int presetsBefore = int(brushes->entries().size());

        choose("draw_tool");
        QAbstractButton* swatch = window->topBar()->button(24);
        ASSERT_NE(swatch, nullptr);
        click(swatch);
        ColorPickerPopup* popup = window->topBar()->strokePopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        PalettePanelWidget* palettes = popup->palettePanel();
        ASSERT_NE(palettes, nullptr);
        {
            // Both answers have to be ready before the menu opens, because the menu and the file
            // dialog behind it run inside the one call below.
            const FileDialogAnswer file(paletteFile);
            MenuAnswer menu(QStringLiteral("Import..."));
            clock.action(QStringLiteral("palette menu Import..."),
                         [&] { palettes->openPaletteOptionsMenu(); });
        }
        ColorPaletteStore& store = ColorPaletteStore::instance();
        const ColorPalette* meadow = nullptr;
        // Looked up by name, because the id in the file need not be the one the store uses after
        // the import. The store's id is noted straight away, so TearDown can delete the palette
        // even if a later check fails.
        for (const ColorPalette& palette : store.userPalettes())
            if (palette.name == QStringLiteral("Meadow"))
                meadow = &palette;
        ASSERT_NE(meadow, nullptr) << "the palette is imported";
        importedPaletteId = meadow->id;
        // Chosen in the panel's palette list.
        QComboBox* list = palettes->paletteCombo();
        const int meadowRow = list->findData(meadow->id);
        ASSERT_GE(meadowRow, 0);
        clock.action(QStringLiteral("palette list"), [&] { list->setCurrentIndex(meadowRow); });
        EXPECT_EQ(store.activePaletteId(), meadow->id);
        SwatchGrid* swatches = palettes->swatchGrid(meadow->id);
        ASSERT_NE(swatches, nullptr);
        ASSERT_EQ(swatches->count(), 2);
        click(swatches, swatches->swatchRect(0).center());
        EXPECT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).color, leaf);

        auto* brushPanel = popup->findChild<StrokeBrushPanelWidget*>();
        ASSERT_NE(brushPanel, nullptr);
        // The scripted dialogs replace the panel's own before Import is clicked; otherwise a real
        // file dialog would open and wait for someone to answer it.
        brushPanel->setDialogs(&brushDialogs);
        brushDialogs.openFile = pack;
        click(panelToolButton(*brushPanel, "Import"));
        ASSERT_EQ(int(brushes->entries().size()), presetsBefore + 1);
        // The test takes the import as the last entry, which the count above and the name below
        // support. It keeps a copy and notes the id at once for TearDown.
        const BrushLibraryEntry preset = brushes->entries().back();
        importedPresetId = preset.id;
        EXPECT_EQ(preset.name, QStringLiteral("Bristly"));
        click(panelTabButton(*brushPanel, QStringLiteral("favorites")));
        BrushStripRowWidget* row = nullptr;
        // Rows are matched by id and not by name, so another preset called Bristly could not be
        // picked by mistake.
        for (BrushStripRowWidget* candidate : brushPanel->brushRows())
            if (candidate->entryId() == preset.id)
                row = candidate;
        ASSERT_NE(row, nullptr);
        click(row, QPoint(20, 20));
        EXPECT_EQ(brushPanel->brushSettings().brushIndex, 102);
        popup->closePopup();
        // Closing the popup need not hand activation back in time, and typing into the options bar
        // needs the main window active.
        ASSERT_TRUE(activateAndWait(window.get()));
        // The options bar's thickness, typed.
        SliderEdit* thickness = window->topBar()->slider(9);
        ASSERT_TRUE(thickness->isVisible());
        ASSERT_TRUE(focusAndWait(thickness->field()));
        // Selecting the old number makes the typed digits replace it instead of joining it. Return
        // then commits the value, which is read back from the tool settings.
        thickness->field()->selectAll();
        clock.action(QStringLiteral("typing 16"), [&] {
            QTest::keyClicks(thickness->field(), QStringLiteral("16"));
            QTest::keyClick(thickness->field(), Qt::Key_Return);
        });
        ASSERT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).thickness, 16);
        std::vector<QPointF> line;
        for (int x = -700; x <= -200; x += 20)
            line.push_back(onCanvas({double(x), 380}));
        // Counted just before the drag, so that the stroke has to add exactly one figure and not
        // join one that is already there.
        const std::size_t figuresBefore = figuresHere().size();
        dragThrough(viewer(), line);
        {
            const std::vector<Figure> after = figuresHere();
            ASSERT_EQ(after.size(), figuresBefore + 1) << "the stroke is a figure of its own";
            // The brush may be stored on the figure or on the strokes of its segments. The indices
            // of both are gathered, and finding 102 among them is enough.
            std::vector<int> brushes{after.back().brush->brushIndex};
            for (const Segment& segment : after.back().segments)
                for (const DrawingStroke& stroke : segment.drawingStrokes)
                    brushes.push_back(stroke.brush->brushIndex);
            EXPECT_NE(std::find(brushes.begin(), brushes.end(), 102), brushes.end())
                << "the stroke is drawn with the imported Bristly brush";
        }
        const QImage painted = canvasPicture();
        int leafy = 0;
        for (int y = 360; y <= 400; y += 2)
            for (int x = -660; x <= -240; x += 4)
                leafy +=
                    colourNear(pixelAtScene(*viewer(), painted, {double(x), double(y)}), leaf, 60)
                        ? 1
                        : 0;
        std::cout << "[third hour] leaf-green points along the stroke: " << leafy << std::endl;
        EXPECT_GE(leafy, 100) << "the bristly stroke in the palette's leaf green";
    }

    // ---- A stick figure with a voice: a clip spoken by espeak-ng, lip-synced
    // by the program's own recognizer onto a mouth grown on its head.
    step(QStringLiteral("voice and lip sync"));
    key(Qt::Key_S);
    // The copy in stick keeps the figure as it was before the voice. Later steps use it to tell
    // the new mouth from the old segments and to check that the head has not moved.
    const std::vector<Figure> withStick = figuresHere();
    ASSERT_FALSE(withStick.empty());
    const Figure stick = withStick.back();
    // The head: the bone whose end is highest.
    int head = -1;
    QPointF headEnd(0, 1e9);
    for (const Segment& segment : stick.segments) {
        const QPointF end = Utilities::instance().segmentPosition(stick, segment);
        // Scene y grows downward, so the highest end has the smallest y. The start value of 1e9
        // lies below any bone, so the first one takes its place, and a tie keeps the earlier bone.
        if (end.y() < headEnd.y()) {
            headEnd = end;
            head = segment.id;
        }
    }
    ASSERT_GE(head, 0);
    {
        const QString voice = folder.filePath(QStringLiteral("voice.wav"));
        // The speech is synthesised while the test runs, so the espeak-ng tool has to be
        // installed; -w makes it write a sound file instead of playing aloud.
        ASSERT_TRUE(runTool(QStringLiteral("espeak-ng"),
                            {QStringLiteral("-w"), voice,
                             QStringLiteral("Hello, my mother baked a pie for the whole town.")}));
        Properties* panel = properties();
        click(panel->tabBar, panel->tabBar->tabRect(Properties::SoundPage).center());
        ASSERT_EQ(panel->currentPage(), Properties::SoundPage);
        click(panel->chooseSoundButton);
        auto* library = panel->findChild<AudioLibrary*>();
        ASSERT_NE(library, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library));
        {
            const FileDialogAnswer answer(voice);
            // The answer above must exist before this click, since the file dialog opens while the
            // click is being handled.
            click(library->loadButton());
        }
        ASSERT_EQ(hub->soundClips.clips.size(), 1u);
        click(panel->tabBar, panel->tabBar->tabRect(Properties::PropertiesPage).center());
    }
    choose("move_tool");
    // Clicking the end of a bone selects the figure and that bone. The line tool then grows from
    // the selection, so picking the wrong bone here would put the mouth somewhere else.
    clickOnCanvas(headEnd);
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{stick.id});
    ASSERT_EQ(hub->selection().selectedSegment, head);
    // The mouth: a short line the line tool grows from the picked head, over
    // the face; a generated mouth takes the place of its segment's look.
    choose("line_tool");
    dragThrough(viewer(), {onCanvas(headEnd), onCanvas(headEnd + QPointF(0, 10)),
                           onCanvas(headEnd + QPointF(0, 20))});
    int mouth = -1;
    QPointF mouthEnd;
    // The mouth is the segment whose id is missing from the earlier copy of the figure. Its end is
    // noted too, because the next click selects it by position.
    for (const Figure& figure : figuresHere())
        if (figure.id == stick.id)
            for (const Segment& segment : figure.segments)
                if (stick.segmentIndex(segment.id) < 0) {
                    mouth = segment.id;
                    mouthEnd = Utilities::instance().segmentPosition(figure, segment);
                }
    ASSERT_GE(mouth, 0) << "the line grew the stick figure";
    choose("move_tool");
    clickOnCanvas(mouthEnd);
    ASSERT_EQ(hub->selection().selectedSegment, mouth);
    {
        LipSyncService& lipSync = hub->lipSync();
        QStringList messages;
        // Messages go into a list instead of a dialog. The list has to stay empty, so any
        // complaint from the service fails the test with its own text.
        lipSync.setMessageRunner(
            [&messages](const QString& text, const QString&) { messages.append(text); });
        lipSync.setRecognizerFolder(QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath());
        bool shown = false;
        // Replaces the modal run of the popup: it is shown, a generated mouth is chosen, and the
        // choice is applied. The flag is set first, because a failed ASSERT leaves only this
        // lambda and the code after the key press still needs to know that the popup came up.
        lipSync.setPopupRunner([&](LipSyncPopup& popup) {
            shown = true;
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            click(popup.generatedButton);
            click(popup.applyButton);
        });
        key(Qt::Key_L, Qt::AltModifier);
        // The runners hold references to locals of this block, so they are taken out before the
        // block ends. They have done their work by then, since the key press handles the popup
        // before it returns.
        lipSync.setPopupRunner(nullptr);
        lipSync.setMessageRunner(nullptr);
        lipSync.setRecognizerFolder(QString());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // The mouth drawn key by key; it changes shape as the voice goes.
        int changes = 0;
        const std::vector<DrawingStroke>* last = nullptr;
        for (const auto& [at, frame] : hub->layers[1].frames) {
            const Figure* figure = frame.findFigure(stick.id);
            if (!figure || figure->segmentIndex(mouth) < 0)
                continue;
            EXPECT_TRUE(
                figure->segments[std::size_t(figure->segmentIndex(head))].drawingStrokes.empty())
                << "the head keeps its circle";
            const auto& drawn =
                figure->segments[std::size_t(figure->segmentIndex(mouth))].drawingStrokes;
            // Compares the strokes with those of the key before and counts the differences: shapes
            // A, A, B, A make two changes. The pointer refers into the frames themselves, which
            // works because the loop leaves them untouched.
            if (last && drawn != *last)
                ++changes;
            last = &drawn;
        }
        std::cout << "[third hour] the mouth changes shape " << changes << " times" << std::endl;
        EXPECT_GE(changes, 4);
        // The head keeps its place on the stick figure on every key.
        for (const auto& [at, frame] : hub->layers[1].frames) {
            const Figure* figure = frame.findFigure(stick.id);
            ASSERT_NE(figure, nullptr) << "frame " << at;
            ASSERT_GE(figure->segmentIndex(head), 0) << "frame " << at;
            // One segment more than the original means that the lip sync reshapes the single mouth
            // and does not add another on each key.
            EXPECT_EQ(figure->segments.size(), stick.segments.size() + 1)
                << "the stick's segments and its mouth, frame " << at;
            const Segment& kept = figure->segments[std::size_t(figure->segmentIndex(head))];
            const Segment& was = stick.segments[std::size_t(stick.segmentIndex(head))];
            EXPECT_EQ(kept.parent, was.parent) << "frame " << at;
            EXPECT_NEAR(kept.length, was.length, 1e-6) << "frame " << at;
        }
    }

    // ---- Two seconds of performance from the controller's left stick.
    step(QStringLiteral("controller performance"));
    {
        MotionService& motion = hub->motion();
        qint64 now = 0;
        // The service reads its time from this variable, so two seconds pass as fast as the loop
        // runs and come out the same on any machine. The lambda refers to a local, so the clock
        // has to be reset before the block ends.
        motion.setMotionClock([&now] { return now; });
        // With a countdown the recording would not have begun right after the click, where the
        // test checks for it.
        motion.motionOptions.countdown = false;
        choose("motion_capture");
        auto* panel = window->findChild<MotionPanel*>();
        ASSERT_TRUE(panel && QTest::qWaitForWindowExposed(panel));
        const std::optional<MotionBinding> mapped = motion.selectedMotionBinding();
        ASSERT_TRUE(mapped) << "the stick figure is mapped by its shape";
        // Index 2 means the same body part in partSegment and partPad. The chip whose tooltip
        // begins with "Left upper arm" is its row in the panel, so the input chosen there has to
        // show up in partPad[2].
        const int arm = mapped->partSegment[2];
        ASSERT_GE(arm, 0);
        QComboBox* input = nullptr;
        for (QToolButton* chip : panel->findChildren<QToolButton*>(QStringLiteral("MotionChip")))
            if (chip->toolTip().startsWith(QStringLiteral("Left upper arm")))
                input = chip->parentWidget()->findChild<QComboBox*>();
        ASSERT_NE(input, nullptr);
        input->setCurrentIndex(input->findData(1));
        ASSERT_EQ(motion.selectedMotionBinding()->partPad[2], 1);
        // The mouths are copied frame by frame before the take, because the recording changes
        // these same keys and nothing else would be left to compare with.
        std::map<int, std::vector<DrawingStroke>> mouthsBeforeTake;
        for (const auto& [at, frame] : hub->layers[1].frames)
            if (const Figure* figure = frame.findFigure(stick.id);
                figure && figure->segmentIndex(mouth) >= 0)
                mouthsBeforeTake[at] =
                    figure->segments[std::size_t(figure->segmentIndex(mouth))].drawingStrokes;
        click(motionButton(panel, "Follow"));
        // Following is on before the take and the playhead is at the start, so the recorded keys
        // begin at frame 0. The undo count is read after both, so that neither is taken for part
        // of the recording.
        key(Qt::Key_Home);
        const std::size_t undoBefore = Undo::instance()->undoEntries().size();
        click(motionButton(panel, "Record"));
        ASSERT_TRUE(motion.isMotionRecording());
        clock.action(QStringLiteral("two seconds of recording"), [&] {
            // Time moves first and the tick follows, so the ticks come at 10, 20 and so on up to
            // 2000: 200 in all.
            while (now < 2000) {
                now += 10;
                motion.motionDriveTick();
            }
        });
        click(motionButton(panel, "Stop"));
        EXPECT_FALSE(motion.isMotionRecording());
        // However many keys the take wrote, it has to be a single entry, so one undo takes the
        // whole performance back.
        EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 1);
        // A key on every frame of the two seconds, the arm pointing along the stick.
        int keys = 0;
        for (const auto& [at, frame] : hub->layers[1].frames) {
            const Figure* figure = frame.findFigure(stick.id);
            if (at >= 2 * hub->fps || !figure || figure->segmentIndex(arm) < 0)
                continue;
            ++keys;
            const Segment& bone = figure->segments[std::size_t(figure->segmentIndex(arm))];
            // A stick held right with no vertical part points along the x axis, which is angle 0.
            // At 24 frames a second the keys looked at would be frames 0 to 47, 48 in all.
            EXPECT_NEAR(std::atan2(bone.dy, bone.dx), 0.0, 1e-3) << "frame " << at;
        }
        EXPECT_EQ(keys, 2 * hub->fps);
        // The take moves the arm only: the lip-synced mouth is still drawn on
        // every key it had one.
        int mouths = 0;
        for (const auto& [at, frame] : hub->layers[1].frames) {
            const Figure* figure = frame.findFigure(stick.id);
            if (!figure || figure->segmentIndex(mouth) < 0)
                continue;
            const auto& strokes =
                figure->segments[std::size_t(figure->segmentIndex(mouth))].drawingStrokes;
            const auto before = mouthsBeforeTake.find(at);
            // Keys that had no mouth drawing before the take are left out, since they would match
            // without proving anything. The count afterwards makes sure that enough real
            // comparisons were made.
            if (before != mouthsBeforeTake.end() && !before->second.empty()) {
                EXPECT_EQ(strokes, before->second) << "frame " << at;
                ++mouths;
            }
        }
        EXPECT_GE(mouths, 4) << "keys of the voice that keep their mouth";
        motion.setMotionCameraOn(false);
        // Ends the service's use of the local clock variable before it goes out of scope.
        motion.setMotionClock(nullptr);
        panel->close();
    }

    // ---- On a new layer, a stick figure made a clip; a morph recorded in it
    // and blended halfway from the Properties panel.
    step(QStringLiteral("morph"));
    addLayer();
    ASSERT_EQ(hub->currentLayer, 2);
    key(Qt::Key_Home);
    key(Qt::Key_S);
    {
        const Figure loose = figuresHere().back();
        // The segment must exist in the figure, because its index goes into the array unchecked.
        // That is why the test asserts on segment 9 before it asks for its end.
        const auto endOf = [](const Figure& figure, int segmentId) {
            return Utilities::instance().segmentPosition(
                figure, figure.segments[std::size_t(figure.segmentIndex(segmentId))]);
        };
        ASSERT_GE(loose.segmentIndex(9), 0) << "the stick figure's hand";
        // The hand is picked by the end dot the canvas draws.
        const std::optional<QPointF> handDot =
            drawnJointDot(*viewer(), canvasPicture(), onCanvas(endOf(loose, 9)));
        ASSERT_TRUE(handDot) << "the hand's end dot is drawn";
        mouse(viewer(), QEvent::MouseButtonPress, *handDot, Qt::LeftButton);
        mouse(viewer(), QEvent::MouseButtonRelease, *handDot, Qt::NoButton);
        ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{loose.id});
        // The selected figure becomes a clip, and the figure at the end of the list is now the one
        // that hosts it. From here on the host is selected by segment 1, and its id is the one the
        // morph weight is read with.
        key(Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(hub->groups.size(), 1u);
        const int clipId = hub->groups.front().id;
        const Figure host = figuresHere().back();
        const QPointF hostHandle = endOf(host, 1);
        clickOnCanvas(hostHandle);
        ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{host.id});
        ASSERT_EQ(hub->selection().selectedSegment, 1);
        key(Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(hub->clips().clipEditActive);

        choose("morphs_panel_toggle");
        MorphsPanel* morphs = window->morphsPanel();
        ASSERT_TRUE(morphs->isVisible());
        // The runner answers the dialog for a new morph at once, with the name Wave, so no window
        // opens. It is removed again after the pose is recorded.
        morphs->setDialogRunners(
            [](QWidget*) {
                return AddMorphRequest{QStringLiteral("Wave"), false};
            },
            nullptr, nullptr);
        click(morphs->addMorphButton());
        ASSERT_NE(morphs->findRow(QStringLiteral("Wave")), nullptr);
        // While the clip is being edited the current layer gives the clip's contents, so this is
        // the figure inside it and not the host outside.
        const Figure inside = figuresHere().back();
        ASSERT_GE(inside.segmentIndex(9), 0);
        const QPointF hand = endOf(inside, 9);
        std::vector<QPointF> pull;
        // Seven points carry the hand 40 units up in equal steps; the fourth, for example, is 20
        // units above the start. Dividing by 6.0 keeps the steps fractional.
        for (int step = 0; step <= 6; ++step)
            pull.push_back(onCanvas(hand + QPointF(0, -40) * step / 6.0));
        dragThrough(viewer(), pull);
        key(Qt::Key_D, Qt::AltModifier);
        ASSERT_FALSE(hub->clips().clipEditActive);
        morphs->setDialogRunners(nullptr, nullptr, nullptr);
        choose("morphs_panel_toggle");

        // Leaving the clip does not have to restore the selection, so the host's handle is clicked
        // again; the Properties panel builds its morph rows for what is selected.
        clickOnCanvas(hostHandle);
        ASSERT_EQ(hub->selection().selectedSegment, 1);
        ASSERT_FALSE(properties()->morphRows().empty());
        MorphStopBar* bar = properties()->morphRows().front().bar;
        // The click falls on a whole pixel, so the weight can miss 0.5 slightly. On a bar where 0
        // to 1 covers 100 pixels, half a pixel is 0.005, well inside the 0.02 allowed below.
        const QPoint middle(int(std::round(bar->valueToX(0.5))), bar->height() / 2);
        click(bar, middle);
        const MorphWeights weights = hub->clipChanges().getMorphWeightsAt(
            hub->playback().playhead, hub->currentLayer, host.id, 1);
        EXPECT_NEAR(weights.value(QStringLiteral("Wave")), 0.5, 0.02);
        (void)clipId;
    }

    // ---- Settings: the onion skin gets its own keys, which then turn it off.
    step(QStringLiteral("shortcut in settings"));
    {
        const QKeySequence keys(QStringLiteral("Ctrl+Alt+K"));
        // Set before the command runs, because the dialog asks for its answer while choose() is
        // still waiting. It refers to locals of this block and is cleared straight after.
        answer = [&](QDialog& dialog) {
            auto& settings = static_cast<SettingsWindow&>(dialog);
            settings.show();
            QListWidget* pages = settings.categoryList();
            click(pages->viewport(),
                  pages->visualItemRect(pages->item(SettingsWindow::ShortcutsPage)).center());
            EXPECT_EQ(settings.pageStack()->currentIndex(), int(SettingsWindow::ShortcutsPage));
            const int row = settings.shortcutRowOf(QStringLiteral("onion_skin"));
            EXPECT_GE(row, 0);
            // An ASSERT cannot be used in a lambda that returns a value, so a missing row is
            // recorded by the EXPECT above and the editing is skipped. The dialog is still closed
            // with Ok.
            if (row >= 0) {
                QKeySequenceEdit* editor = settings.shortcutEditorAt(row);
                // The row may lie below the visible part of the table, and a click needs the
                // editor on screen.
                settings.shortcutTable()->scrollToItem(settings.shortcutTable()->item(row, 0));
                click(editor);
                // The spy exists before the keys are sent, so the signal cannot be missed.
                // QKeySequenceEdit waits a moment for further keys before it reports that editing
                // is finished, hence the generous limit.
                QSignalSpy finished(editor, &QKeySequenceEdit::editingFinished);
                QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
                EXPECT_TRUE(finished.wait(3000));
            }
            click(settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            return settings.result();
        };
        choose("settings");
        answer = nullptr;
        ASSERT_EQ(command("onion_skin")->shortcut(), keys);
        // The switch has to be on at this point, because the key press below toggles it and the
        // test expects it off afterwards.
        ASSERT_TRUE(command("onion_skin")->isChecked());
        key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(command("onion_skin")->isChecked()) << "the new keys turn the onion skin off";
    }

    // ---- Export: frames 1 to 13 as an MP4 with the voice, a GIF and PNGs.
    step(QStringLiteral("export"));
    choose("move_tool");
    // A click on an empty corner clears the selection.
    clickOnCanvas({-900, -500});
    ASSERT_TRUE(hub->selection().selectedFigureIds.empty());
    // Set before the dialog opens, so that the destination it suggests lies in the temporary
    // folder.
    hub->toolSettings().lastExportFolder = folder.path();
    const auto exportAs = [&](int format) {
        QString written;
        // Handles whatever modal window comes up during the export. The export dialog is filled in
        // and started; any other, such as the closing message, is dismissed by press(). It has to
        // exist before the command is chosen.
        ModalAnswer answers([&](QWidget* modal) {
            auto* dialog = qobject_cast<ExportDialog*>(modal);
            if (!dialog)
                return ModalAnswer::press(modal);
            dialog->formatBox->setCurrentIndex(dialog->formatBox->findData(format));
            dialog->presetBox->setCurrentIndex(dialog->presetBox->findData(0));
            // The box's indicator, at its left end.
            if (dialog->allFramesBox->isChecked())
                click(dialog->allFramesBox, QPoint(6, dialog->allFramesBox->height() / 2));
            EXPECT_FALSE(dialog->allFramesBox->isChecked());
            // The fields count from 1 and include both ends, so 1 to 13 are the timeline's frames
            // 0 to 12.
            for (auto [field, text] :
                 {std::pair{dialog->fromField, "1"}, std::pair{dialog->toField, "13"}}) {
                field->selectAll();
                clock.action(QStringLiteral("typing %1").arg(QLatin1String(text)), [&] {
                    QTest::keyClicks(field, QLatin1String(text));
                    QTest::keyClick(field, Qt::Key_Return);
                });
            }
            EXPECT_EQ(dialog->toField->value(), 13);
            // Read after the format and the range are set and just before Export is clicked, so it
            // is the path this run writes to.
            written = dialog->destinationField->text();
            click(dialog->exportButton);
        });
        choose("export_animation");
        // One message, and that one about success: a warning along the way would raise the count
        // and fail here with its text.
        EXPECT_EQ(answers.messages.size(), 1) << answers.messages.join('\n').toStdString();
        EXPECT_TRUE(
            answers.messages.value(0).endsWith(QStringLiteral("Export completed successfully.")))
            << answers.messages.join('\n').toStdString();
        return written;
    };
    const QString video = exportAs(0);
    const QString gif = exportAs(1);
    const QString sequence = exportAs(2);
    std::cout << "[third hour] exported " << video.toStdString() << " " << gif.toStdString() << " "
              << sequence.toStdString() << std::endl;

    // ---- Other programs read the files back.
    step(QStringLiteral("read back"));
    const int fps = hub->fps;
    {
        QByteArray probe;
        ASSERT_TRUE(
            runTool(QStringLiteral("ffprobe"),
                    {"-v", "error", "-count_frames", "-show_entries",
                     "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", video},
                    &probe));
        // Codec, width, height and frame count in the order ffprobe prints them. With
        // -count_frames the frames are decoded and counted, not read from the header. The size is
        // half the scene's 1920 by 1080.
        EXPECT_TRUE(probe.contains("h264,960,540,13")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("aac")) << probe.toStdString();
        ASSERT_TRUE(runTool(QStringLiteral("ffprobe"),
                            {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=duration", "-of", "csv=p=0", video},
                            &probe));
        // Thirteen frames at 24 a second last 0.542 seconds, and half a frame, 0.021, is allowed
        // either way. A voice longer than the range must not stretch the picture track.
        EXPECT_NEAR(probe.trimmed().toDouble(), 13.0 / fps, 0.5 / fps) << probe.toStdString();
        ASSERT_TRUE(runTool(QStringLiteral("identify"), {"-format", "%w %h\n", gif}, &probe));
        // identify prints one line for each picture in a GIF, so the number of lines is the number
        // of frames.
        EXPECT_EQ(probe.trimmed().split('\n').size(), 13);
        EXPECT_TRUE(probe.startsWith("960 540\n")) << probe.toStdString();
        // Sorted by name, which has to be the order of the frames, because at(6) below is taken as
        // frame 6.
        const QStringList pngs =
            QDir(sequence).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        ASSERT_EQ(pngs.size(), 13) << pngs.join(' ').toStdString();
        ASSERT_TRUE(runTool(QStringLiteral("identify"),
                            {"-format", "%w %h", QDir(sequence).filePath(pngs.at(6))}, &probe));
        EXPECT_EQ(probe.trimmed(), QByteArray("960 540"));
        // Frame 6 as the canvas renders it and as the sequence holds it,
        // compared on a grid of scene points.
        scrubTo(6);
        const QImage canvas = canvasPicture();
        const QImage written(QDir(sequence).filePath(pngs.at(6)));
        int differing = 0;
        int samples = 0;
        for (int y = -500; y <= 500; y += 50)
            for (int x = -900; x <= 900; x += 50) {
                // Scene points become pixels of the half-size picture, with the scene's origin in
                // the middle: (0, 0) falls on (480, 270) and (-900, -500) on (30, 20).
                const QPoint in(qRound((x + 960) * 0.5), qRound((y + 540) * 0.5));
                ++samples;
                differing += colourNear(pixelAtScene(*viewer(), canvas, QPointF(x, y)),
                                        written.pixelColor(in), 48)
                                 ? 0
                                 : 1;
            }
        // The grid has 37 by 21 points, 777 in all. At most one in twenty may differ, which is 38,
        // to allow for edges drawn at another scale.
        EXPECT_LE(differing * 20, samples)
            << differing << " of " << samples << " points of frame 6 differ from the canvas";
    }

    // ---- Save with Ctrl+S; the pictures at 0, 6 and 12.
    step(QStringLiteral("save"));
    ASSERT_TRUE(activateAndWait(window.get()));
    clock.action(QStringLiteral("Ctrl+S"),
                 [&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    // Saving goes on after the key press has returned, so the test waits up to 20 seconds for it
    // to end before it reads the title or closes the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    EXPECT_EQ(title(), QStringLiteral("Vexlora - third-hour"));
    // What the canvas shows on a grid of scene points: the reopened window
    // may lay the canvas out at another size.
    const auto sceneGrid = [this](const QImage& picture) {
        // Gives 41 rows of 73 colours, 2993 in all, in the same order on each call, so two grids
        // can be compared index by index.
        std::vector<QRgb> grid;
        for (int y = -500; y <= 500; y += 25)
            for (int x = -900; x <= 900; x += 25)
                grid.push_back(pixelAtScene(*viewer(), picture, QPointF(x, y)));
        return grid;
    };
    std::map<int, std::vector<QRgb>> saved;
    // Frame 6 last: the picture below shows it, a capture under the figures.
    for (int frame : {0, 12, 6}) {
        scrubTo(frame);
        saved[frame] = sceneGrid(canvasPicture());
    }
    // The README's picture of the third hour; a grab of the window leaves
    // the GL canvas out, so its own picture goes in its place.
    {
        QImage shot = window->grab().toImage();
        QPainter painter(&shot);
        painter.drawImage(viewer()->mapTo(window.get(), QPoint(0, 0)), canvasPicture());
        // Painting ends here because the image is saved while the painter is still in scope.
        painter.end();
        EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("third-hour.png"))));
    }

    // ---- Close, start again, reopen from the recent tile.
    step(QStringLiteral("close and reopen"));
    EXPECT_TRUE(window->close());
    restartFromFirstRecentTile(QStringLiteral("third-hour"));
    // A failed ASSERT inside the restart helper leaves only that helper. Without this check the
    // test would go on with a window that may not have opened the project.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(title(), QStringLiteral("Vexlora - third-hour"));
    EXPECT_EQ(captureKeys().size(), 12u);
    for (int frame : {0, 6, 12}) {
        scrubTo(frame);
        const std::vector<QRgb> grid = sceneGrid(canvasPicture());
        // Checked before the loop, which uses one index for both grids.
        ASSERT_EQ(grid.size(), saved[frame].size());
        int differing = 0;
        for (std::size_t i = 0; i < grid.size(); ++i)
            differing += colourNear(grid[i], QColor(saved[frame][i]), 48) ? 0 : 1;
        // Edges sampled at another scale may land on the other side.
        EXPECT_LE(differing * 100, int(grid.size()))
            << "frame " << frame << ": " << differing << " of " << grid.size() << " differ";
    }
    clock.print();
}

} // namespace
