#include "canvas/PenSample.h"

#include <QByteArray>

bool nativePenEnabled() {
    return qgetenv("ZELK_NATIVE_PEN") != QByteArrayLiteral("0");
}

PenInputBackend* createPenInputBackend(PointerSink* sink) {
    if (!sink || !nativePenEnabled())
        return nullptr;
    // Pens arrive as QTabletEvents here: there are no pointer messages to
    // read, and the canvas takes the tablet events itself.
    return nullptr;
}
