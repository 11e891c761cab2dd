/*
 * Checks the mouth dialog from opening to undo on a figure that stands in two keys. Choices made
 * in the dialog's style list and colour pickers are read back from the dialog, then Apply turns
 * them into a clip whose id is expected on the segment in both keys. The last part calls the clip
 * service directly to replace that clip, and the undo steps are then walked back one at a time, so
 * their number and order matter.
 */
#include "ShellTest.h"
#include "TestEnvironment.h"
#include "TestSegments.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/DefaultMouthLook.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "lipsync/CreateMouthDialog.h"
#include "lipsync/LookColorButton.h"
#include "motion/MotionService.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>

namespace {

// The callers use the result unchecked, so the id must belong to a registered command.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Figure 1 (segment 2, 10 long, hanging from segment 1) in keys 0 and 10;
// segment 2 selected.
class CreateMouthTest : public ShellTest {
protected:
    // Both keys get a copy of the same figure, id 1, but only frame 0 is selected. A clip that
    // also shows up in key 10 therefore came from the figure, not from the frame selection.
    void SetUp() override {
        ShellTest::SetUp();
        Director* hub = Director::instance();
        const Figure figure = twoSegmentFigure(1);
        auto& frames = hub->layers.front().frames;
        frames[0].figures.push_back(figure);
        frames[10].figures.push_back(figure);
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 2;
    }

    // Looks the segment up afresh on each call, so it shows the state after an apply or undo. The
    // key must hold figure 1.
    const Segment& segmentAt(int key) {
        const Figure* figure = Director::instance()->layers.front().frames.at(key).findFigure(1);
        return figure->segments[std::size_t(figure->segmentIndex(2))];
    }
};

TEST_F(CreateMouthTest, ApplyBuildsTheMouthClipOnEveryKeyAsOneUndoStep) {
    Director* hub = Director::instance();
    const std::size_t clipsBefore = hub->groups.size();
    action("create_mouth")->trigger();
    auto* dialog = window->findChild<CreateMouthDialog*>();
    ASSERT_NE(dialog, nullptr);
    action("create_mouth")->trigger();
    EXPECT_EQ(window->findChildren<CreateMouthDialog*>().size(), 1) << "the open one is raised";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->style(), 1);
    // Ten preview mouths match the ten frames of the built clip, numbered 0 to 9.
    EXPECT_EQ(dialog->phonemePreview()->mouths().size(), 10u);

    // Cartoon Lips: a style whose mouths are drawn today.
    auto* combo = dialog->findChild<QComboBox*>();
    // Selects by the stored style number rather than the row, so the order of the list does not
    // matter.
    combo->setCurrentIndex(combo->findData(7));
    EXPECT_EQ(dialog->style(), 7);

    // Line and Fill pickers write through to the look and the preview.
    const QList<LookColorButton*> colors = dialog->findChildren<LookColorButton*>();
    ASSERT_GE(colors.size(), 2);
    // The two colours differ in every channel, so swapped buttons would fail the checks below.
    for (const auto& [button, color] :
         {std::pair{colors[0], QColor(200, 20, 40)}, std::pair{colors[1], QColor(20, 120, 60)}}) {
        button->click();
        ASSERT_NE(button->picker(), nullptr);
        // Emitting the picker's signal takes the place of a user choosing a colour.
        emit button->picker()->primaryColorChanged(color);
        button->picker()->closePopup();
    }
    EXPECT_EQ(dialog->look().lineColor, QColor(200, 20, 40));
    EXPECT_EQ(dialog->look().fillColor, QColor(20, 120, 60));
    dialog->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("create-mouth-dialog.png")));

    QPushButton* apply = nullptr;
    for (QPushButton* button : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Apply"))
            apply = button;
    ASSERT_NE(apply, nullptr);
    apply->click();

    ASSERT_EQ(hub->groups.size(), clipsBefore + 1);
    const Group& clip = hub->groups.back();
    EXPECT_EQ(clip.name, QStringLiteral("Mouth"));
    // The clip takes its size from the segment, which is 10 long, while the drawing inside keeps
    // its own 24 by 24 box.
    EXPECT_DOUBLE_EQ(clip.length, 10.0);
    EXPECT_DOUBLE_EQ(clip.width, 10.0);
    ASSERT_EQ(clip.clipLayers.size(), 1u);
    EXPECT_EQ(clip.clipLayers.front().frames.size(), 10u);
    EXPECT_EQ(clip.mouthSetup.kind, int(MouthSetup::PhonemeDrawings));
    EXPECT_EQ(clip.mouthSetup.phonemes.at(QStringLiteral("other")), 8);
    EXPECT_EQ(clip.mouthSetup.phonemes.at(QStringLiteral("rest")), 9);
    const Segment& drawn = clip.clipLayers.front().frames.at(0).figures.front().segments.front();
    EXPECT_EQ(drawn.inkRestBounds(), QRectF(0, 0, 24, 24));
    EXPECT_FALSE(drawn.drawingStrokes.empty());
    for (const int key : {0, 10}) {
        EXPECT_EQ(segmentAt(key).segGroupId, clip.id);
        // Frame 9 is the one the "rest" phoneme maps to above.
        EXPECT_EQ(segmentAt(key).segGroupFrame, 9);
        EXPECT_DOUBLE_EQ(segmentAt(key).thickness, 0.0);
    }

    // A second mouth replaces the first, whose clip nothing shows any more.
    const int firstId = clip.id;
    // Figure 1, segment 2, style 3. One clip comes and one goes, so the count stays the same. The
    // clip reference must not be used from here on, which is why its id was copied first.
    EXPECT_TRUE(hub->motion().faceClips().applyMouthClip(1, 2, 3, defaultMouthLook(3)));
    EXPECT_EQ(hub->groups.size(), clipsBefore + 1);
    EXPECT_NE(hub->groups.back().id, firstId);
    // The refused call must not add an undo step either, or the first undo below would not bring
    // the first clip back.
    EXPECT_FALSE(hub->motion().faceClips().applyMouthClip(1, 2, 0, defaultMouthLook(3)))
        << "Lips cannot be built as a clip";

    // The first undo takes back the replacement and restores the old clip under its old id; the
    // second takes back Apply, in both keys at once.
    action("undo")->trigger();
    EXPECT_EQ(hub->groups.back().id, firstId);
    action("undo")->trigger();
    EXPECT_EQ(hub->groups.size(), clipsBefore);
    EXPECT_EQ(segmentAt(0).segGroupId, -1);
    EXPECT_EQ(segmentAt(10).segGroupId, -1);
}

} // namespace
