#pragma once

class QPaintDevice;

// Registers a nested group or figure target as the padded target while its
// content is drawn: the view transform adds the canvas pad for that device.
// Releasing lowers the depth again (never below 0); at 0 no device is
// registered, otherwise the enclosing target's device is registered again.
class GroupFboDepthGuard {
public:
    GroupFboDepthGuard(int& depth, QPaintDevice*& device, QPaintDevice* target, bool armed)
        : depth(depth)
        , device(device)
        , previous(device)
        , armed(armed) {
        if (!armed)
            return;
        ++depth;
        device = target;
    }
    ~GroupFboDepthGuard() { release(); }
    GroupFboDepthGuard(const GroupFboDepthGuard&) = delete;
    GroupFboDepthGuard& operator=(const GroupFboDepthGuard&) = delete;

    void release() {
        if (!armed)
            return;
        armed = false;
        if (depth <= 0)
            return;
        --depth;
        device = depth == 0 ? nullptr : previous;
    }

private:
    int& depth;
    QPaintDevice*& device;
    QPaintDevice* previous;
    bool armed;
};
