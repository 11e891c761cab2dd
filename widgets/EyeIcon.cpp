#include "widgets/EyeIcon.h"

QIcon eyeIcon(bool open) {
    return QIcon(open ? QStringLiteral(":/Resources/onionskin_eye_open.svg")
                      : QStringLiteral(":/Resources/onionskin_eye_closed.svg"));
}
