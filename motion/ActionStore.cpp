#include "motion/MotionLibrary.h"

// The captured actions: until their file store is in, the library offers the
// built-in actions alone.
void MotionLibrary::loadCapturedActions() {}

bool MotionLibrary::removeCapturedAction(const QString&, QString* error) {
    if (error)
        *error = tr("That action is not a captured one.");
    return false;
}
