#include "core/HubService.h"

HubService::HubService(Hub& hub)
    : QObject(nullptr)
    , m_hub(hub) {}
