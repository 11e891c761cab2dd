#include "core/figures/FigureEditService.h"

#include "core/Hub.h"

FigureEditService::FigureEditService(Hub& director)
    : DirectorService(director) {}

FigureEditService::~FigureEditService() = default;
