/*
 * Picks one of two resource files, read when first drawn or measured.
 */
#include "widgets/EyeIcon.h"
#include "widgets/DeferredIcon.h"

QIcon eyeIcon(bool open) {
    return deferredIcon(open ? QStringLiteral(":/Resources/onionskin_eye_open.svg")
                             : QStringLiteral(":/Resources/onionskin_eye_closed.svg"));
}
