/*
 * Drives small dialogs without running an event loop: each test builds a popup, fills its public
 * fields, emits the pressed signal of a button found by its text, and reads the members the popup
 * wrote. Results are taken at the press, so the fields have to be filled before it and the members
 * read after it. The range dialog has no such step: its boxes correct each other as they change,
 * and its getters give the current range at once.
 */
#include "panels/FrameRangePopup.h"
#include "panels/TweenPopups.h"
#include "widgets/ChangeResPopup.h"
#include "widgets/ImportScenePopup.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/VideoImportRangeDialog.h"

#include "core/Director.h"

#include "PopupTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The checks run in a fixed order, emptiness before size. A width of "99" with an empty height
// therefore reports an invalid size, not a small one. Both bounds are inclusive below: 100 by 100
// passes, 99 does not, and 8193 is one past the largest.
TEST(ChangeResPopup, RefusesEmptySmallAndOversizedSizes) {
    struct Case {
        const char* width;
        const char* height;
        const char* message; // empty when accepted
    };
    const Case cases[] = {
        {"", "720", "Please enter a valid size."},
        {"99", "", "Please enter a valid size."}, // emptiness first
        {"99", "720", "Please choose dimensions larger than 100."},
        {"1280", "99", "Please choose dimensions larger than 100."},
        {"8193", "720", "Please choose dimensions no larger than 8192."},
        {"1280", "9999", "Please choose dimensions no larger than 8192."},
        {"100", "100", ""},
    };
    for (const Case& c : cases) {
        // A fresh popup per case keeps an accepted result from carrying over, as a new QDialog
        // starts with the result Rejected.
        ChangeResPopup popup;
        // Seeds the fields and also the width and height members, which is why a refused size can
        // still read 1920 at the end.
        popup.setResolution(1920, 1080);
        EXPECT_EQ(popup.widthField->text(), QStringLiteral("1920"));
        popup.widthField->setText(QString::fromLatin1(c.width));
        popup.heightField->setText(QString::fromLatin1(c.height));
        // The catcher has to exist before the press, because the message appears during it.
        MessageCatcher messages;
        emit buttonNamed(popup, QStringLiteral("OK"))->pressed();
        const bool accepted = *c.message == '\0';
        EXPECT_EQ(popup.result(), accepted ? QDialog::Accepted : QDialog::Rejected) << c.width;
        if (accepted) {
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_EQ(popup.width, 100);
            EXPECT_EQ(popup.height, 100);
        } else {
            EXPECT_EQ(messages.texts, QStringList{QString::fromLatin1(c.message)}) << c.width;
            EXPECT_EQ(popup.width, 1920) << "a refused size leaves the result";
        }
    }
}

TEST(ChangeResPopup, FieldsTakeUpToFourDigits) {
    ChangeResPopup popup;
    popup.widthField->clear();
    // The minus sign and the letter are refused key by key, then 1, 2, 3 and 4 are taken and the 5
    // is one digit too many.
    QTest::keyClicks(popup.widthField, QStringLiteral("-12a345"));
    EXPECT_EQ(popup.widthField->text(), QStringLiteral("1234"));
}

TEST(ImportScenePopup, ReadsFrameAndTargetOnThePress) {
    ImportScenePopup popup;
    EXPECT_EQ(popup.layersBox->count(), 4);
    popup.frameField->setRange(1, 40);
    popup.frameField->setValue(12);
    popup.layersBox->setCurrentIndex(2);
    emit buttonNamed(popup, QStringLiteral("OK"))->pressed();
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.frame, 12);
    EXPECT_EQ(popup.importTo, 2);
}

TEST(FrameRangePopup, CycleFieldsReadAsWholeNumbers) {
    FrameRangePopup popup;
    EXPECT_TRUE(popup.extraField->isHidden());
    EXPECT_TRUE(popup.option->isHidden());
    popup.fromField->setRange(1, 20);
    popup.toField->setRange(1, 20);
    popup.extraField->setRange(1, 500);
    popup.fromField->setValue(3);
    // Typed text bypasses the range of 1 to 20, so the value read on the press is 0 and not the
    // minimum of 1.
    popup.toField->setText(QStringLiteral("x"));
    popup.extraField->setValue(1);
    EXPECT_EQ(popup.extraField->text(), QStringLiteral("1"));
    emit buttonNamed(popup, QStringLiteral("OK"))->pressed();
    EXPECT_EQ(popup.from, 3);
    EXPECT_EQ(popup.to, 0) << "text that is not a number reads 0";
    EXPECT_EQ(popup.extra, 1);
}

