#include "core/UnavailableCommand.h"

#include "core/Director.h"

#include <QCoreApplication>

void reportUnavailableCommand(Director& director, const QString& command) {
    director.showTransientStatus(
        QCoreApplication::translate("Director", "%1 is not available in this version.")
            .arg(command),
        4000);
}
