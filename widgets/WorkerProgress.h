#pragma once

#include <QString>

#include <functional>

class QWidget;

// What work reports as it goes: how much is done, of how much (0 when not
// known). It returns false once the user has cancelled: work stops there.
using WorkerReport = std::function<bool(int done, int total)>;

// Runs work on a worker thread while a window-modal progress dialog over
// parent shows label(done) and offers Cancel; the GUI keeps handling events
// meanwhile. Returns when work has returned. Work that cannot be
// interrupted (one long decode) is stopped at its next report.
void runWithProgress(QWidget* parent, const std::function<QString(int done)>& label,
                     const std::function<void(const WorkerReport&)>& work);
