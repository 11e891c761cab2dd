#include "physics/LivePhysicsSession.h"

void LivePhysicsSession::invalidate(bool reset) {
    m_dirty = true;
    m_resetRequested = m_resetRequested || reset;
}

void LivePhysicsSession::setFrameRate(int rate) {
    if (rate < 1 || rate == m_frameRate)
        return;
    m_frameRate = rate;
    // Frames already simulated were stepped at the old rate.
    invalidate(true);
}
