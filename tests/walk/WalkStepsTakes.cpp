// The walk's steps that span several actions of the user: a clip edit
// opened, nested and closed or cancelled, a morph renamed in its panel, a
// performance take with keys and controller buttons pressed during it, a
// Figure Library item dropped on the canvas, and Ctrl+Z or Ctrl+Y while a
// figure is dragged.
#include "RouteWalk.h"

#include "app/CanvasMouse.h"
#include "app/CommandLookup.h"
#include "app/FocusWait.h"

#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "geometry/Utilities.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "lipsync/LipSyncPopup.h"
#include "morphs/MorphsPanel.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"
#include "motion/SideWalk.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <set>

namespace {

Director& hub() {
    return *Director::instance();
}

bool editingClip() {
    return hub().clips().clipEditActive;
}

std::size_t clipEditDepth() {
    return editingClip() ? hub().clips().clipEditStack.size() : 0;
}

const Frame* currentKey() {
    Director& director = hub();
    if (!director.isValidLayer(director.currentLayer))
        return nullptr;
    const Layer& layer = director.layers[std::size_t(director.currentLayer)];
    const auto found = layer.frames.find(director.playback().currentKey);
    return found == layer.frames.end() ? nullptr : &found->second;
}

// A figure of the key under the playhead picked as a click on the canvas
// picks it; a new stick figure when the key has none.
void pickFigure(RouteWalk& walk, int choice) {
    const Frame* key = currentKey();
    if (!key || key->figures.empty()) {
        walk.key(Qt::Key_S);
        return;
    }
    const Figure& figure = key->figures[std::size_t(choice) % key->figures.size()];
    hub().selection().selectedFigureIds = {figure.id};
    hub().selection().selectedSegment = figure.segments.empty() ? -1 : figure.segments.front().id;
}

// The selection made a clip and its instance opened for editing; the scene
// as the edit opened on it, or nothing when the scene gave no clip to edit.
std::optional<QByteArray> openClipEdit(RouteWalk& walk, int choice) {
    const std::size_t depth = clipEditDepth();
    pickFigure(walk, choice);
    walk.key(Qt::Key_G, Qt::ControlModifier);
    pickFigure(walk, choice);
    QByteArray before = savedSceneForm();
    walk.key(Qt::Key_G, Qt::AltModifier);
    if (clipEditDepth() != depth + 1)
        return std::nullopt;
    return before;
}

void drawInClip(RouteWalk& walk, const WalkStep& step) {
    walk.key(Qt::Key_B);
    std::vector<QPointF> stroke;
    for (int i = 0; i < 4; ++i)
        stroke.push_back(walk.scenePoint((step.a + i * 71) % 1000, (step.b + i * 113) % 1000));
    walk.dragOnCanvas(stroke);
}

// A clip edit opened, one more inside it when the step says so, something
// drawn at each depth, and each edit the step opened then closed with "Done
// Editing Clip" or cancelled, as the step picks; one in four is left open
// for the steps after. A cancel gives the scene as it was when that edit
// opened.
void clipEdit(RouteWalk& walk, const WalkStep& step) {
    const int nested = 1 + step.b % 2;
    const bool leftOpen = step.c % 4 == 3;
    std::vector<QByteArray> atOpen;
    for (int level = 0; level < nested; ++level) {
        std::optional<QByteArray> before = openClipEdit(walk, step.a + level);
        if (!before)
            break;
        atOpen.push_back(std::move(*before));
        // An edit left open starts the next step with an empty history:
        // what it did since opening has no undo step the walk knows of.
        if (!leftOpen || level + 1 < nested)
            drawInClip(walk, {step.kind, step.a + 97 * level, step.b, step.c, step.d});
    }
    if (leftOpen)
        return;
    while (!atOpen.empty()) {
        const bool cancel = (step.c >> atOpen.size()) % 2;
        command(cancel ? "cancel_edit_group" : "finalize_edit_group")->trigger();
        QCoreApplication::processEvents();
        if (cancel) {
            const QByteArray now = savedSceneForm();
            EXPECT_TRUE(now == atOpen.back())
                << "a cancelled clip edit at depth " << atOpen.size()
                << " left another scene than it opened on: " << firstDifference(atOpen.back(), now);
        }
        atOpen.pop_back();
    }
}

MorphsPanel* shownMorphsPanel(RouteWalk& walk) {
    QAction* toggle = command("morphs_panel_toggle");
    if (!toggle->isChecked())
        toggle->trigger();
    MorphsPanel* panel = walk.mainWindow().morphsPanel();
    return panel->isVisible() ? panel : nullptr;
}

// In a clip edit (opened when none is), a morph channel of the drawing
// double-clicked in the Morphs panel and typed a new name, after one is
// added when the drawing has none; the name may be one the drawing has.
void renameMorph(RouteWalk& walk, const WalkStep& step) {
    // Opening the edit empties the history, so the rename waits for the
    // next step.
    if (!editingClip()) {
        openClipEdit(walk, step.a);
        return;
    }
    MorphsPanel* panel = shownMorphsPanel(walk);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->drawingMode());
    const auto named = [](int n) { return QStringLiteral("Walk morph %1").arg(n % 3); };
    // The rows a user sees, to double-click.
    const auto definedRows = [panel] {
        std::vector<QString> names;
        QTest::qWaitFor(
            [&] {
                names.clear();
                for (const MorphsPanel::Row& row : panel->rows())
                    if (row.defined && !row.selectedClipRow && row.label &&
                        row.label->isVisible())
                        names.push_back(row.name);
                return !names.empty();
            },
            500);
        return names;
    };
    if (definedRows().empty() || step.d % 3 == 0) {
        panel->setDialogRunners(
            [&](QWidget*) { return AddMorphRequest{named(step.d), bool(step.d % 2)}; }, nullptr,
            nullptr);
        panel->addMorphButton()->click();
        panel->setDialogRunners(nullptr, nullptr, nullptr);
    }
    const std::vector<QString> names = definedRows();
    if (names.empty())
        return;
    const QString from = names[std::size_t(step.b) % names.size()];
    const MorphsPanel::Row* row = panel->findRow(from);
    ASSERT_NE(row, nullptr);
    QTest::mouseDClick(row->label, Qt::LeftButton, Qt::NoModifier, row->label->rect().center());
    // The name's field shows once the row lays it out.
    QLineEdit* edit = nullptr;
    QTest::qWaitFor([&] {
        for (QLineEdit* candidate : panel->findChildren<QLineEdit*>())
            if (candidate->isVisible() && candidate->text() == from)
                edit = candidate;
        return edit != nullptr;
    }, 2000);
    ASSERT_NE(edit, nullptr) << "a double-click on the morph's name gives no field to type in";
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, named(step.c));
    QTest::keyClick(edit, step.c % 5 == 0 ? Qt::Key_Escape : Qt::Key_Return);
    command("morphs_panel_toggle")->trigger();
}

