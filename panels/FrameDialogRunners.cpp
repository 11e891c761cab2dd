/*
 * Builds the set of callbacks through which frame commands ask the user something, each one
 * opening a modal popup and turning its result into a plain value. Every popup lives on the stack
 * of its callback, so nothing is kept between two questions. Cancelling or closing a popup gives
 * nullopt, which a caller can tell apart from any accepted value.
 */
#include "panels/FrameDialogRunners.h"

#include "panels/FrameRangePopup.h"
#include "panels/NumericLineEdit.h"
#include "panels/TweenPopups.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

FrameDialogRunners modalFrameDialogs(Director* director, QWidget* window) {
    // The callbacks outlive this call, so the window is held by a guarded pointer: once it is
    // destroyed the parent reads as null instead of dangling. The director is captured as a plain
    // pointer and has to outlive the runners.
    QPointer<QWidget> parent(window);
    FrameDialogRunners runners;
    runners.insertTweenedFrames = [parent]() -> std::optional<InsertTweenedFramesChoice> {
        InsertTweenedFramesPopup popup(parent);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return InsertTweenedFramesChoice{popup.count, popup.tweenType};
    };
    runners.customTween = [director, parent]() -> std::optional<double> {
        CustomTweenPopup popup(director, parent);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return popup.value;
    };
    runners.tweenFromFrame = [](int maxSource) -> std::optional<TweenFromFrameChoice> {
        TweenToFramePopup popup;
        // Source frames are counted from 1 here; with a maxSource of 8 the field is given 1 to 8
        // and starts at 1.
        popup.fromField->setRange(1, maxSource);
        popup.fromField->setText(QStringLiteral("1"));
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return TweenFromFrameChoice{popup.fromKey, popup.interpolation, popup.includeTweened};
    };
    runners.frameRange = [](const FrameRangeRequest& request) -> std::optional<FrameRangeChoice> {
        FrameRangePopup popup;
        popup.setWindowTitle(request.title);
        popup.setExtraText(request.note);
        popup.firstLabel->setText(request.firstLabel);
        popup.firstField->setRange(request.firstLow, request.firstHigh);
        popup.firstField->setValue(request.firstValue);
        popup.setSecondRowShown(request.secondShown);
        popup.secondLabel->setText(request.secondLabel);
        popup.secondField->setRange(request.secondLow, request.secondHigh);
        popup.secondField->setValue(request.secondValue);
        popup.setExtraRowShown(request.extraShown);
        popup.extraLabel->setText(request.extraLabel);
        popup.extraField->setRange(request.extraLow, request.extraHigh);
        popup.extraField->setValue(request.extraValue);
        // An empty checkText hides the box, yet its state is still read into the choice after OK.
        popup.setCheckBoxShown(!request.checkText.isEmpty());
        popup.checkBox->setText(request.checkText);
        if (popup.exec() != QDialog::Accepted)
            return std::nullopt;
        return FrameRangeChoice{popup.from, popup.to, popup.extra, popup.checkBox->isChecked()};
    };
    runners.message = [parent](const QString& text) {
        QMessageBox::information(parent, QCoreApplication::applicationName(), text);
    };
    return runners;
}
