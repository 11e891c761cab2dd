#include "core/ImportExportService.h"

#include "core/Director.h"

ImportExportService::ImportExportService(Director& director)
    : DirectorService(director) {}

ImportExportService::~ImportExportService() = default;
