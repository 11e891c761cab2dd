#include "core/motion/FaceBuildServices.h"

#include <QtGlobal>

namespace {

FaceBuildServices* registered = nullptr;

} // namespace

FaceBuildServices& faceBuildServices() {
    if (!registered)
        qFatal("The motion service asked for lip sync before the program's composition "
               "registered it");
    return *registered;
}

void setFaceBuildServices(FaceBuildServices* services) {
    registered = services;
}
