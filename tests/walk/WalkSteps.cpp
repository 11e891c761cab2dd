#include "RouteWalk.h"

#include "MenuAnswer.h"
#include "app/CanvasMouse.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"
#include "app/ProgramWindows.h"

#include "LargePalette.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"
#include "core/CacheFolder.h"
#include "core/Undo.h"
#include "panels/Controls.h"
#include "panels/TopBar.h"
#include "project/Backups.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/ATScrubBar.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QToolButton>
#include <QUrl>

int rowMiddle(int row) {
    return row * timelineRowHeight + timelineRowHeight / 2;
}

namespace {

AdvancedTimeline* timelineOf(RouteWalk& walk) {
    return walk.mainWindow().timeline()->advancedTimeline();
}

// A step on the advanced timeline's rows, which the classic timeline hides.
WalkStepKind onTimeline(std::string name, int weight, unsigned effects,
                        std::function<void(RouteWalk&, AdvancedTimeline&, const WalkStep&)> act) {
    return {std::move(name), weight, effects, [act](RouteWalk& walk, const WalkStep& step) {
                AdvancedTimeline* timeline = timelineOf(walk);
                if (timeline->isVisible())
                    act(walk, *timeline, step);
            }};
}

std::vector<QPointF> strokeThrough(RouteWalk& walk, const WalkStep& step, int points) {
    std::vector<QPointF> stroke;
    for (int i = 0; i < points; ++i) {
        // Each point a turn further from the first, so the stroke has length.
        const int a = (step.a + i * (37 + step.c % 90)) % 1000;
        const int b = (step.b + i * (53 + step.d % 70)) % 1000;
        stroke.push_back(walk.scenePoint(a, b));
    }
    return stroke;
}

WalkStepKind drawing(std::string name, Qt::Key toolKey, Qt::KeyboardModifiers modifiers, int points,
                     unsigned effects = 0) {
    return {std::move(name), 4, effects, [=](RouteWalk& walk, const WalkStep& step) {
                walk.key(toolKey, modifiers);
                walk.dragOnCanvas(strokeThrough(walk, step, points + step.c % 3));
            }};
}

WalkStepKind shortcut(std::string name, Qt::Key k, Qt::KeyboardModifiers modifiers = {},
                      unsigned effects = 0, int weight = 1) {
    return {std::move(name), weight, effects,
            [=](RouteWalk& walk, const WalkStep&) { walk.key(k, modifiers); }};
}

// Ctrl+Z or Ctrl+Y while the pen is down, then the stroke goes on and ends.
WalkStepKind midGesture(std::string name, Qt::Key k, Qt::KeyboardModifiers modifiers) {
    return {std::move(name), 2, MayRemove, [=](RouteWalk& walk, const WalkStep& step) {
                walk.key(Qt::Key_B);
                const std::vector<QPointF> stroke = strokeThrough(walk, step, 5);
                Viewer& viewer = walk.viewer();
                sendCanvasMouse(viewer, QEvent::MouseButtonPress, stroke[0], Qt::LeftButton);
                sendCanvasMouse(viewer, QEvent::MouseMove, stroke[1], Qt::LeftButton);
                sendCanvasMouse(viewer, QEvent::MouseMove, stroke[2], Qt::LeftButton);
                QTest::keyClick(&viewer, k, modifiers);
                sendCanvasMouse(viewer, QEvent::MouseMove, stroke[3], Qt::LeftButton);
                sendCanvasMouse(viewer, QEvent::MouseButtonRelease, stroke[4], Qt::NoButton);
            }};
}

QString writePicture(RouteWalk& walk, const WalkStep& step);

void dropPicture(RouteWalk& walk, const WalkStep& step) {
    const QString path = writePicture(walk, step);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    Viewer& viewer = walk.viewer();
    const QPoint at = viewer.screenToScenePoint(walk.scenePoint(step.a, step.b)).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &drop);
}

