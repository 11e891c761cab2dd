#include "project/ProjectFileService.h"

#include "core/Director.h"
#include "project/ProjectSaveThread.h"

ProjectFileService::ProjectFileService(Director& director)
    : DirectorService(director) {}

ProjectFileService::~ProjectFileService() = default;
