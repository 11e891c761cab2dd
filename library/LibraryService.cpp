#include "library/LibraryService.h"

#include "core/Director.h"

LibraryService::LibraryService(Director& director)
    : DirectorService(director) {}

LibraryService::~LibraryService() = default;