// A controller whose reading the take sets.
class WalkPad : public GamepadSource {
public:
    explicit WalkPad(const GamepadRaw* raw)
        : m_raw(raw) {}
    bool read(GamepadRaw& raw) override {
        raw = *m_raw;
        return true;
    }

private:
    const GamepadRaw* m_raw;
};

QToolButton* motionButton(MotionPanel* panel, const QString& text) {
    for (QToolButton* found : panel->findChildren<QToolButton*>())
        if (found->isVisible() && found->text().startsWith(text) &&
            !found->property("motionPage").isValid())
            return found;
    return nullptr;
}

// What drives the figure besides the controller's stick.
enum class TakeInput { Controller, GeneratedMouth, Camera };

// The Mouth chip pressed, a segment of the driven figure clicked on the
// stage, and its set-up answered: a generated mouth, its open button one
// of the controller's, Apply when the set-up allows it, else Cancel.
void setUpGeneratedMouth(RouteWalk& walk, MotionPanel* panel, const WalkStep& step) {
    QToolButton* chip = motionButton(panel, QStringLiteral("Mouth"));
    const Figure figure = Hub::instance()->motion().motionDrivenFigure();
    if (!chip || figure.segments.empty())
        return;
    QTest::mouseClick(chip, Qt::LeftButton);
    const Segment& mouth = figure.segments[std::size_t(step.b) % figure.segments.size()];
    const QPointF scene = Utilities::instance().segmentPosition(figure, mouth);
    walk.answerModalFirst = [&step](QWidget* modal) {
        auto* popup = qobject_cast<LipSyncPopup*>(modal);
        if (!popup)
            return false;
        QTest::mouseClick(popup->generatedButton, Qt::LeftButton);
        if (popup->openClosedCheck->isVisible() && !popup->openClosedCheck->isChecked())
            popup->openClosedCheck->click();
        if (popup->openButtonCombo->isVisible() && popup->openButtonCombo->count() > 1)
            popup->openButtonCombo->setCurrentIndex(
                1 + step.c % (popup->openButtonCombo->count() - 1));
        QTest::mouseClick(popup->applyButton->isEnabled() ? popup->applyButton
                                                          : popup->cancelButton,
                          Qt::LeftButton);
        return true;
    };
    Viewer& viewer = walk.viewer();
    QTest::mouseClick(&viewer, Qt::LeftButton, Qt::NoModifier,
                      viewer.screenToScenePoint(scene).toPoint());
    walk.answerModalFirst = nullptr;
}

