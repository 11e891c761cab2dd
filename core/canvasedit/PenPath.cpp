#include "core/canvasedit/PenPath.h"

#include "core/Director.h"
#include "tools/PenTool.h"

bool cancelPenPath(Director& director) {
    auto* pen = dynamic_cast<PenTool*>(director.toolObject(17));
    if (!pen || pen->nodes.isEmpty())
        return false;
    pen->clearPath();
    director.updateViewer(false);
    return true;
}
