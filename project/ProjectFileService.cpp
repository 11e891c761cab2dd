#include "project/ProjectFileService.h"

#include "core/Director.h"

ProjectFileService::ProjectFileService(Director& director)
    : DirectorService(director) {}

ProjectFileService::~ProjectFileService() = default;