// The panel's camera turned on, with the stand-in landmark runtime seeing a
// performer walk; false when the tracker is not ready to see.
bool cameraOn(MotionPanel* panel, int frames) {
    QToolButton* camera = motionButton(panel, QStringLiteral("Camera"));
    if (!camera)
        return false;

    QTest::mouseClick(camera, Qt::LeftButton);
    if (!Hub::instance()->motion().isMotionCameraOn() ||
        !QTest::qWaitFor([] { return MotionTracker::instance().isReady(); }, 5000))
        return false;
    for (int frame = 0; frame < frames; ++frame)
        queueLandmarks(sideWalkAnswer(frame / 30.0));
    return true;
}

// A take on the picked figure, one limb on a stick of the fake controller:
// Follow, Record, the clock run on while buttons and sticks move and keys
// are pressed on the canvas (Ctrl+Z and Ctrl+Y among them), Stop when the
// take still runs, and the panel closed again. With a generated mouth set
// up first, one in three drives it live with no take; with the camera,
// the performer's frames reach the drive as the clock runs.
void take(RouteWalk& walk, const WalkStep& step, TakeInput input) {
    MotionService& motion = Hub::instance()->motion();
    GamepadRaw pad;
    qint64 now = 0;
    setGamepadSource(std::make_unique<WalkPad>(&pad));
    motion.setMotionClock([&now] { return now; });
    const int seenBefore = input == TakeInput::Camera ? landmarkAnalyses() : 0;
    const auto runClock = [&](int ms) {
        for (const qint64 end = now + ms; now < end;) {
            now += 10;
            motion.motionDriveTick();
        }
        // The camera's frames are read as they come; a few reach each run.
        if (input == TakeInput::Camera && motion.isMotionCameraOn())
            QTest::qWaitFor([&] { return landmarkAnalyses() > seenBefore; }, 200);
    };
    const auto done = [&] {
        if (motion.isMotionRecording())
            motion.setMotionRecording(false);
        motion.setMotionCameraOn(false);
        if (command("motion_capture")->isChecked())
            command("motion_capture")->trigger();
        motion.setMotionClock(nullptr);
        setGamepadSource(nullptr);
    };
    pickFigure(walk, step.a);
    command("motion_capture")->trigger();
    MotionPanel* panel = walk.mainWindow().motionPanel();
    if (!panel || !QTest::qWaitForWindowExposed(panel))
        return done(), void(ADD_FAILURE() << "the motion panel did not show");
    motion.bindingEditor().setMotionPartPad(step.a % motionBodyPartCount, 1 + step.b % 6);
    if (input == TakeInput::GeneratedMouth)
        setUpGeneratedMouth(walk, panel, step);
    if (input == TakeInput::Camera && !cameraOn(panel, 20 + step.c % 40))
        return done();
    if (QToolButton* follow = motionButton(panel, QStringLiteral("Follow"));
        follow && !motion.isMotionFollowOn())
        QTest::mouseClick(follow, Qt::LeftButton);
    const bool live = input == TakeInput::GeneratedMouth && step.d % 3 == 0;
    QToolButton* record = motionButton(panel, QStringLiteral("Record"));
    if (!record && !live)
        return done();
    if (!live)
        QTest::mouseClick(record, Qt::LeftButton);
    // The countdown, when the scene's options keep one.
    for (int second = 0; second < 4 && !live && !motion.isMotionRecording(); ++second)
        runClock(1000);
    const int presses = 1 + step.c % 4;
    for (int i = 0; i < presses && (live || motion.isMotionRecording()); ++i) {
        const int pick = (step.d + 37 * i) % 1000;
        pad.buttons = std::uint16_t(1u << (pick % 16));
        pad.leftX = std::int16_t(pick * 65 - 32500);
        pad.rightY = std::int16_t(32500 - pick * 65);
        runClock(60 + pick % 200);
        pad.buttons = 0;
        switch (pick % 6) {
        case 0: walk.key(Qt::Key_Z, Qt::ControlModifier); break;
        case 1: walk.key(Qt::Key_Y, Qt::ControlModifier); break;
        case 2: walk.key(Qt::Key_Period); break;
        case 3: walk.key(Qt::Key_A); break;
        case 4: walk.key(Qt::Key_J); break;
        default: walk.key(Qt::Key_Right); break;
        }
        runClock(40 + pick % 100);
    }
    if (QToolButton* stop = motionButton(panel, QStringLiteral("Stop"));
        stop && motion.isMotionRecording())
        QTest::mouseClick(stop, Qt::LeftButton);
    done();
}

