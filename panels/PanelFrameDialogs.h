#pragma once

// The panels' time-axis dialogs are the ones the services show while the main
// window lives: it installs them once built and removes them as it goes.
void installPanelFrameDialogs();
void removePanelFrameDialogs();
