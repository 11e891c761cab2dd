#pragma once

#include "core/frames/FrameDialogs.h"

#include <functional>
#include <optional>
#include <vector>

class Hub;
class QWidget;

// The time axis's dialogs are the panels' own: the views install them while
// the window lives, so no service includes one. Without them (tests without a
// window) every dialog answers Cancel.
struct ModalFrameDialogs {
    // The four dialog runners, parented to the window; the message is core's own.
    std::function<FrameDialogRunners(Hub* hub, QWidget* window)> runners;
    // Which of several sound clips under the playhead to split, nullopt for Cancel.
    std::function<std::optional<int>(Hub* hub, QWidget* window, const std::vector<int>& clipIds)>
        clipToSplit;
};
void installModalFrameDialogs(ModalFrameDialogs dialogs);

// The runners that show the real modal dialogs, parented to the window.
FrameDialogRunners modalFrameDialogs(Hub* hub, QWidget* window);

// Which of several sound clips under the playhead to split: the chosen clip
// id, nullopt for Cancel. Shows the installed chooser unless a test set
// another one.
std::optional<int> chooseClipToSplit(Hub* hub, QWidget* window, const std::vector<int>& clipIds);
using ClipToSplitChooser = std::function<std::optional<int>(const std::vector<int>& clipIds)>;
// An empty chooser brings the installed one back.
void setClipToSplitChooser(ClipToSplitChooser chooser);
