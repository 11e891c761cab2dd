/*
 * Holds the process-wide dialog hooks and hands them out with a fallback for each, so that callers
 * can run any runner without checking it for empty.
 */
#include "core/frames/FrameDialogRunners.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// A function-local static is built on first use, so installing works at any point of program
// start.
ModalFrameDialogs& installed() {
    static ModalFrameDialogs dialogs;
    return dialogs;
}

ClipToSplitChooser& clipToSplitChooser() {
    static ClipToSplitChooser chooser;
    return chooser;
}

} // namespace

void installModalFrameDialogs(ModalFrameDialogs dialogs) {
    installed() = std::move(dialogs);
}

FrameDialogRunners modalFrameDialogs(Hub* hub, QWidget* window) {
    FrameDialogRunners runners;
    if (installed().runners)
        runners = installed().runners(hub, window);
    // Fills just the runners left empty; an empty std::function would throw when called.
    if (!runners.insertTweenedFrames)
        runners.insertTweenedFrames = [] { return std::optional<InsertTweenedFramesChoice>(); };
    if (!runners.customTween)
        runners.customTween = [] { return std::optional<double>(); };
    if (!runners.tweenFromFrame)
        runners.tweenFromFrame = [](int) { return std::optional<TweenFromFrameChoice>(); };
    if (!runners.frameRange)
        runners.frameRange = [](const FrameRangeRequest&) {
            return std::optional<FrameRangeChoice>();
        };
    // The guarded pointer turns null if the window is destroyed first, and the message then shows
    // without a parent.
    QPointer<QWidget> parent(window);
    runners.message = [parent](const QString& text) {
        QMessageBox::information(parent, QCoreApplication::applicationName(), text);
    };
    return runners;
}

std::optional<int> chooseClipToSplit(Hub* hub, QWidget* window, const std::vector<int>& clipIds) {
    // The chooser that was set explicitly wins over the installed one; with neither, the answer is
    // Cancel.
    if (clipToSplitChooser())
        return clipToSplitChooser()(clipIds);
    if (installed().clipToSplit)
        return installed().clipToSplit(hub, window, clipIds);
    return std::nullopt;
}

void setClipToSplitChooser(ClipToSplitChooser chooser) {
    clipToSplitChooser() = std::move(chooser);
}
