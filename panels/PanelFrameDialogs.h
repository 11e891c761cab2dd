#pragma once

// Installs the panels' time-axis dialogs as the ones the services show; the
// main window does it once it is built.
void installPanelFrameDialogs();