QString writePicture(RouteWalk& walk, const WalkStep& step) {
    const QString path = walk.walkFile(QStringLiteral("picture-%1.png").arg(step.c % 3));
    QImage picture(24 + step.c % 40, 24 + step.d % 40, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv(step.d % 360, 200, 220));
    EXPECT_TRUE(picture.save(path));
    return path;
}

// The stroke colour's picker opened from the tool bar, its palette menu's
// "Import..." answered with a palette file, and the picker closed again.
void importPalette(RouteWalk& walk, const WalkStep& step) {
    const QString path = walk.walkFile(QStringLiteral("walk-%1.vxpalette").arg(step.a % 4));
    ASSERT_TRUE(writePaletteFile(
        path, {largePalette(QStringLiteral("Walk %1").arg(step.a % 4), 1 + step.b % 6)}));
    walk.key(Qt::Key_B);
    TopBar* bar = walk.mainWindow().topBar();
    QAbstractButton* stroke = bar->button(24);
    if (!stroke->isVisible() || !stroke->isEnabled())
        return;
    stroke->click();
    ColorPickerPopup* picker = bar->strokePopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    walk.answerFileDialogsWith(path);
    {
        MenuAnswer menu(QStringLiteral("Import..."));
        picker->palettePanel()->openPaletteOptionsMenu();
    }
    picker->close();
}

// The easing of the key under the canvas, one entry up or down its list.
void easing(RouteWalk& walk, const WalkStep& step) {
    auto* controls = walk.mainWindow().findChild<Controls*>();
    ASSERT_NE(controls, nullptr);
    QComboBox* box = controls->tweenTypeBox;
    if (!box->isVisible() || !box->isEnabled())
        return;
    ASSERT_TRUE(focusAndWait(box));
    QTest::keyClick(box, step.a % 2 ? Qt::Key_Down : Qt::Key_Up);
}

