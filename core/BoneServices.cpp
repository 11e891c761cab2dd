#include "core/BoneServices.h"

#include <QtGlobal>

namespace {

BoneServices* registered = nullptr;

} // namespace

BoneServices& boneServices() {
    if (!registered)
        qFatal("The scene asked for the rig before the program's composition registered it");
    return *registered;
}

void setBoneServices(BoneServices* services) {
    registered = services;
}
