/*
 * Drives the motion panel's Library page with real mouse clicks on a newly made stick figure, then
 * reads the results back from the current layer's keys, the undo entries and the widgets. The
 * first test follows one action from card to preview to written keys and back through a single
 * undo. The second adds a captured clip to the library and checks how modes, speed and clip kind
 * change what the page shows. Both work on singletons that outlive a test, so the second one puts
 * back the speed and the library at its end.
 */
#include "FocusWait.h"
#include "MotionPanelFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/frames/PlaybackService.h"

#include "core/Undo.h"
#include "motion/LibraryGallery.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionLibraryPage.h"

#include <QCheckBox>
#include <QDir>

#include <cmath>

namespace {

class MotionLibraryPathTest : public MotionPanelTest {
protected:
    // Looks the layer up afresh on each call, so it follows a change of current layer or a regrown
    // layer list. It needs `currentLayer` to be a valid index.
    const Layer& layer() const {
        Hub* hub = Hub::instance();
        return hub->layers[std::size_t(hub->currentLayer)];
    }
    // Returns null when the selector button is missing, the page does not exist or its window is
    // not exposed in time, so callers assert on the result before using it.
    MotionLibraryPage* openLibraryPage(MotionPanel* panel) {
        QToolButton* library = pageButton(panel, 1);
        if (!library)
            return nullptr;
        QTest::mouseClick(library, Qt::LeftButton);
        auto* page = panel->findChild<MotionLibraryPage*>();
        return page && QTest::qWaitForWindowExposed(page) ? page : nullptr;
    }
};

// A new stick figure, the Library page, "Walk" applied over 24 frames: 24
// keys with the thigh swinging, all taken back by one Ctrl+Z.
TEST_F(MotionLibraryPathTest, AppliedWalkWritesKeysThatOneUndoTakesBack) {
    // The expected numbers below rest on this rate: the walk fills 24 frames at 24 fps.
    Hub::instance()->fps = 24;
    QAction* newStickFigure = action("new_zelk");
    ASSERT_EQ(newStickFigure->text(), QStringLiteral("New Stick Figure"));
    newStickFigure->trigger();
    const int figureId = Hub::instance()->motion().motionTargetFigureId();
    ASSERT_GE(figureId, 0);
    const std::size_t keysBefore = layer().frames.size();

    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    MotionLibraryPage* page = openLibraryPage(panel);
    ASSERT_TRUE(page);
    LibraryGallery* actions = page->actionsGallery();
    ASSERT_FALSE(actions->items().empty());
    EXPECT_EQ(actions->items().front().title, QStringLiteral("Move"));
    // "Walk" is the first card: click it.
    const std::vector<LibraryGalleryCell> cells = actions->layoutCells(actions->width());
    // Points into `cells`, which stays unchanged until the test ends. Header cells are skipped, so
    // only a real card can match.
    const LibraryGalleryCell* walk = nullptr;
    for (const LibraryGalleryCell& cell : cells)
        if (!cell.isHeader && actions->items()[std::size_t(cell.itemIndex)].title == "Walk")
            walk = &cell;
    ASSERT_TRUE(walk);
    // The layout was computed for the gallery's present width, so the centre of the cell is a
    // point the mouse can hit in the widget's own coordinates.
    QTest::mouseClick(actions, Qt::LeftButton, {}, walk->cellRect.center());
    ASSERT_EQ(MotionLibrary::instance().actionName(actions->currentId()),
              QStringLiteral("Walk_Loop"));
    EXPECT_EQ(actions->items()[std::size_t(walk->itemIndex)].badge, QStringLiteral("24 \u21BB"));
    ASSERT_FALSE(actions->items()[std::size_t(walk->itemIndex)].thumbnails.empty());

    // Choosing a card shows it on the figure at once; nothing is written.
    EXPECT_TRUE(Hub::instance()->motion().libraryMotion().isMotionLibraryPreviewOn());
    EXPECT_TRUE(button(panel, "Preview")->isChecked());
    EXPECT_EQ(layer().frames.size(), keysBefore);

    QToolButton* apply = button(panel, "Apply");
    ASSERT_TRUE(apply);
    EXPECT_TRUE(apply->isEnabled());
    // Counted after the preview is on and just before Apply, so the later difference of one
    // belongs to Apply alone.
    const std::size_t undoSteps = Undo::instance()->undoEntries().size();
    // A copy, not a reference: Apply rewrites key 0, and the drawing order from before it is
    // compared further down.
    const Frame made = layer().frames.at(0);
    QTest::mouseClick(apply, Qt::LeftButton);

    EXPECT_FALSE(Hub::instance()->motion().libraryMotion().isMotionLibraryPreviewOn());
    const std::optional<MotionBinding> binding = Hub::instance()->motion().selectedMotionBinding();
    ASSERT_TRUE(binding);
    // `partSegment` maps a part number to a segment id of this figure, and a part without a
    // segment holds -1.
    const int thigh = binding->partSegment[8];
    ASSERT_GE(thigh, 0);
    std::vector<double> angles;
    // Each of the frames 0 to 23 must have a key of its own. A frame that is merely interpolated
    // between two keys fails here.
    for (int frame = 0; frame < 24; ++frame) {
        const auto key = layer().frames.find(frame);
        ASSERT_NE(key, layer().frames.end()) << frame;
        for (const Figure& figure : key->second.figures)
            if (figure.id == figureId) {
                const Segment s = figure.segmentById(thigh);
                // The direction in radians. A leg hanging down lies near a quarter turn, far from
                // the jump at half a turn, so the smallest and largest angle can be compared
                // directly.
                angles.push_back(std::atan2(s.dy, s.dx));
            }
    }
    // One angle per key shows that the figure is present in all 24 keys, and it guarantees a
    // non-empty range for `minmax_element`.
    ASSERT_EQ(angles.size(), 24u);
    EXPECT_FALSE(layer().frames.count(24));
    const auto [low, high] = std::minmax_element(angles.begin(), angles.end());
    // 0.4 radians is about 23 degrees between the two extremes of the swing.
    EXPECT_GT(*high - *low, 0.4) << "the thigh swings through the step";
    // Seen from its left side, the near (left) leg is drawn over the body.
    const auto drawnAt = [figureId](const Frame& key, int segment) {
        // The place in the segment list stands for the drawing order: a higher index is drawn
        // later and so on top. -1 means that the key lacks the figure.
        const Figure* figure = key.findFigure(figureId);
        return figure ? figure->segmentIndex(segment) : -1;
    };
    const int torso = binding->partSegment[1];
    const Frame& written = layer().frames.at(6);
    EXPECT_LT(drawnAt(written, torso), drawnAt(written, thigh));
    // The copy taken before Apply has the opposite order, so the reordering is shown to come from
    // Apply.
    EXPECT_LT(drawnAt(made, thigh), drawnAt(made, torso)) << "made below the body";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoSteps + 1);

