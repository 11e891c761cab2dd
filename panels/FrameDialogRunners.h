#pragma once

#include "core/frames/FrameDialogs.h"

#include <functional>
#include <optional>
#include <vector>

class Hub;
class QWidget;

// The runners that show the real modal dialogs, parented to the window.
FrameDialogRunners modalFrameDialogs(Hub* director, QWidget* window);

// Which of several sound clips under the playhead to split: the chosen clip
// id, nullopt for Cancel. Shows SplitAudioChooserPopup unless a test set
// another chooser.
std::optional<int> chooseClipToSplit(Hub* director, QWidget* window,
                                     const std::vector<int>& clipIds);
using ClipToSplitChooser = std::function<std::optional<int>(const std::vector<int>& clipIds)>;
// An empty chooser brings the popup back.
void setClipToSplitChooser(ClipToSplitChooser chooser);
