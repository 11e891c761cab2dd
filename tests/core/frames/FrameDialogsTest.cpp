/*
 * Checks the timeline dialogs and the tween controls without showing a window. Widgets are filled
 * directly and buttons clicked in code; a popup copies its fields into plain result members when
 * it is accepted, and those members are what callers read. The remaining tests cover the runners
 * built without a main window and the two-way link between Controls and the current key.
 */
#include "panels/Controls.h"

#include "../HubTestSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameDialogRunners.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "panels/FrameRangePopup.h"
#include "panels/TweenPopups.h"
#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

// Compares the full label, mnemonic marks included, and gives null when nothing matches. The tests
// click the result directly, so the text passed must equal the button's label.
QPushButton* button(QWidget& dialog, const QString& text) {
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

TEST(FrameDialogs, RangePopupReadsItsFieldsOnOk) {
    FrameRangePopup popup;
    popup.fromField->setRange(1, 31);
    popup.fromField->setValue(50);
    EXPECT_EQ(popup.fromField->text(), QStringLiteral("31")) << "shown clamped";
    // Cleared after the other field is set to show that emptiness is not clamped up to a minimum:
    // it reads as 0.
    popup.toField->clear();
    popup.extraField->setText(QStringLiteral("4"));
    // isHidden is used because the popup is never shown; isVisible would be false for the note in
    // both states.
    EXPECT_TRUE(popup.note->isHidden());
    popup.setExtraText(QStringLiteral("A note"));
    EXPECT_FALSE(popup.note->isHidden());
    button(popup, QStringLiteral("OK"))->click();
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.from, 31);
    EXPECT_EQ(popup.to, 0) << "an empty field reads as 0";
    EXPECT_EQ(popup.extra, 4);
}

TEST(FrameDialogs, TweenPopupsKeepTheirChoices) {
    InsertTweenedFramesPopup insert;
    insert.countField->setText(QStringLiteral("3"));
    insert.tweenTypeBox->setCurrentIndex(4);
    button(insert, QStringLiteral("OK"))->click();
    EXPECT_EQ(insert.count, 3);
    EXPECT_EQ(insert.tweenType, 4);

    TweenToFramePopup from;
    EXPECT_EQ(from.interpolationBox->currentIndex(), 1) << "starts on Linear";
    from.frameField->setText(QStringLiteral("2"));
    from.includeBox->setChecked(true);
    // Cancel must leave fromFrame at 0 although the field already says 2. Clicking OK on the same
    // popup afterwards reads the unchanged field.
    button(from, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(from.result(), QDialog::Rejected);
    EXPECT_EQ(from.fromFrame, 0);
    button(from, QStringLiteral("OK"))->click();
    EXPECT_EQ(from.fromFrame, 2);
    EXPECT_TRUE(from.includeTweened);

    CustomTweenPopup custom(nullptr);
    // The slider works in hundredths, so 30 becomes 0.3.
    custom.slider->setValue(30);
    button(custom, QStringLiteral("Insert"))->click();
    EXPECT_DOUBLE_EQ(custom.position, 0.3);
}

// The panels install the real dialogs with the main window; without one a
// command that asks is cancelled instead of calling an empty runner.
TEST(FrameDialogs, WithoutInstalledDialogsEveryQuestionIsCancelled) {
    // With no window to ask in, the question runners are still callable and return an empty
    // optional, which the commands treat as a cancelled dialog.
    const FrameDialogRunners runners = modalFrameDialogs(nullptr, nullptr);
    EXPECT_FALSE(runners.insertTweenedFrames());
    EXPECT_FALSE(runners.customTween());
    EXPECT_FALSE(runners.tweenFromFrame(3));
    EXPECT_FALSE(runners.frameRange(FrameRangeRequest()));
    EXPECT_TRUE(runners.message);
    EXPECT_FALSE(chooseClipToSplit(nullptr, nullptr, {1, 2}));
}

TEST_F(HubTest, TweenControlsDriveTheCurrentKey) {
    setKeys(hub->layers.front(), {0, 10});
    hub->selection().selectedFrames = {0};
    hub->playback().currentKey = 0;
    Controls controls(hub);
    controls.setAdvancedTimelineMode(true);
    controls.tweenTypeBox->setCurrentIndex(3);
    // The step list starts at 1, so index 2 stores 3; the tween type is stored as the index
    // itself.
    controls.stepBox->setCurrentIndex(2);
    EXPECT_EQ(hub->layers.front().frames.at(0).tweenType, 3);
    EXPECT_EQ(hub->layers.front().frames.at(0).tweenStepAmount, 3);
    // The update travels from model to widgets. Changing the box in code must not be taken for a
    // user's choice, or merely showing type 6 would overwrite the stored 3.
    controls.onTweenStateUpdated(9, 6, 4);
    EXPECT_EQ(controls.tweenTypeBox->currentIndex(), 6);
    EXPECT_EQ(hub->layers.front().frames.at(0).tweenType, 3) << "showing is not setting";
    controls.bridgeButton->setChecked(true);
    EXPECT_TRUE(hub->keys().tweenBridgeMode);
    hub->keys().tweenBridgeMode = false;
}
