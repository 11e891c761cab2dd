// A figure's brush, brush texture, line caps and thickness.
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <cmath>

// Works on the current key alone, whatever other keys are selected, and leaves without an undo
// step when the playhead has no key on this layer.
void StyleService::setFigureBrushSettings(StrokeBrushSettings brush) {
    brush.brushIndex = std::max(brush.brushIndex, 0);
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    const int currentKey = m_hub.playback().currentKey;
    const int layer = m_hub.currentLayer;
    Frame* key = keyAt(m_hub.layers, layer, currentKey);
    if (!key)
        return;
    // One copy of the whole key, taken before the loop, lets a single undo step cover every figure
    // changed in it.
    const Frame before = *key;
    for (const int id : m_hub.selection().selectedFigureIds) {
        Figure* figure = key->findFigure(id);
        if (!figure)
            continue;
        figure->brush = brush;
        figure->invalidateRenderCache();
        // The stroke and mesh caches are held outside the figure, by layer and id, so invalidating
        // the figure's render cache does not reach them. All three are dropped before buildFigure
        // so that it does not work from data made with the old brush.
        m_hub.frames().invalidateCachedStrokes(layer, id);
        m_hub.frames().invalidateMeshCache(layer, id);
        m_hub.buildFigure(*key, layer, id, false);
    }
    Undo::instance()->addFrames({currentKey}, {before}, {*key});
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(keyContentChange(layer, currentKey));
}

void StyleService::setFigureBrushTexture(int index) {
    // The index is raised to 0 before the lookup; the brush that comes back has its brushIndex
    // limited again by setFigureBrushSettings.
    setFigureBrushSettings(m_hub.toolSettings().strokeBrushForId(std::max(index, 0)));
}

void StyleService::setCapStyle(int style) {
    // Either form of segment selection, the pairs or the single selectedSegment, keeps the edit to
    // segments. Otherwise every segment of the selected figures gets the style.
    if (!m_hub.selection().selectedSegmentPairs.empty() || m_hub.selection().selectedSegment >= 0) {
        editSegments(m_hub, SegmentRule::SelectedSegment,
                     [this, style](Frame& key, Figure& figure, Segment& segment) {
                         segment.capStyle = style;
                         m_hub.buildFigure(key, m_hub.currentLayer, figure.id, false);
                     });
        return;
    }
    editSelectedFigures(m_hub, [style](Frame&, Figure& figure) {
        for (Segment& segment : figure.segments)
            segment.capStyle = style;
        return true;
    });
}

void StyleService::setAllCapsRound() {
    setCapStyle(Segment::RoundCap);
}

void StyleService::setAllCapsBlock() {
    // The block command stores Segment::SquareCap, while setAllCapsSquare stores Segment::FlatCap,
    // so command names and enum names do not pair up one to one.
    setCapStyle(Segment::SquareCap);
}

void StyleService::setAllCapsSquare() {
    setCapStyle(Segment::FlatCap);
}

void StyleService::changeThickness(double value, bool dragging) {
    if (nothingSelected(m_hub))
        return;
    // A thickness that is not a finite number or below 0 cannot be drawn and
    // would be saved as such: nothing is written for it, or 0.
    const bool finite = std::isfinite(value);
    // A value of -3 becomes 0 here, but std::max lets NaN and positive infinity through, which is
    // why finite is tested separately before each write.
    const double thickness = std::max(value, 0.0);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const auto writeSegment = [&](Figure& figure, Segment& segment) {
        if (finite)
            segment.thickness = thickness;
        // The path is computed after the thickness is stored, so it is built from the new value.
        // For a value that is not finite it is rebuilt from the old thickness.
        segment.setShape(shapes.segmentPath(figure, segment));
        figure.invalidateRenderCache();
    };
    const SelectionService& selection = m_hub.selection();
    // The lambda handles one key per call, so a return inside it ends the work on that key and not
    // the whole command. Selected pairs come first, then the single selected segment, then the
    // figures.
    dragSelectedKeys(m_hub, dragging, [&](Frame& key) {
        if (!selection.selectedSegmentPairs.empty()) {
            for (const auto& [figureId, segmentId] : selection.selectedSegmentPairs) {
                Figure* figure = key.findFigure(figureId);
                const int index = figure ? figure->segmentIndex(segmentId) : -1;
                if (index >= 0)
                    writeSegment(*figure, figure->segments[std::size_t(index)]);
            }
            return;
        }
        for (const int id : selection.selectedFigureIds) {
            Figure* figure = key.findFigure(id);
            if (!figure)
                continue;
            if (selection.selectedSegment >= 0) {
                const int index = figure->segmentIndex(selection.selectedSegment);
                // This figure does not own the selected segment, so the search moves on to the
                // next one. The first figure that has it takes the thickness and ends the work on
                // this key.
                if (index < 0)
                    continue;
                writeSegment(*figure, figure->segments[std::size_t(index)]);
                return;
            }
            // A figure made of a placed clip takes it on the clip's segment.
            if (!figure->segments.empty() && figure->segments.front().segGroupId >= 0) {
                writeSegment(*figure, figure->segments.front());
                return;
            }
            if (finite)
                figure->thickness = thickness;
            figure->invalidateRenderCache();
            m_hub.buildFigure(key, m_hub.currentLayer, id, false);
        }
    });
}
