#include "morphs/MorphFromFrames.h"

#include "core/UnavailableCommand.h"

#include <QCoreApplication>

void morphFromFrames(Director& director) {
    reportUnavailableCommand(director,
                             QCoreApplication::translate("Director", "Morph from Frames"));
}
