#pragma once

#include "core/frames/FrameDialogs.h"

class Director;
class QWidget;

// The runners that show the real modal dialogs, parented to the window.
FrameDialogRunners modalFrameDialogs(Director* director, QWidget* window);
