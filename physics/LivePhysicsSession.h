#pragma once

// The live-physics preview session. Invalidating it makes the next shown frame
// simulate again, from scratch when a reset is requested.
class LivePhysicsSession {
public:
    void invalidate(bool reset);
    // The scene's frame rate; the simulation steps 1/rate seconds per frame.
    void setFrameRate(int rate);
    int frameRate() const { return m_frameRate; }

    bool dirty() const { return m_dirty; }
    bool resetRequested() const { return m_resetRequested; }

private:
    bool m_dirty = false;
    bool m_resetRequested = false;
    int m_frameRate = 12;
};
