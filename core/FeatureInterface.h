#pragma once

#include <QtGlobal>

// The feature behind an interface the scene services call: the program's
// composition registers it, and a call before that stops with a message
// naming the feature, as a hub reached without its composition does.
template <class Interface> class FeatureInterface {
public:
    static Interface& get(const char* feature) {
        if (!registered)
            qFatal("The scene asked for %s before the program's composition registered it",
                   feature);
        return *registered;
    }
    static void set(Interface* services) { registered = services; }

private:
    static inline Interface* registered = nullptr;
};
