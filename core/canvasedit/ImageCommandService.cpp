#include "core/canvasedit/ImageCommandService.h"

#include "core/Director.h"

ImageCommandService::ImageCommandService(Director& director)
    : DirectorService(director) {}

ImageCommandService::~ImageCommandService() = default;
