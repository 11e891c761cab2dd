/*
 * Carries anchor changes on a stroke over to the morph data, so that the rest chain, the changes
 * stored in the stops and the live chain keep the same number of spans. Hooks installed by the
 * service report single insertions and removals, which are passed to insertMorphAnchor and
 * removeMorphAnchor. A stroke whose chain was replaced as a whole is handled by
 * alignLiveSpansWithBase, which plans splits for both chains and applies them. With a session open
 * the rest shape is morphBaseDrawing; otherwise it is the edited drawing itself.
 */
#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "morphs/MorphService.h"

#include <QDebug>

#include <algorithm>

// Keeps the rest drawing, the stops and the live drawing in step when a
// stroke gains anchors or is replaced by a differently divided chain.

namespace {

// The pointer leads into the frame's own vectors and lasts only until its figures or segments are
// added, removed or moved.
Segment* segmentIn(Frame& frame, int figureId, int segmentId) {
    Figure* figure = frame.findFigure(figureId);
    if (!figure)
        return nullptr;
    for (Segment& segment : figure->segments)
        if (segment.id == segmentId)
            return &segment;
    return nullptr;
}

DrawingStroke* strokeWithId(Segment& segment, const QString& id) {
    for (DrawingStroke& stroke : segment.drawingStrokes)
        if (stroke.strokeId == id)
            return &stroke;
    return nullptr;
}

// Splits a chain by a plan listed from its end: a second split of one span
// lands in the first piece, at its parameter on that piece.
template <typename Split> void applySplits(const SpanSplits& splits, Split split) {
    // No span has index -1, so the first split is used as it stands.
    int lastSpan = -1;
    double lastT = 1.0;
    for (const auto& [span, t] : splits) {
        // After a split at 0.75 the first piece covers 0 to 0.75 of the span, so a second split at
        // 0.25 lies at 0.25 / 0.75, about 0.333, on that piece. Working from the end also leaves
        // the indexes of earlier spans valid.
        const double onPiece = span == lastSpan && lastT > MorphEpsilon ? t / lastT : t;
        split(span, onPiece);
        lastSpan = span;
        lastT = t;
    }
}

void log(const QString& line) {
    if (morphDebugEnabled())
        qDebug().noquote() << QStringLiteral("[morph] ") + line;
}

} // namespace

// The hooks capture this, so clearStrokeHooks has to run before the service is destroyed.
void MorphService::installStrokeHooks() {
    setStrokeEditGuard([this] { return hasMorphChannels(); });
    // The parameter travels by reference: if the split is clamped, the caller gets the adjusted
    // value and can cut the live stroke at the same place.
    setAnchorInsertHook([this](int figureId, int segmentId, int strokeIndex, int holeIndex,
                               int spanIndex, double& t) {
        return propagateMorphSpanSplit(figureId, segmentId, strokeIndex, holeIndex, spanIndex, t);
    });
    setAnchorRemoveHook(
        [this](int figureId, int segmentId, int strokeIndex, int holeIndex, int joint) {
            return propagateMorphAnchorRemoval(figureId, segmentId, strokeIndex, holeIndex, joint);
        });
}

void MorphService::clearStrokeHooks() {
    setStrokeEditGuard({});
    setAnchorInsertHook({});
    setAnchorRemoveHook({});
}

// Returns false only while a session is open. A segment or stroke that is not found means there is
// nothing to update and gives true.
bool MorphService::propagateMorphAnchorRemoval(int figureId, int segmentId, int strokeIndex,
                                               int holeIndex, int joint) {
    // The session's blend is on show: the stops cannot follow the live drawing.
    if (morphSessionOpen)
        return false;
    Frame* drawing = editedMorphDrawing();
    Segment* segment = drawing ? segmentIn(*drawing, figureId, segmentId) : nullptr;
    if (!segment || strokeIndex < 0 || strokeIndex >= int(segment->drawingStrokes.size()))
        return true;
    // Has to run while the stroke still has the joint, as the stored changes are matched by the
    // old span count. The stroke itself is only read.
    removeMorphAnchor(segment->drawingStrokes[std::size_t(strokeIndex)], drawing->morphChannels,
                      figureId, segmentId, holeIndex, joint);
    log(QStringLiteral("anchor removal propagated | figure %1 segment %2 stroke %3 joint %4")
            .arg(figureId)
            .arg(segmentId)
            .arg(strokeIndex)
            .arg(joint));
    return true;
}

bool MorphService::propagateMorphSpanSplit(int figureId, int segmentId, int strokeIndex,
                                           int holeIndex, int spanIndex, double& t) {
    // An open session belongs to one drawing; on another one its rest shape would not match the
    // stroke.
    if (morphSessionOpen && !onSessionDrawing())
        return false;
    Frame* drawing = editedMorphDrawing();
    Segment* segment = drawing ? segmentIn(*drawing, figureId, segmentId) : nullptr;
    if (!segment || strokeIndex < 0 || strokeIndex >= int(segment->drawingStrokes.size()))
        return false;
    const DrawingStroke& live = segment->drawingStrokes[std::size_t(strokeIndex)];
    // Stops refer to strokes by id, so a stroke without one cannot be matched.
    if (live.strokeId.isEmpty())
        return false;
    DrawingStroke copy;
    DrawingStroke* target = nullptr;
    if (morphSessionOpen) {
        // The stops hold differences from the rest shape, and during a session that shape is in
        // morphBaseDrawing, while the live stroke shows a blend. So the rest stroke is the one to
        // split.
        Segment* base = segmentIn(morphBaseDrawing, figureId, segmentId);
        target = base ? strokeWithId(*base, live.strokeId) : nullptr;
        if (!target)
            return false;
    } else {
        // The drawing's own stroke is split by the caller.
        copy = live;
        target = &copy;
    }
    const QString id = live.strokeId;
    if (!insertMorphAnchor(*target, drawing->morphChannels, figureId, segmentId, holeIndex,
                           spanIndex, t, true))
        return false;
    // The blend on show gains the anchor as the live stroke does.
    if (morphSessionOpen)
        shownBlend = blendedMorphFrame(morphSliderValues);
    log(QStringLiteral("span split propagated | figure %1 segment %2 stroke %3 span %4 t %5")
            .arg(figureId)
            .arg(segmentId)
            .arg(id)
            .arg(spanIndex)
            .arg(t));
    return true;
}

