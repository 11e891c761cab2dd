#include "core/Hub.h"

#include "core/ImportExportService.h"
#include "core/UnavailableCommand.h"

// Rendering to files is not in this version; each command says so instead
// of doing nothing.

void ImportExportService::exportAnimation() {
    reportUnavailableCommand(m_director, tr("Export Animation"));
}

void ImportExportService::frameToBackground(bool) {
    reportUnavailableCommand(m_director, tr("Make Background From Frame"));
}

void ImportExportService::exportCurrentFrame(bool) {
    reportUnavailableCommand(m_director, tr("Export Current Frame"));
}

void ImportExportService::exportStopMotionSequence() {
    reportUnavailableCommand(m_director, tr("Export Stop Motion Image Sequence"));
}
