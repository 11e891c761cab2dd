#pragma once

// Process-wide quitting flag: set when the application receives Close or Quit,
// cleared when the user cancels closing the main window. GUI thread only.
void setApplicationQuitting(bool quitting);
bool isApplicationQuitting();
