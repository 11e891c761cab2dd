#include "core/canvasedit/ImageCommandService.h"

#include "core/Hub.h"

ImageCommandService::ImageCommandService(Hub& director)
    : DirectorService(director) {}

ImageCommandService::~ImageCommandService() = default;
