#pragma once

#include <memory>
#include <utility>

// A feature service the hub holds but does not build. The program's
// composition makes it where its class is complete and hands the hub the way
// to delete it, so core/ names the class without including its header.
template <class S> struct FeatureDeleter {
    void (*destroy)(S*) = nullptr;
    void operator()(S* service) const { destroy(service); }
};

template <class S> using FeatureOwner = std::unique_ptr<S, FeatureDeleter<S>>;

template <class S, class... Args> FeatureOwner<S> makeFeature(Args&&... args) {
    return FeatureOwner<S>(new S(std::forward<Args>(args)...),
                           FeatureDeleter<S>{[](S* service) { delete service; }});
}
