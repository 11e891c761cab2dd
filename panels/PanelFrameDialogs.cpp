/*
 * Supplies the modal dialogs for frame commands. Each runner builds a popup on the stack, runs it
 * with exec and copies its fields into a plain choice; a dialog that is not accepted gives
 * nullopt, so a cancel can't be taken for a value. Installing hands over the two functions that
 * make or run dialogs, and removing puts empty ones in their place.
 */
#include "panels/PanelFrameDialogs.h"

#include "core/frames/FrameDialogRunners.h"

#include "panels/FrameRangePopup.h"
#include "panels/SplitAudioChooserPopup.h"
#include "panels/TweenPopups.h"
#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>

namespace {

FrameDialogRunners panelFrameDialogs(Hub* hub, QWidget* window) {
    // The runners outlive this call, so they hold the window through a QPointer: once it is
    // destroyed, a popup gets a null parent and not a dangling one.
    QPointer<QWidget> parent(window);
    FrameDialogRunners runners;
    runners.insertTweenedFrames = [parent]() -> std::optional<InsertTweenedFramesChoice> {
        InsertTweenedFramesPopup popup(parent);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return InsertTweenedFramesChoice{popup.count, popup.tweenType};
    };
    runners.customTween = [hub, parent]() -> std::optional<double> {
        CustomTweenPopup popup(hub, parent);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return popup.position;
    };
    runners.tweenFromFrame = [](int maxSource) -> std::optional<TweenFromFrameChoice> {
        TweenToFramePopup popup;
        popup.frameField->setRange(1, maxSource);
        popup.frameField->setText(QStringLiteral("1"));
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return TweenFromFrameChoice{popup.fromFrame, popup.interpolation, popup.includeTweened};
    };
    runners.frameRange = [](const FrameRangeRequest& request) -> std::optional<FrameRangeChoice> {
        FrameRangePopup popup;
        popup.setWindowTitle(request.title);
        popup.setExtraText(request.note);
        popup.fromLabel->setText(request.firstLabel);
        // The range goes in before the value for each of the three fields, so the value is set
        // under this request's bounds and not the defaults.
        popup.fromField->setRange(request.firstLow, request.firstHigh);
        popup.fromField->setValue(request.firstValue);
        popup.toLabel->setVisible(request.secondShown);
        popup.toField->setVisible(request.secondShown);
        popup.toLabel->setText(request.secondLabel);
        popup.toField->setRange(request.secondLow, request.secondHigh);
        popup.toField->setValue(request.secondValue);
        popup.extraLabel->setVisible(request.extraShown);
        popup.extraField->setVisible(request.extraShown);
        popup.extraLabel->setText(request.extraLabel);
        popup.extraField->setRange(request.extraLow, request.extraHigh);
        popup.extraField->setValue(request.extraValue);
        // An empty text means that the request has no option to offer.
        popup.option->setVisible(!request.checkText.isEmpty());
        popup.option->setText(request.checkText);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        // The second and extra values are returned even when their fields were hidden; secondShown
        // and extraShown in the request tell whether the user could see them.
        return FrameRangeChoice{popup.from, popup.to, popup.extra, popup.option->isChecked()};
    };
    return runners;
}

std::optional<int> chooseClipWithPopup(Hub* hub, QWidget* window, const std::vector<int>& clipIds) {
    SplitAudioChooserPopup popup(hub, clipIds, window);
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return popup.chosenClip;
}

} // namespace

void installPanelFrameDialogs() {
    installModalFrameDialogs({panelFrameDialogs, chooseClipWithPopup});
}

void removePanelFrameDialogs() {
    installModalFrameDialogs({});
}
