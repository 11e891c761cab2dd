#include "canvas/PenSample.h"

#include "canvas/TabletPenBackend.h"

#include <QByteArray>

bool nativePenEnabled() {
    return qgetenv("ZELK_NATIVE_PEN") != QByteArrayLiteral("0");
}

PenInputBackend* createPenInputBackend(PointerSink* sink) {
    if (!sink || !nativePenEnabled())
        return nullptr;
    // Pens arrive here as Qt's tablet events: they are read application-wide.
    return new TabletPenBackend(sink);
}
