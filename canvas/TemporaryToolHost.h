#pragma once

// The main window's held-key tool switches as the canvas sees them: the pen
// pans with the pan tool and tells the window when that pan used the tool and
// when it ended, so a tool held for a moment switches back at the release.
class TemporaryToolHost {
public:
    virtual ~TemporaryToolHost() = default;
    virtual void noteTemporaryToolUsed() = 0;
    virtual void finishTemporaryTool() = 0;
};
