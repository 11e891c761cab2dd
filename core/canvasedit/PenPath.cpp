/*
 * Ends the pen tool's unfinished path, either by dropping it or by turning its nodes into one
 * cubic stroke handed to the canvas input. Both functions return false before touching anything
 * when there is no path to act on.
 */
#include "core/canvasedit/PenPath.h"

#include "core/Director.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "geometry/CubicFitting.h"
#include "tools/PenTool.h"

bool cancelPenPath(Director& director) {
    auto* pen = dynamic_cast<PenTool*>(director.tools().toolObject(17));
    if (!pen || pen->nodes.isEmpty())
        return false;
    pen->clearPath();
    director.updateViewer(false);
    return true;
}

bool commitPenPath(Director& director) {
    auto* pen = dynamic_cast<PenTool*>(director.tools().toolObject(17));
    if (!pen || pen->nodes.size() < 2)
        return false;
    // The pieces and the closed flag are read out before clearPath drops the path.
    const std::vector<CubicPiece> pieces = pen->pieces();
    const bool closed = pen->closing;
    std::vector<FittedCubic> cubics;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const CubicPiece& piece = pieces[i];
        // Each piece gets an equal share of 0..1, whatever its length: of four pieces, the second
        // runs from 0.25 to 0.5.
        cubics.push_back({piece.start, piece.control1, piece.control2, piece.end,
                          double(i) / double(pieces.size()),
                          double(i + 1) / double(pieces.size())});
    }
    pen->clearPath();
    director.canvasInput().addCubicStroke(cubics, {}, {}, {}, closed);
    director.updateViewer(false);
    return true;
}
