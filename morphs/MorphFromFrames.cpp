#include "morphs/MorphFromFrames.h"

#include "core/UnavailableCommand.h"

#include <QCoreApplication>

void morphFromFrames(Hub& director) {
    reportUnavailableCommand(director,
                             QCoreApplication::translate("Director", "Morph from Frames"));
}
