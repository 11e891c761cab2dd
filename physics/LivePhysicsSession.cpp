#include "physics/LivePhysicsSession.h"

void LivePhysicsSession::invalidate(bool reset) {
    m_dirty = true;
    m_resetRequested = m_resetRequested || reset;
}
