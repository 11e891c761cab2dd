#include "core/Hub.h"

#include "core/ImportExportService.h"
#include "core/UnavailableCommand.h"

// Reading media into the timeline is not in this version; each command says
// so instead of doing nothing.

void ImportExportService::importImageSequence(bool) {
    reportUnavailableCommand(m_director, tr("Import Image Sequence"));
}

void ImportExportService::importVideo(bool) {
    reportUnavailableCommand(m_director, tr("Import Video"));
}