    EXPECT_TRUE(panel->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("motion-library-page.png"))));

    // Mid-stride on the stage.
    Hub::instance()->playback().placePlayheadAt(6);
    EXPECT_TRUE(
        paintSettled(*window->viewer())
            .save(QDir(pictureFolder()).filePath(QStringLiteral("motion-library-stage.png"))));
    EXPECT_TRUE(window->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("motion-library-window.png"))));

    // The last clicks went to the panel, so the canvas has to take the focus before it is sent the
    // shortcut.
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysBefore);
    // The count alone could match with different keys, so one frame from the middle of the walk is
    // checked as well.
    EXPECT_FALSE(layer().frames.count(12));
}

// The page's modes and options: Poses and back re-selects the action,
// badges follow the speed, a captured action is seen only from the side.
TEST_F(MotionLibraryPathTest, ModesBadgesAndCapturedActions) {
    Hub::instance()->fps = 24;
    action("new_zelk")->trigger();
    MotionLibrary& library = MotionLibrary::instance();
    ASSERT_TRUE(library.isAvailable());
    // A captured action of the user's, as the store would merge it.
    MotionClip wave = *findMotionClip(library.inPlaceClips(), QStringLiteral("Idle_Talking_Loop"));
    // Without 3D data and view factors on any frame, the clip can be shown from the side only,
    // which the checks on the captured action rely on.
    for (PoseFrame& frame : wave.frames)
        frame.has3D = frame.hasViewFactors = false;
    // The three lists are joined by this name, so it is changed before the clip is added to them.
    wave.name = QStringLiteral("mine/wave");
    library.inPlaceClips().emplace_back(wave.name, wave);
    library.rootMotionClips().emplace_back(wave.name, wave);
    library.capturedEntries().push_back({wave.name, "Wave", "Mine", true, true});

    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    MotionLibraryPage* page = openLibraryPage(panel);
    ASSERT_TRUE(page);
    LibraryGallery* actions = page->actionsGallery();
    actions->setCurrentId(2); // Jog
    QTest::mouseClick(button(panel, "Poses"), Qt::LeftButton);
    // `button` gives null for a button that is not on offer, so these two lines show that Poses
    // swaps one button for the other.
    EXPECT_TRUE(button(panel, "Use pose"));
    EXPECT_FALSE(button(panel, "Apply"));
    QTest::mouseClick(button(panel, "Actions"), Qt::LeftButton);
    EXPECT_EQ(actions->currentId(), 2);

    Hub::instance()->motion().libraryMotion().setMotionSpeed(200);
    // The speed was set on the service and not through the page, so the page is told to read it
    // again. Double speed halves the walk: 24 * 100 / 200 = 12 frames.
    page->refreshLibraryState();
    EXPECT_EQ(actions->items()[1].badge, QStringLiteral("12 \u21BB")); // Walk

    // Built-in actions take the ids below `builtInActionCount`, so the first captured one gets
    // exactly that id.
    const int captured = builtInActionCount;
    actions->setCurrentId(captured);
    EXPECT_TRUE(button(panel, "Remove"));
    // Counts anew on each call. `findChildren` also returns hidden buttons, hence the visibility
    // test.
    auto sideButtons = [&] {
        int shown = 0;
        for (QToolButton* found : panel->findChildren<QToolButton*>())
            shown += found->isVisible() && found->text() == "Side" ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(sideButtons(), 2);
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
        if (box->text() == "Foreshorten") {
            EXPECT_FALSE(box->isVisible());
        }
    }
    EXPECT_EQ(Hub::instance()->motion().libraryMotion().motionCameraPitch(), 0.0);
    EXPECT_TRUE(panel->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("motion-library-captured.png"))));
    // Back on a built-in action, the controls that belong to captured ones must be gone again.
    actions->setCurrentId(0);
    EXPECT_EQ(sideButtons(), 0);
    EXPECT_FALSE(button(panel, "Remove"));

    // Speed and library are shared by the whole program, so they are put back for the tests that
    // follow.
    Hub::instance()->motion().libraryMotion().setMotionSpeed(100);
    library.reset();
}

} // namespace
