#pragma once

#include <algorithm>
#include <vector>

// The registration an interface to a view shares: every implementation
// registers while it lives, and services ask the most recent one. There is
// one view of each kind per window; none in tests without a window.
template <class View> class LiveView {
public:
    static View* current() { return views().empty() ? nullptr : views().back(); }

    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

protected:
    LiveView() { views().push_back(static_cast<View*>(this)); }
    ~LiveView() { std::erase(views(), static_cast<View*>(this)); }

private:
    static std::vector<View*>& views() {
        static std::vector<View*> live;
        return live;
    }
};
