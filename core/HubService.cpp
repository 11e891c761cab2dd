// The base every service derives from: the hub it was made for, which
// knows it while it lives.
#include "core/HubService.h"

#include "core/Hub.h"

HubService::HubService(Hub& hub)
    : QObject(nullptr)
    , m_hub(hub) {
    m_hub.registerService(*this);
}

HubService::~HubService() {
    m_hub.unregisterService(*this);
}
