// The walk's edits through the frame and layer commands and their dialogs:
// Paste After, Insert Tweened Frames and the custom in-between with its
// slider, a layer renamed in its row or hidden and shown with its eye, and
// Ctrl+N with its question whether to save.
#include "RouteWalk.h"

#include "app/ScenePresets.h"
#include "panels/TweenPopups.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/RenameLineEdit.h"
#include "timeline/Timeline.h"
#include "widgets/NumericLineEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

namespace {

QPushButton* buttonOf(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Both tween dialogs act on the button's press.
void press(QPushButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The step's dialog answered as the step says, while the command runs.
void answering(RouteWalk& walk, std::function<bool(QWidget*)> answer,
               const std::function<void()>& act) {
    walk.answerModalFirst = std::move(answer);
    act();
    walk.answerModalFirst = nullptr;
}

// The tween dialog the key opens cancelled, or filled in and confirmed.
template <typename Popup>
void tweenDialog(RouteWalk& walk, bool cancel, const QString& confirm,
                 const std::function<void(Popup&)>& fill, const std::function<void()>& act) {
    answering(
        walk,
        [&](QWidget* modal) {
            auto* popup = qobject_cast<Popup*>(modal);
            if (!popup)
                return false;
            if (!cancel)
                fill(*popup);
            press(buttonOf(popup, cancel ? QStringLiteral("Cancel") : confirm));
            return true;
        },
        act);
}

// "Insert Tweened Frames": a count of one to five typed, a preset picked,
// OK; one in five cancelled.
void insertTweenedFrames(RouteWalk& walk, const WalkStep& step) {
    tweenDialog<InsertTweenedFramesPopup>(
        walk, step.d % 5 == 0, QStringLiteral("OK"),
        [&step](InsertTweenedFramesPopup& popup) {
            popup.countField->setFocus();
            popup.countField->selectAll();
            QTest::keyClicks(popup.countField, QString::number(1 + step.b % 5));
            popup.tweenTypeBox->setCurrentIndex(step.c % popup.tweenTypeBox->count());
        },
        [&walk] { walk.key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); });
}

// "Add Custom Tweened Frame": the slider moved along its preview with the
// arrow keys, Insert; one in six cancelled.
void customTween(RouteWalk& walk, const WalkStep& step) {
    tweenDialog<CustomTweenPopup>(
        walk, step.d % 6 == 0, QStringLiteral("Insert"),
        [&step](CustomTweenPopup& popup) {
            popup.slider->setFocus();
            const Qt::Key way = step.c % 2 ? Qt::Key_Right : Qt::Key_Left;
            for (int i = 0; i < step.b % 40; ++i)
                QTest::keyClick(popup.slider, way);
        },
        [&walk] { walk.key(Qt::Key_T, Qt::ShiftModifier); });
}

ATLayerPanel* shownLayerPanel(RouteWalk& walk) {
    AdvancedTimeline* timeline = walk.mainWindow().timeline()->advancedTimeline();
    return timeline->isVisible() ? timeline->layerPanel() : nullptr;
}

// A row's name double-clicked and a name typed, ended with Return, or
// Escape at times; an empty name gives the row its numbered name again.
void renameLayer(RouteWalk& walk, const WalkStep& step) {
    ATLayerPanel* panel = shownLayerPanel(walk);
    if (!panel)
        return;
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, rowMiddle(step.a % 4)));
    auto* editor = qobject_cast<RenameLineEdit*>(QApplication::activePopupWidget());
    if (!editor)
        return;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (step.b % 4 == 0)
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(editor, QStringLiteral("Walk layer %1").arg(step.b % 3));
    QTest::keyClick(editor, step.c % 5 == 0 ? Qt::Key_Escape : Qt::Key_Return);
}

// The eye of a row clicked: a layer hidden or shown, or a scene row's.
void toggleVisibility(RouteWalk& walk, const WalkStep& step) {
    if (ATLayerPanel* panel = shownLayerPanel(walk))
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                          QPoint(panel->width() - 17, rowMiddle(step.a % 4)));
}

// Ctrl+N: the question whether to save answered Save (into the step's
// file) or Discard, then the preset dialog answered OK with its own preset
// or the next one, or cancelled.
void newScene(RouteWalk& walk, const WalkStep& step) {
    const bool save = step.a % 2;
    walk.answerFileDialogsWith(walk.walkFile(QStringLiteral("walk-%1.vxproj").arg(step.b % 3)));
    walk.saveChangesOnPrompt = save;
    answering(
        walk,
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<NewScenePresetDialog*>(modal);
            if (!dialog)
                return false;
            // What the question saved is what that file must open as.
            Director::instance()->projectFiles().finishSaves();
            if (save)
                walk.noteSave();
            if (step.c % 5 == 0) {
                dialog->reject();
                return true;
            }
            if (step.d % 4 == 0)
                QTest::keyClick(dialog->presetCombo(), Qt::Key_Down);
            QPushButton* ok = buttonOf(dialog, QStringLiteral("OK"));
            EXPECT_NE(ok, nullptr);
            if (ok)
                ok->click();
            return true;
        },
        [&walk] { walk.key(Qt::Key_N, Qt::ControlModifier); });
    walk.saveChangesOnPrompt = false;
}

} // namespace

std::vector<WalkStepKind> editStepKinds() {
    return {
        // Pasted keys take the place of the keys there.
        {"pasteAfter", 2, MayRemove,
         [](RouteWalk& walk, const WalkStep&) {
             walk.key(Qt::Key_V, Qt::AltModifier | Qt::ShiftModifier);
         }},
        {"insertTweenedFrames", 2, 0, insertTweenedFrames},
        {"customTween", 2, 0, customTween},
        {"renameLayer", 1, 0, renameLayer},
        {"toggleVisibility", 1, 0, toggleVisibility},
        // A new scene starts with an empty history.
        {"newScene", 1, MayRemove | ChangesUnrecorded, newScene},
    };
}
