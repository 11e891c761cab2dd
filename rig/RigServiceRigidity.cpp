// Painting rigidity on the target host's picture.
#include "core/Hub.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"
#include "rig/SkinKeys.h"

#include <algorithm>
#include <cmath>

namespace {

// The quads of the last painted grid as the canvas drew it, and their key.
struct RigidityQuadCache {
    std::uint64_t key = 0;
    // Needed beside the key, because a computed hash could also be 0, the key's starting value.
    bool filled = false;
    std::vector<QPointF> quads;
};

// The cache is shared by all callers in the process and holds the quads of one host, so drawing
// another painted host replaces them.
RigidityQuadCache& quadCache() {
    static RigidityQuadCache cache;
    return cache;
}

} // namespace

// Painting and adding bones exclude each other. The other mode's fields and button are cleared
// right here, just as setAddBoneMode clears these.
void RigService::setRigidityPaintMode(bool on) {
    rigidityPaintMode = on;
    if (!on)
        brushCursorShown = false;
    if (on && addBoneMode) {
        addBoneMode = false;
        rubberBand.shown = false;
        if (ToolOptionsView* bar = ToolOptionsView::current())
            bar->setAddBoneChecked(false);
    }
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->setRigidityPaintState(on, rigidityErase, rigidityBrushSize);
    m_hub.redrawCanvasAndTimeline();
}

// Limits the size to 8 to 160, so 200 is stored as 160, and redraws only if the brush is visible.
void RigService::setRigidityBrushSize(double size) {
    rigidityBrushSize = std::clamp(size, 8.0, 160.0);
    if (brushCursorShown)
        m_hub.redrawCanvasAndTimeline();
}

void RigService::setRigidityCursor(QPointF point) {
    brushCursorShown = true;
    brushCursor = point;
    m_hub.redrawCanvasAndTimeline();
}

// Applies one dab and returns whether the point hit the picture. The brush cursor follows the
// point even on a miss, which is why both ways out redraw.
bool RigService::paintRigidityAt(QPointF point, bool rebuildLattice) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!m_hub.utilities || !targetOnCurrentKey(figure, host))
        return false;
    // Built at the start of a stroke and reused for its later points, which spares a rebuild on
    // each pointer move.
    if (rebuildLattice || !lattice.valid)
        lattice.build(*this, *figure, *host, m_hub.utilities);
    brushCursorShown = true;
    brushCursor = point;
    double u = 0.0, v = 0.0;
    if (!lattice.locate(point, std::max(1e-6, lattice.scale) * rigidityBrushSize, u, v)) {
        m_hub.redrawCanvasAndTimeline();
        return false;
    }
    // Comes after the hit test, so a miss leaves the host's bones and paint as they were.
    ensureOwnBone(*host);
    const SkinPictureSpace& space = lattice.space;
    // Dividing by the picture's size turns the brush into fractions per axis: a size of 40 on a
    // 400 by 200 picture gives 0.1 across and 0.2 down. The floor of 1 keeps the divisor above
    // zero.
    const double width = std::max(1.0, space.centred ? space.size : space.width);
    const double height = std::max(1.0, space.centred ? space.size : space.height);
    paintRigidity(host->editRigidity(), u, v, rigidityBrushSize / width, rigidityBrushSize / height,
                  rigidityErase ? 0 : 1);
    m_hub.redrawCanvasAndTimeline();
    return true;
}

// The rig edit opens before the first dab so that its copies hold the unpainted state. It stays
// open on return, even after a miss, until it is committed or dropped.
bool RigService::beginRigidityStroke(QPointF point) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!m_hub.utilities || !targetOnCurrentKey(figure, host))
        return false;
    beginRigEdit();
    return paintRigidityAt(point, true);
}

bool RigService::continueRigidityStroke(QPointF point) {
    return paintRigidityAt(point, false);
}

// Returns the brush circle and the painted cells independently: the circle needs paint mode and a
// cursor, the cells only some paint.
RigBrushOverlay RigService::rigidityOverlay() const {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const Utilities* utilities = m_hub.utilities;
    if (m_hub.tools().activeTool != ToolId::Bind || !utilities || !targetOnCurrentKey(figure, host))
        return {};
    RigBrushOverlay overlay;
    const SkinPictureSpace space = pictureSpaceOf(*host);
    if (rigidityPaintMode && brushCursorShown) {
        const SkinSimilarity similarity = hostSimilarity(*figure, *host, space);
        // Without a usable similarity the figure's scale is used, floored at 1e-6 so that the
        // radius stays positive.
        const double s = similarity.valid && similarity.scale > 1e-8
                             ? similarity.scale
                             : std::max(1e-6, std::abs(figure->scale));
        overlay.brushShown = true;
        overlay.brushMode = rigidityErase ? 1 : 0;
        overlay.brushCentre = brushCursor;
        overlay.brushRadius = s * rigidityBrushSize;
    }
    if (!rigidityGridHasPaint(host->rigidity()))
        return overlay;
    std::vector<SkinBone> poses;
    std::uint64_t key = hashGrid48(host->rigidity());
    // Paint, pose and bind data all go into the key, so a change in any of them leads to new
    // quads.
    if (computeSkinBonePoses(*figure, *host, space, utilities, poses))
        key ^= skinPoseHash(poses) ^ skinBindHash(poses, host->flippedH, host->flippedV);
    // The ids keep hosts with equal paint and pose apart: figure 1 flips bit 48 and host 2 flips
    // bit 33.
    key ^= (std::uint64_t(std::uint32_t(figure->id)) << 48) ^
           (std::uint64_t(std::uint32_t(host->id)) << 32);
    RigidityQuadCache& cache = quadCache();
    if (!cache.filled || cache.key != key) {
        PictureLattice cells;
        cells.build(*this, *figure, *host, utilities);
        // Leaves the cache untouched, so the next call tries again, and still returns the brush.
        if (!cells.valid)
            return overlay;
        std::vector<QPointF> quads;
        quads.reserve(std::size_t(RigidityGridSide * RigidityGridSide));
        // A double, because j / side would otherwise be an integer division giving 0.
        const double side = RigidityGridSide;
        for (int i = 0; i < RigidityGridSide; ++i)
            for (int j = 0; j < RigidityGridSide; ++j) {
                if (!host->rigidity()[std::size_t(i * RigidityGridSide + j)])
                    continue;
                // Four corners in order around the cell. The cell at i 1, j 2 spans 2 / side to 3
                // / side across and 1 / side to 2 / side down.
                quads.push_back(cells.pointAt(j / side, i / side));
                quads.push_back(cells.pointAt((j + 1) / side, i / side));
                quads.push_back(cells.pointAt((j + 1) / side, (i + 1) / side));
                quads.push_back(cells.pointAt(j / side, (i + 1) / side));
            }
        cache = {key, true, std::move(quads)};
    }
    overlay.cellQuads = cache.quads;
    return overlay;
}