void MorphService::alignLiveSpansWithBase() {
    // Called ahead of the checks, so it runs even when there turns out to be nothing to align.
    const QString forced = takeLastReplacedStrokeId();
    Frame* drawing = editedMorphDrawing();
    if (!morphSessionOpen || !onSessionDrawing() || !drawing)
        return;
    for (Figure& figure : drawing->figures) {
        Figure* baseFigure = morphBaseDrawing.findFigure(figure.id);
        if (!baseFigure)
            continue;
        for (Segment& segment : figure.segments) {
            if (segment.drawingStrokes.empty())
                continue;
            Segment* baseSegment = segmentIn(morphBaseDrawing, figure.id, segment.id);
            if (!baseSegment)
                continue;
            for (DrawingStroke& stroke : segment.drawingStrokes) {
                DrawingStroke* base = stroke.strokeId.isEmpty()
                                          ? nullptr
                                          : strokeWithId(*baseSegment, stroke.strokeId);
                if (!base)
                    continue;
                // Only the stroke that was just replaced is forced: equal counts do not show that
                // its spans still start at the same place or run the same way.
                const bool force = !forced.isEmpty() && forced == stroke.strokeId;
                // Hole index -1 stands for the stroke's outer chain.
                alignMorphSpans(figure.id, segment.id, -1, *base, stroke.cubics, stroke.closed,
                                drawing->morphChannels, force);
                // Contours are paired by index, and those that only one side has are left out.
                const std::size_t holes = std::min(stroke.holes.size(), base->holes.size());
                for (std::size_t h = 0; h < holes; ++h)
                    alignMorphSpans(figure.id, segment.id, int(h), *base, stroke.holes[h], true,
                                    drawing->morphChannels, force);
            }
        }
    }
}

// Returns true when the chains end with equal span counts after work was done. False also covers
// the case where nothing was needed: an empty chain, or equal counts without force.
bool MorphService::alignMorphSpans(int figureId, int segmentId, int holeIndex,
                                   DrawingStroke& baseStroke, std::vector<ThickCubic>& live,
                                   bool closed, std::vector<MorphChannel>& channels, bool force) {
    if (holeIndex >= int(baseStroke.holes.size()))
        return false;
    std::vector<ThickCubic>& base =
        holeIndex >= 0 ? baseStroke.holes[std::size_t(holeIndex)] : baseStroke.cubics;
    if (base.empty() || live.empty() || (base.size() == live.size() && !force))
        return false;
    const QString where = QStringLiteral("| figure %1 segment %2 stroke %3")
                              .arg(figureId)
                              .arg(segmentId)
                              .arg(baseStroke.strokeId);
    // Rest spans are split through insertMorphAnchor so that the stops' changes are divided along
    // with them. The live chain has no stored changes and is split directly.
    const auto splitBase = [&](int span, double t) {
        return insertMorphAnchor(baseStroke, channels, figureId, segmentId, holeIndex, span, t,
                                 false);
    };
    SpanSplits baseSplits, liveSplits;
    int rotation = 0;
    bool reversed = false;
    const bool planned =
        planSpanAlignment(base, live, closed, force, baseSplits, liveSplits, rotation, reversed);
    // The live chain must be turned before it is split, because the planned live splits count
    // spans on the turned chain. A forced stroke is turned even when no split plan was found.
    if (planned || force) {
        if (rotation != 0 || reversed)
            orientCubicChain(live, rotation, reversed);
    }
    if (planned) {
        applySplits(baseSplits, splitBase);
        applySplits(liveSplits, [&](int span, double t) { insertAnchorInChain(live, span, t); });
        QString line = QStringLiteral("aligned spans %1 | now %2 vs %3")
                           .arg(where)
                           .arg(base.size())
                           .arg(live.size());
        if (reversed)
            line += QStringLiteral(" | live reversed");
        if (rotation != 0)
            line += QStringLiteral(" | live rotated %1").arg(rotation);
        log(line);
        // base refers to the stroke's own vector, so its size here already includes the splits.
        return base.size() == live.size();
    }
    const QString miss = QStringLiteral("could not align spans %1 | base %2 live %3");
    // Without force, a miss leaves both chains as they were.
    if (base.size() != live.size() && !force) {
        log(miss.arg(where).arg(base.size()).arg(live.size()));
        return false;
    }
    // The replaced stroke must compare: halve the longest spans of the
    // shorter chain until the counts meet.
    for (int splits = 0; splits < 256 && base.size() != live.size(); ++splits) {
        const bool grown = base.size() < live.size()
                               ? splitBase(longestChordCubic(base), 0.5)
                               : insertAnchorInChain(live, longestChordCubic(live), 0.5);
        // The same span would be picked again after a failed split, so trying on would not help.
        if (!grown)
            break;
    }
    if (base.size() == live.size()) {
        log(QStringLiteral("forced equal spans after align miss %1 | now %2")
                .arg(where)
                .arg(base.size()));
        return true;
    }
    log(miss.arg(where).arg(base.size()).arg(live.size()));
    return false;
}
