// The base every service derives from: the hub it was made for.
#include "core/HubService.h"

HubService::HubService(Hub& hub)
    : QObject(nullptr)
    , m_hub(hub) {}
