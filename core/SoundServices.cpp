#include "core/SoundServices.h"

#include <QtGlobal>

namespace {

SoundServices* registered = nullptr;

} // namespace

SoundServices& soundServices() {
    if (!registered)
        qFatal("The scene asked for sound before the program's composition registered it");
    return *registered;
}

void setSoundServices(SoundServices* services) {
    registered = services;
}
