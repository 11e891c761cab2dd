#include "core/UnavailableCommand.h"

#include "core/Hub.h"

#include <QCoreApplication>

void reportUnavailableCommand(Hub& director, const QString& command) {
    director.showTransientStatus(
        QCoreApplication::translate("Director", "%1 is not available on this platform.")
            .arg(command),
        4000);
}
