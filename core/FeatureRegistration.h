#pragma once

#include <QtGlobal>

// The interface of a feature that the program's composition hands the scene
// services. Asking for it before the composition registered one stops with a
// message naming the feature, instead of a call through a null pointer.
template <class Services> class FeatureRegistration {
public:
    static Services& get(const char* feature) {
        if (!s_registered)
            qFatal("The scene asked for %s before the program's composition registered it",
                   feature);
        return *s_registered;
    }
    static void set(Services* services) { s_registered = services; }

private:
    static inline Services* s_registered = nullptr;
};
