#pragma once

class Hub;
class QString;

// Says in the status bar that a command's feature is not in this version,
// so a command never fails silently.
void reportUnavailableCommand(Hub& director, const QString& command);
