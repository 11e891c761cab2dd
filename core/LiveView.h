#pragma once

#include <algorithm>
#include <vector>

// The registration an interface to a view shares: every implementation
// registers while it lives, and services ask the most recent one. There is
// one view of each kind per window; none in tests without a window.
template <class View> class LiveView {
public:
    // Cast only here, once the view is whole: while the base is built or
    // torn down the object is not yet, or no longer, a View.
    static View* current() {
        return views().empty() ? nullptr : static_cast<View*>(views().back());
    }
    // Every live one, the earliest first.
    static std::vector<View*> all() {
        std::vector<View*> live;
        for (LiveView* view : views())
            live.push_back(static_cast<View*>(view));
        return live;
    }

    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

protected:
    LiveView() { views().push_back(this); }
    ~LiveView() { std::erase(views(), this); }

private:
    static std::vector<LiveView*>& views() {
        static std::vector<LiveView*> live;
        return live;
    }
};