// Another copy of the program started on the same home while this one
// runs, and closed again as a user closes it. Its start clears the cache
// and leaves this run's temporary files, as a take being recorded, alone.
void secondCopy(RouteWalk& walk, const WalkStep&) {
    ProgramWindows windows;
    ASSERT_TRUE(windows.isOpen());
    const QString ownFile = runCacheFolder() + QStringLiteral("/walk-take.wav");
    {
        QFile file(ownFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a take being recorded");
    }
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    startProgram(program, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const unsigned long shown = windows.waitFor(program, "Vexlora - Untitled", 30000);
    ASSERT_NE(shown, 0u) << "the second copy showed no window";
    // Its start-up dialog, when it shows one, closed choosing nothing.
    if (const unsigned long startup = windows.waitFor(program, "Vexlora", 5000))
        windows.requestClose(startup);
    ASSERT_TRUE(windows.closeUntilFinished(program, shown, 20000));
    EXPECT_TRUE(QFile::remove(ownFile)) << "the second copy's start took this run's file";
    ASSERT_TRUE(activateAndWait(&walk.mainWindow()));
}

void clickAt(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void dragWithin(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint started = from + QPoint(0, QApplication::startDragDistance() + 2);
    for (const QPoint& at : {started, (from + to) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

QPoint cell(int frame, int row) {
    return {frame * timelineCellWidth + timelineCellWidth / 2, rowMiddle(row)};
}

// A key of the scene's camera or background row dragged along it; the
// press selects the key, so a Delete after it takes the key away.
void moveSceneKey(RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
    const SceneTrack track = step.d % 2 ? SceneTrack::Background : SceneTrack::Camera;
    const std::vector<TimelineRow> rows = timelineRows(&timeline);
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].kind == TimelineRowKind::SceneTrack && rows[row].sceneTrack == track)
            return dragWithin(timeline.trackContent(), cell(step.a % 24, int(row)),
                              cell(step.c % 24, int(row)));
}

// The camera tool dragged on the canvas: the camera moves at the playhead.
// The layer menu of one of the first four rows, answered with the choice.
void chooseInLayerMenu(AdvancedTimeline& timeline, const WalkStep& step, const QString& choice) {
    ATLayerPanel* panel = timeline.layerPanel();
    const QPoint at(60, rowMiddle(step.a % 4));
    MenuAnswer answer(choice);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
    QCoreApplication::sendEvent(panel, &event);
}

void moveCamera(RouteWalk& walk, const WalkStep& step) {
    walk.key(Qt::Key_C);
    walk.dragOnCanvas(strokeThrough(walk, step, 2));
    walk.key(Qt::Key_V);
}

void saveTo(RouteWalk& walk, const WalkStep& step, bool as) {
    walk.answerFileDialogsWith(walk.walkFile(QStringLiteral("walk-%1.vxproj").arg(step.a % 3)));
    walk.key(Qt::Key_S, as ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    Director::instance()->projectFiles().finishSaves();
}

void openLastSaved(RouteWalk& walk) {
    if (walk.lastSavedPath().isEmpty())
        return;
    walk.answerFileDialogsWith(walk.lastSavedPath());
    walk.key(Qt::Key_O, Qt::ControlModifier);
}

// A new process: no history, and the last saved project or a new scene.
void restartOnLastSaved(RouteWalk& walk) {
    walk.restartWindow();
    Undo::instance()->clear();
    Director::instance()->resetScene(1920, 1080);
    Director::instance()->projectFiles().projectPath = QStringLiteral("Untitled");
    openLastSaved(walk);
}

// An autosave, and the program gone without a word (a crash) and started
// again: the user opens "Open Most Recent Backup" from the File menu and
// finds the scene as it was autosaved, or declines it and goes on with the
// last saved project. The other checks hold as for a restart.
void crashAfterAutosave(RouteWalk& walk, const WalkStep& step) {
    ProjectFileService& files = Director::instance()->projectFiles();
    // The timer's autosave waits while a save runs, and a save counts as
    // running until its result comes through the event loop: the user's
    // next action comes after that.
    files.finishSaves();
    QCoreApplication::sendPostedEvents(&files, QEvent::MetaCall);
    // Backups of one minute share a name: the write is told by its time.
    const auto newestWrite = [] {
        const QFileInfo newest(newestBackup(backupFolderPath()));
        return std::pair(newest.filePath(), newest.lastModified());
    };
    const auto before = newestWrite();
    files.autosave();
    files.finishSaves();
    ASSERT_NE(newestWrite(), before) << "the autosave wrote no backup";
    const QByteArray autosaved = savedSceneForm(Unrecorded::Kept);
    if (step.a % 2)
        return restartOnLastSaved(walk);
    walk.restartWindow();
    Undo::instance()->clear();
    Director::instance()->resetScene(1920, 1080);
    files.projectPath = QStringLiteral("Untitled");
    command("recover")->trigger();
    const QByteArray recovered = savedSceneForm(Unrecorded::Kept);
    EXPECT_TRUE(recovered == autosaved)
        << "the most recent backup opens as another scene than was autosaved: "
        << firstDifference(autosaved, recovered);
}

// The window closed with its changes saved at the question, a new project
// under the step's name, and the program started again.
void closeSavingChanges(RouteWalk& walk, const WalkStep& step) {
    walk.answerFileDialogsWith(walk.walkFile(QStringLiteral("walk-%1.vxproj").arg(step.a % 3)));
    walk.saveChangesOnPrompt = true;
    // The process would end with its last window; here the walk goes on.
    const bool quits = qApp->quitOnLastWindowClosed();
    qApp->setQuitOnLastWindowClosed(false);
    const bool closed = walk.mainWindow().close();
    qApp->setQuitOnLastWindowClosed(quits);
    walk.saveChangesOnPrompt = false;
    Director::instance()->projectFiles().finishSaves();
    ASSERT_TRUE(closed) << "the window stayed open after its changes were saved";
    // What the window held as it closed is what the file must give again.
    walk.noteSave();
    restartOnLastSaved(walk);
}

// Selected keys moved a frame along, or one key's hold made a frame longer
// or shorter with the keys after it moving along.
void retime(RouteWalk& walk, const WalkStep& step, bool ripple) {
    const Qt::KeyboardModifiers modifiers =
        ripple ? Qt::ControlModifier | Qt::AltModifier : Qt::ControlModifier;
    walk.key(step.a % 2 ? Qt::Key_Right : Qt::Key_Left, modifiers);
}

} // namespace

std::vector<WalkStepKind> userStepKinds() {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    std::vector<WalkStepKind> kinds{
        drawing("draw", Qt::Key_B, none, 4),
        drawing("line", Qt::Key_L, none, 2),
        drawing("circle", Qt::Key_O, none, 2),
        drawing("blob", Qt::Key_B, Qt::AltModifier, 4),
        drawing("eraser", Qt::Key_E, none, 4, MayRemove),
        drawing("move", Qt::Key_V, none, 2),
        {"bucket", 2, 0,
         [](RouteWalk& walk, const WalkStep& step) {
             walk.key(Qt::Key_G);
             const QPointF at = walk.scenePoint(step.a, step.b);
             walk.dragOnCanvas({at, at});
         }},
        midGesture("undoMidStroke", Qt::Key_Z, Qt::ControlModifier),
        midGesture("redoMidStroke", Qt::Key_Y, Qt::ControlModifier),
        {"undo", 8, Undoes,
         [](RouteWalk& walk, const WalkStep&) { walk.key(Qt::Key_Z, Qt::ControlModifier); }},
        {"redo", 4, Redoes,
         [](RouteWalk& walk, const WalkStep&) { walk.key(Qt::Key_Y, Qt::ControlModifier); }},
        shortcut("newKey", Qt::Key_A, none, 0, 3),
        shortcut("blankKey", Qt::Key_N),
        shortcut("duplicate", Qt::Key_D),
        shortcut("delete", Qt::Key_Delete, none, MayRemove, 2),
        shortcut("rippleDelete", Qt::Key_Delete, Qt::ShiftModifier, MayRemove),
        shortcut("copy", Qt::Key_C, Qt::ControlModifier),
        // Pasted keys take the place of the keys there.
        shortcut("paste", Qt::Key_V, Qt::ControlModifier, MayRemove),
        shortcut("cut", Qt::Key_X, Qt::ControlModifier, MayRemove),
        shortcut("selectAll", Qt::Key_A, Qt::ControlModifier),
        shortcut("nudge", Qt::Key_Right),
        shortcut("flip", Qt::Key_H, Qt::ShiftModifier),
        shortcut("nextFrame", Qt::Key_Period, none, 0, 2),
        shortcut("previousFrame", Qt::Key_Comma),
        shortcut("tweenFrame", Qt::Key_T, Qt::AltModifier),
        shortcut("explodeTweens", Qt::Key_T, Qt::ControlModifier),
        shortcut("newFigure", Qt::Key_S),
        shortcut("createClip", Qt::Key_G, Qt::ControlModifier),
        // A clip edit starts and ends with an empty history.
        shortcut("editClip", Qt::Key_G, Qt::AltModifier, ChangesUnrecorded),
        shortcut("closeClip", Qt::Key_D, Qt::AltModifier, ChangesUnrecorded),
        shortcut("newBlankClip", Qt::Key_N, Qt::AltModifier, ChangesUnrecorded),
        shortcut("cancel", Qt::Key_Escape, none, MayRemove | ChangesUnrecorded),
        shortcut("mirrorBranch", Qt::Key_H, Qt::AltModifier),
        shortcut("duplicateBranch", Qt::Key_D, Qt::ShiftModifier),
        shortcut("duplicateSegment", Qt::Key_D, Qt::ControlModifier),
        shortcut("generatedMouth", Qt::Key_L, Qt::AltModifier),
        shortcut("marker", Qt::Key_M, Qt::ShiftModifier),
        shortcut("addToLibrary", Qt::Key_L, Qt::ControlModifier),
        shortcut("switchTimeline", Qt::Key_X, Qt::AltModifier),
        onTimeline("scrub", 2, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       ATScrubBar* bar = timeline.scrubBar();
                       const int frame = step.a % 24;
                       clickAt(bar, QPoint(frame * timelineCellWidth + timelineCellWidth / 2 -
                                               bar->scrollX,
                                           10));
                   }),
        onTimeline("addLayer", 2, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep&) {
                       for (QToolButton* button : timeline.findChildren<QToolButton*>())
                           if (button->toolTip() == QStringLiteral("Add Content Layer"))
                               return clickAt(button, button->rect().center());
                       FAIL() << "no button adds a layer";
                   }),
        onTimeline("lockLayer", 1, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       ATLayerPanel* panel = timeline.layerPanel();
                       clickAt(panel, QPoint(panel->width() - 37, rowMiddle(step.a % 4)));
                   }),
        onTimeline("deleteLayer", 1, MayRemove,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       chooseInLayerMenu(timeline, step, QStringLiteral("Delete Layer"));
                   }),
        onTimeline("duplicateLayer", 1, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       chooseInLayerMenu(timeline, step, QStringLiteral("Duplicate Layer"));
                   }),
        onTimeline("reorderLayer", 1, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       dragWithin(timeline.layerPanel(), QPoint(60, rowMiddle(step.a % 4)),
                                  QPoint(60, rowMiddle(step.b % 4) - timelineRowHeight / 2 + 1));
                   }),
        onTimeline("pickKey", 2, 0,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       clickAt(timeline.trackContent(), cell(step.a % 24, step.b % 4));
                   }),
        onTimeline("moveKey", 2, MayRemove,
                   [](RouteWalk&, AdvancedTimeline& timeline, const WalkStep& step) {
                       dragWithin(timeline.trackContent(), cell(step.a % 24, step.b % 4),
                                  cell(step.c % 24, step.b % 4));
                   }),
        onTimeline("moveSceneKey", 2, MayRemove, moveSceneKey),
        {"moveCamera", 2, 0, moveCamera},
        {"setCamera", 2, 0,
         [](RouteWalk&, const WalkStep&) { command("set_camera_frame")->trigger(); }},
        {"clearCamera", 1, 0,
         [](RouteWalk&, const WalkStep&) { command("clear_camera_frame")->trigger(); }},
        shortcut("pasteInsert", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier),
        {"dropPicture", 2, 0, dropPicture},
        {"importPicture", 1, 0,
         [](RouteWalk& walk, const WalkStep& step) {
             walk.answerFileDialogsWith(writePicture(walk, step));
             command("import_images")->trigger();
         }},
        {"importPalette", 1, 0, importPalette},
        {"importScene", 1, 0,
         [](RouteWalk& walk, const WalkStep&) {
             if (walk.lastSavedPath().isEmpty())
                 return;
             walk.answerFileDialogsWith(walk.lastSavedPath());
             command("import_scene")->trigger();
         }},
        drawing("tweenTool", Qt::Key_Y, none, 2),
        {"easing", 1, 0, easing},
        {"save", 2, 0, [](RouteWalk& walk, const WalkStep& step) { saveTo(walk, step, false); }},
        {"saveAs", 1, 0, [](RouteWalk& walk, const WalkStep& step) { saveTo(walk, step, true); }},
        {"open", 1, MayRemove | ChangesUnrecorded,
         [](RouteWalk& walk, const WalkStep&) { openLastSaved(walk); }},
        {"secondCopy", 1, 0, secondCopy},
        {"restart", 1, MayRemove | ChangesUnrecorded,
         [](RouteWalk& walk, const WalkStep&) { restartOnLastSaved(walk); }},
        {"closeSavingChanges", 1, MayRemove | ChangesUnrecorded, closeSavingChanges},
        {"crashAfterAutosave", 1, MayRemove | ChangesUnrecorded, crashAfterAutosave},
        // Keys moved onto others take their place.
        {"moveKeys", 1, MayRemove,
         [](RouteWalk& walk, const WalkStep& step) { retime(walk, step, false); }},
        {"rippleRetime", 1, 0,
         [](RouteWalk& walk, const WalkStep& step) { retime(walk, step, true); }},
    };
    for (WalkStepKind& kind : takeStepKinds())
        kinds.push_back(std::move(kind));
    return kinds;
}
