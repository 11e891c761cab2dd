#pragma once

// The live-physics preview session. Invalidating it makes the next shown frame
// simulate again, from scratch when a reset is requested.
class LivePhysicsSession {
public:
    void invalidate(bool reset);

    bool dirty() const { return m_dirty; }
    bool resetRequested() const { return m_resetRequested; }

private:
    bool m_dirty = false;
    bool m_resetRequested = false;
};
