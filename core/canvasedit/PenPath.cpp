#include "core/canvasedit/PenPath.h"

#include "core/Director.h"
#include "core/UnavailableCommand.h"
#include "tools/PenTool.h"

#include <QCoreApplication>

bool cancelPenPath(Director& director) {
    auto* pen = dynamic_cast<PenTool*>(director.toolObject(17));
    if (!pen || pen->nodes.isEmpty())
        return false;
    pen->clearPath();
    director.updateViewer(false);
    return true;
}

bool commitPenPath(Director& director) {
    auto* pen = dynamic_cast<PenTool*>(director.toolObject(17));
    if (!pen || pen->nodes.size() < 2)
        return false;
    // Pen paths do not become strokes in this version; the nodes stay for Esc.
    reportUnavailableCommand(director,
                             QCoreApplication::translate("Director", "Finishing a pen path"));
    return true;
}
