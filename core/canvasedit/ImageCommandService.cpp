#include "core/canvasedit/ImageCommandService.h"

#include "core/Hub.h"

ImageCommandService::ImageCommandService(Hub& hub)
    : HubService(hub) {}

ImageCommandService::~ImageCommandService() = default;
