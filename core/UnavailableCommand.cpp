/*
 * Fills the command in after translating the sentence, so one translation serves all commands.
 */
#include "core/UnavailableCommand.h"

#include "core/Hub.h"

#include <QCoreApplication>

void reportUnavailableCommand(Hub& hub, const QString& command) {
    hub.showTransientStatus(
        QCoreApplication::translate("Director", "%1 is not available on this platform.")
            .arg(command),
        4000);
}
