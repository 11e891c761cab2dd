#pragma once

class Hub;
class QString;

// Says in the status bar that a command cannot work on this platform (the
// README lists each and why), so a command never fails silently.
void reportUnavailableCommand(Hub& hub, const QString& command);