// The move tool pressed on a joint of a figure and dragged, with Ctrl+Z or
// Ctrl+Y pressed while the button is down.
WalkStepKind midDrag(std::string name, Qt::Key k) {
    return {std::move(name), 1, MayRemove, [k](RouteWalk& walk, const WalkStep& step) {
                const Frame* key = currentKey();
                if (!key || key->figures.empty())
                    return;
                const Figure& figure = key->figures[std::size_t(step.a) % key->figures.size()];
                if (figure.segments.empty())
                    return;
                const Segment& joint = figure.segments[std::size_t(step.b) % figure.segments.size()];
                const QPointF from = Utilities::instance().segmentPosition(figure, joint);
                const QPointF by((step.c % 120) - 60, (step.d % 120) - 60);
                walk.key(Qt::Key_V);
                Viewer& viewer = walk.viewer();
                sendCanvasMouse(viewer, QEvent::MouseButtonPress, from, Qt::LeftButton);
                sendCanvasMouse(viewer, QEvent::MouseMove, from + by / 3, Qt::LeftButton);
                QTest::keyClick(&viewer, k, Qt::ControlModifier);
                sendCanvasMouse(viewer, QEvent::MouseMove, from + by, Qt::LeftButton);
                sendCanvasMouse(viewer, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
            }};
}

} // namespace

namespace {

Library& libraryOf(RouteWalk& walk) {
    return *walk.mainWindow().findChild<Library*>();
}

std::set<QString> libraryPaths(const Library& library) {
    std::set<QString> all;
    for (const LibraryItem* item : library.items())
        all.insert(item->path());
    return all;
}

// The item dragged from the panel onto the canvas at the step's point.
void dropItem(RouteWalk& walk, LibraryItem& item, const WalkStep& step) {
    const std::unique_ptr<QMimeData> data(item.dragData());
    ASSERT_TRUE(data);
    Viewer& viewer = walk.viewer();
    const QPointF at = viewer.screenToScenePoint(walk.scenePoint(step.a, step.b));
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &enter);
    if (!enter.isAccepted())
        return;
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &drop);
}

// An item this walk added before, perhaps in another project or before a
// restart, dropped on the canvas: what it carries must come with it.
void dropEarlierLibraryItem(RouteWalk& walk, const WalkStep& step) {
    ASSERT_NE(walk.mainWindow().findChild<Library*>(), nullptr);
    Library& library = libraryOf(walk);
    std::vector<QString> added;
    for (const QString& path : libraryPaths(library))
        if (!walk.libraryItemsAtStart.count(path))
            added.push_back(path);
    if (added.empty())
        return;
    LibraryItem* item = library.itemOfPath(added[std::size_t(step.d) % added.size()]);
    ASSERT_NE(item, nullptr);
    dropItem(walk, *item, step);
}

} // namespace

std::set<QString> libraryItemPaths(RouteWalk& walk) {
    return libraryPaths(libraryOf(walk));
}

// A figure of the key added to the Figure Library (Ctrl+L, named as the
// walk names items) and the new item dragged from the panel onto the canvas;
// the built-in stick figure when no item was added. The walk picks no item
// an earlier walk left in the library, so a seed walks the same each time.
void dropLibraryItem(RouteWalk& walk, const WalkStep& step) {
    ASSERT_NE(walk.mainWindow().findChild<Library*>(), nullptr);
    Library& library = libraryOf(walk);
    const std::set<QString> before = libraryPaths(library);
    const Frame* key = currentKey();
    if (key && !key->figures.empty() && step.c % 4 != 0) {
        pickFigure(walk, step.c);
        walk.key(Qt::Key_L, Qt::ControlModifier);
    }
    LibraryItem* dropped = library.itemOfPath(QStringLiteral("zelk"));
    for (const QString& path : libraryPaths(library))
        if (!before.count(path))
            dropped = library.itemOfPath(path);
    ASSERT_NE(dropped, nullptr);
    dropItem(walk, *dropped, step);
}

std::vector<WalkStepKind> takeStepKinds() {
    return {
        {"clipEdit", 2, ChangesUnrecorded, clipEdit},
        {"renameMorph", 2, ChangesUnrecorded, renameMorph},
        {"take", 2, MayRemove,
         [](RouteWalk& walk, const WalkStep& step) { take(walk, step, TakeInput::Controller); }},
        {"mouthTake", 2, MayRemove,
         [](RouteWalk& walk, const WalkStep& step) {
             take(walk, step, TakeInput::GeneratedMouth);
         }},
        {"cameraTake", 1, MayRemove,
         [](RouteWalk& walk, const WalkStep& step) { take(walk, step, TakeInput::Camera); }},
        {"dropLibraryItem", 2, 0, dropLibraryItem},
        {"dropEarlierLibraryItem", 1, 0, dropEarlierLibraryItem},
        midDrag("undoMidDrag", Qt::Key_Z),
        midDrag("redoMidDrag", Qt::Key_Y),
    };
}