TEST(TweenPopups, ConfirmedUnchangedTheyGiveTheirDefaults) {
    TweenToFramePopup from;
    from.frameField->setRange(1, 5);
    from.frameField->setText(QStringLiteral("1"));
    emit buttonNamed(from, QStringLiteral("OK"))->pressed();
    EXPECT_EQ(from.fromFrame, 1);
    EXPECT_EQ(from.interpolation, 1) << "Linear";
    EXPECT_FALSE(from.includeTweened);

    InsertTweenedFramesPopup insert;
    emit buttonNamed(insert, QStringLiteral("OK"))->pressed();
    EXPECT_EQ(insert.count, 1);
    EXPECT_EQ(insert.tweenType, 0) << "Hold";
}

// The preview fits a box of 560 by 360. For 1920 x 1080 the width limits it, 1080 * 560 / 1920 =
// 315; for 1080 x 1920 the height does, 1080 * 360 / 1920 = 202.5, cut to 202.
TEST(TweenPopups, TheCustomTweenPreviewKeepsTheSceneProportions) {
    Director* hub = Director::instance();
    // The Director is one shared instance, so its scene size is put back after the loop. The
    // checks in between are EXPECT, since a failing ASSERT would return before the restore.
    const int savedWidth = hub->sceneWidth;
    const int savedHeight = hub->sceneHeight;
    const std::tuple<int, int, QSize> cases[] = {{1920, 1080, QSize(560, 315)},
                                                 {1080, 1920, QSize(202, 360)}};
    for (const auto& [w, h, preview] : cases) {
        hub->sceneWidth = w;
        hub->sceneHeight = h;
        CustomTweenPopup popup(hub);
        EXPECT_EQ(popup.preview->size(), preview) << w << "x" << h;
        emit buttonNamed(popup, QStringLiteral("Insert"))->pressed();
        EXPECT_DOUBLE_EQ(popup.position, 0.5);
    }
    hub->sceneWidth = savedWidth;
    hub->sceneHeight = savedHeight;

    // The popup also works without a Director. The slider counts percent, so its ends 0 and 100
    // give the positions 0.0 and 1.0.
    CustomTweenPopup ends(nullptr);
    for (const int end : {0, 100}) {
        ends.slider->setValue(end);
        emit buttonNamed(ends, QStringLiteral("Insert"))->pressed();
        EXPECT_DOUBLE_EQ(ends.position, end / 100.0);
    }
}

// Finds the dialog's explanation as the first label with word wrap, or gives an empty string when
// no label wraps.
QString infoText(QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->wordWrap())
            return label->text();
    }
    return QString();
}

TEST(VideoImportRangeDialog, KeepsTheRangeWithinTheMaximumLength) {
    VideoImportRangeDialog dialog(45, 30);
    EXPECT_EQ(infoText(dialog),
              QStringLiteral("This clip is 45.0 seconds long. Import at most 30 seconds."));
    EXPECT_EQ(dialog.startSeconds(), 0.0);
    EXPECT_EQ(dialog.endSeconds(), 30.0);
    EXPECT_EQ(dialog.lengthLabel->text(), QStringLiteral("30.00 s (max 30 s)"));

    // Moving one box past the other pushes the other along and keeps a gap of 0.1: a start of 40
    // lifts the end from 30 to 40.1, and an end of 10 then lowers the start to 9.9.
    dialog.startBox->setValue(40);
    EXPECT_DOUBLE_EQ(dialog.endSeconds(), 40.1);
    dialog.endBox->setValue(10);
    EXPECT_DOUBLE_EQ(dialog.startSeconds(), 9.9);
    dialog.startBox->setValue(0);
    // From 0 to 40 would be longer than the 30 allowed, so the box just edited keeps its value and
    // the start follows to 40 - 30 = 10.
    dialog.endBox->setValue(40);
    EXPECT_DOUBLE_EQ(dialog.startSeconds(), 10.0);
    EXPECT_EQ(dialog.lengthLabel->text(), QStringLiteral("30.00 s (max 30 s)"));
}

TEST(VideoImportRangeDialog, AnUnknownLengthStillBoundsTheBoxes) {
    // A length of 0 means unknown. The end may then go up to 3600, and the start stops 0.1 earlier
    // so that a range always fits.
    VideoImportRangeDialog dialog(0, 30);
    EXPECT_EQ(infoText(dialog), QStringLiteral("Could not determine clip length. Choose a start "
                                               "and end (at most 30 seconds)."));
    EXPECT_DOUBLE_EQ(dialog.endBox->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(dialog.endBox->maximum(), 3600);
    EXPECT_DOUBLE_EQ(dialog.endSeconds(), 30);
    EXPECT_DOUBLE_EQ(dialog.startBox->maximum(), 3599.9);

    // A maximum below the smallest length, here -4, is raised to 0.1, and the first range shrinks
    // with it.
    VideoImportRangeDialog tiny(10, -4);
    EXPECT_DOUBLE_EQ(tiny.maxLength, 0.1);
    EXPECT_DOUBLE_EQ(tiny.endSeconds(), 0.1);
}

} // namespace
