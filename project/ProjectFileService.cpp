#include "project/ProjectFileService.h"

#include "core/Hub.h"

ProjectFileService::ProjectFileService(Hub& director)
    : DirectorService(director) {}

ProjectFileService::~ProjectFileService() = default;
