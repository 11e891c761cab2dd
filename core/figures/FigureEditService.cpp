#include "core/figures/FigureEditService.h"

#include "core/Director.h"

FigureEditService::FigureEditService(Director& director)
    : DirectorService(director) {}

FigureEditService::~FigureEditService() = default;
