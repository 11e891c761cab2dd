// The project file service is made here; opening, saving, backups and the
// recent files live in its other sources.
#include "project/ProjectFileService.h"

#include "core/Hub.h"
#include "project/ProjectSaveThread.h"

ProjectFileService::ProjectFileService(Hub& hub)
    : HubService(hub) {}

ProjectFileService::~ProjectFileService() = default;

void ProjectFileService::forgetProjectPath() {
    projectPath = QStringLiteral("Untitled");
    savePathUnconfirmed = false;
}
