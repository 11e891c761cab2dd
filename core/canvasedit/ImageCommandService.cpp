// The image-command service is made here; its commands live in the
// ImageCommandService*.cpp files and SelectionToImage.cpp.
#include "core/canvasedit/ImageCommandService.h"

#include "core/Hub.h"

ImageCommandService::ImageCommandService(Hub& hub)
    : HubService(hub) {}

ImageCommandService::~ImageCommandService() = default;
