// Copying a clip, making a used clip unique, and splitting one.
#include "core/Hub.h"

#include "core/FigureIdRenumbering.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/StrokeIdClashes.h"
#include "geometry/Utilities.h"

#include <QLineF>
#include <QTransform>

#include <cmath>
#include <numbers>

// Make Unique gives one placement of a shared clip a copy of its own; Split
// Clip turns a single-frame clip back into figures, placed and shaped where
// its segment showed them.

namespace {

// Whether a segment other than (figureId, segmentId) shows the clip.
bool layersShowClipElsewhere(const std::vector<Layer>& layers, int clipId, int figureId,
                             int segmentId) {
    // The figure and segment ids together name one placement, so the same pair in another key or
    // layer does not count as a second use. Any other segment with the clip's id does, even inside
    // the same figure.
    for (const Layer& layer : layers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                for (const Segment& segment : figure.segments)
                    if (segment.segGroupId == clipId &&
                        (figure.id != figureId || segment.id != segmentId))
                        return true;
    return false;
}

// The selected clip segment in the current key: figure and segment index.
struct ClipSegmentChoice {
    Frame* key = nullptr;
    Figure* figure = nullptr;
    int segmentIndex = -1;
    Segment& segment() const { return figure->segments[std::size_t(segmentIndex)]; }
};

// Fills the choice step by step and stops at the first miss, so a caller can get a figure with
// segmentIndex -1. It does not check that the segment shows a clip; both callers find that out
// when getGroupIndex gives a negative index.
ClipSegmentChoice selectedClipSegment(Hub& hub) {
    const SelectionService& selection = hub.selection();
    ClipSegmentChoice choice;
    if (selection.selectedFigureIds.size() != 1)
        return choice;
    choice.key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    choice.figure =
        choice.key ? choice.key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    choice.segmentIndex =
        choice.figure ? choice.figure->segmentIndex(selection.selectedSegment) : -1;
    return choice;
}

// Clip units to scene units for a clip shown on a segment.
class ClipPlacementMap {
public:
    // Lays the clip's image line, from a to a + h in centred clip units, onto the segment's line
    // from p0 to p1. With side 200, an image line from (0.5, 1) to (0.5, 0) gives a = (0, 100) and
    // h = (0, -200); on a segment from (0, 0) to (100, 0), k is 100 / 200 = 0.5 and the clip's
    // centre lands on (50, 0). The segment's shape must be up to date, since its end points are
    // read here.
    ClipPlacementMap(const Group& clip, const Segment& segment) {
        const double side = std::max(clip.width, clip.length);
        const QPointF a((segment.imageStart().x() - 0.5) * side,
                        (segment.imageStart().y() - 0.5) * side);
        const QPointF h((segment.imageEnd().x() - 0.5) * side - a.x(),
                        (segment.imageEnd().y() - 0.5) * side - a.y());
        const QPointF p0 = segment.shape->start;
        const QPointF p1 = segment.shape->end;
        const QPointF l = p1 - p0;
        const double hLength = std::hypot(h.x(), h.y());
        const double lLength = std::hypot(l.x(), l.y());
        double k = 1.0;
        if (hLength > 0.001 && lLength > 0.001) {
            m_theta = std::atan2(h.y(), h.x());
            // Turning by minus m_turn takes the direction m_theta to the segment's own angle.
            m_turn = m_theta - std::atan2(l.y(), l.x());
            k = lLength / hLength;
        } else {
            // A line of 0.001 or less gives no usable direction or ratio, so the clip's (0, 1)
            // axis is turned to the segment's stored angle and the larger side is fitted to its
            // length. A clip with no size keeps scale 1 instead of dividing by zero.
            m_theta = std::numbers::pi / 2;
            m_turn = m_theta - segment.angle;
            k = side > 0 ? segment.length / side : 1.0;
        }
        m_along = segment.flippedV ? -k : k;
        m_across = std::abs(k) * segment.thickness * (segment.flippedH ? -1.0 : 1.0);
        // With flippedV the negative along factor runs the line backwards: a has to sit on p1 so
        // that a + h comes out at p0.
        const QPointF anchor = segment.flippedV ? p1 : p0;
        m_shift = anchor - local(a);
    }

    QPointF operator()(QPointF p) const { return m_shift + local(p); }
    // R(M(p)): the mapping without the shift, for vectors.
    QPointF local(QPointF p) const {
        // Splits p into parts along and across the image line, scales each by its own factor,
        // joins them again and turns the result onto the segment. Every step is linear, so the
        // difference of two results is the mapped vector between the points.
        const double c = std::cos(m_theta);
        const double s = std::sin(m_theta);
        const double along = m_along * (p.x() * c + p.y() * s);
        const double across = m_across * (p.y() * c - p.x() * s);
        const QPointF q(along * c - across * s, along * s + across * c);
        const double cu = std::cos(m_turn);
        const double su = std::sin(m_turn);
        return QPointF(q.x() * cu + q.y() * su, q.y() * cu - q.x() * su);
    }
    double along() const { return m_along; }

private:
    double m_theta = 0.0;
    double m_turn = 0.0;
    double m_along = 1.0;
    double m_across = 1.0;
    QPointF m_shift;
};

} // namespace

// Duplicates the clip under a fresh id and gives its figures new ids from the shared counter. The
// figures are rebuilt after the renumbering because buildFigure is told which one to build by id.
// The copy is only returned; the caller adds it to the hub's groups.
Group ClipService::copiedClip(const Group& clip) {
    Group copy = clip;
    copy.id = nextClipId();
    copy.path = QStringLiteral("");
    std::map<int, int> idMap;
    renumberFigureIds(
        copy.clipLayers, idMap, [this] { return m_hub.utilities->nextFigureId(); }, [](Figure&) {});
    for (Layer& layer : copy.clipLayers)
        for (auto& [key, frame] : layer.frames)
            for (const int id : frame.figureIds())
                m_hub.buildFigure(frame, 0, id);
    return copy;
}

void ClipService::makeUniqueClip() {
    PlaybackService& playback = m_hub.playback();
    if (m_hub.isValidLayer(m_hub.currentLayer) &&
        !m_hub.layers[std::size_t(m_hub.currentLayer)].hasFrame(playback.playhead)) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    const ClipSegmentChoice choice = selectedClipSegment(m_hub);
    if (choice.segmentIndex < 0)
        return;
    const int figureId = choice.figure->id;
    const int segmentId = choice.segment().id;
    const int clipId = choice.segment().segGroupId;
    const int index = getGroupIndex(clipId);
    if (index < 0)
        return;
    // Uses are looked for in three places: the layers on the canvas, the scene layers set aside
    // during a clip edit, and the contents of other clips. The clip's own layers are left out.
    bool shared = layersShowClipElsewhere(m_hub.layers, clipId, figureId, segmentId);
    if (!shared && clipEditActive)
        shared = layersShowClipElsewhere(clipEditSceneLayers, clipId, figureId, segmentId);
    for (const Group& other : m_hub.groups)
        shared = shared || (other.id != clipId &&
                            layersShowClipElsewhere(other.clipLayers, clipId, figureId, segmentId));
    const std::vector<Group> before = m_hub.groups;
    // Reads the group list as it stands when called, so the edit to m_hub.groups must be complete
    // by then.
    const auto record = [this](std::vector<int> keys, std::vector<Frame> framesBefore,
                               std::vector<Frame> framesAfter, const std::vector<Group>& clips) {
        Undo::instance()->addFramesWithState(std::move(keys), std::move(framesBefore),
                                             std::move(framesAfter), m_hub.currentLayer, -1, {},
                                             {});
        Undo::instance()->attachGroups(clips, m_hub.groups);
        tellOnionSkinsChanged();
        m_hub.updateProperties();
        m_hub.redrawCanvasAndTimeline();
        m_hub.markModified(layerFramesChange(m_hub.currentLayer));
    };
    if (!shared) {
        Group& clip = m_hub.groups[std::size_t(index)];
        if (clip.path.isEmpty()) {
            m_hub.showTransientStatus(tr("This clip is already unique."), 4000);
            return;
        }
        clip.path = QStringLiteral("");
        // The frame is the same on both sides of this undo entry; the change lies in the attached
        // group lists.
        record({playback.currentKey}, {*choice.key}, {*choice.key}, before);
        m_hub.showTransientStatus(tr("Clip is now unique (disconnected from the library file)."),
                                  4000);
        return;
    }

    Group copy = copiedClip(m_hub.groups[std::size_t(index)]);
    const int copyId = copy.id;
    m_hub.groups.push_back(std::move(copy));
    m_hub.clearGroupCache();

    std::vector<int> keys;
    std::vector<Frame> framesBefore;
    std::vector<Frame> framesAfter;
    // Retargets the placement in every key of this layer, since a key left on the old id would
    // still show the shared clip. Keys where the segment shows a different clip are passed over.
    for (auto& [key, frame] : m_hub.layers[std::size_t(m_hub.currentLayer)].frames) {
        Figure* figure = frame.findFigure(figureId);
        const int at = figure ? figure->segmentIndex(segmentId) : -1;
        if (at < 0 || figure->segments[std::size_t(at)].segGroupId != clipId)
            continue;
        framesBefore.push_back(frame);
        figure->segments[std::size_t(at)].segGroupId = copyId;
        m_hub.buildFigure(frame, m_hub.currentLayer, figureId);
        framesAfter.push_back(frame);
        keys.push_back(key);
        m_hub.updateThumbnail(key);
    }
    // With no key retargeted the copy would be a clip nothing shows, so the saved list is put
    // back.
    if (keys.empty()) {
        m_hub.groups = before;
        m_hub.clearGroupCache();
        return;
    }
    record(keys, framesBefore, framesAfter, before);
    m_hub.showTransientStatus(
        tr("Clip is now unique. Edit Clip will no longer change other instances."), 4000);
}

void ClipService::splitClip() {
    const ClipSegmentChoice choice = selectedClipSegment(m_hub);
    if (!choice.figure)
        return;
    // Brings the figure's shape up to date before it is copied, since ClipPlacementMap reads the
    // segment's end points.
    m_hub.buildFigure(*choice.key, m_hub.currentLayer, choice.figure->id);
    if (choice.segmentIndex < 0)
        return;
    const Figure host = *choice.figure;
    const Segment& segment = host.segments[std::size_t(choice.segmentIndex)];
    const int index = getGroupIndex(segment.segGroupId);
    if (index < 0)
        return;
    const Group& clip = m_hub.groups[std::size_t(index)];
    if (clip.frameCount() != 1 || clip.clipLayers.size() >= 2) {
        showMessage(tr("Only clips with a single frame can be split. Use Edit Clip for "
                       "multi-frame clips."));
        return;
    }
    const Frame content = clip.firstFrame();
    if (content.figures.empty())
        return;
    // True when v is more than 1e-6 away from 1: 1.0000005 passes as unscaled, 1.01 blocks the
    // split.
    const auto unit = [](double v) { return std::abs(v - 1.0) > 1e-6; };
    if (segment.bendy || unit(segment.taperStart()) || unit(segment.taperMiddle()) ||
        unit(segment.taperEnd()) || unit(segment.thickness)) {
        showMessage(tr("This clip can't be split with exact visual fidelity because it has been "
                       "bent, tapered, or has a non-default thickness factor. Reset those on the "
                       "clip's segment first, then split."));
        return;
    }
    const Frame before = *choice.key;
    const ClipPlacementMap place(clip, segment);
    const double along = std::max(std::abs(place.along()), 1e-9);
    Utilities& utilities = *m_hub.utilities;

    Layer placed;
    Frame& figures = placed.frames[0];
    for (const Figure& shown : content.figures) {
        Figure figure = shown;
        figure.setLocation(place(shown.location));
        figure.scale = along * shown.scale;
        for (Segment& part : figure.segments) {
            if (part.polyfillPlaceholder)
                continue;
            // Both ends are measured on shown, which keeps the clip's own geometry while figure is
            // altered part by part. A part without a parent starts at the figure's location.
            const int parentIndex = shown.segmentIndex(part.parent);
            const QPointF from =
                part.parent < 0 || parentIndex < 0
                    ? shown.location
                    : utilities.segmentPosition(shown, shown.segments[std::size_t(parentIndex)]);
            const QPointF to = utilities.segmentPosition(
                shown, shown.segments[std::size_t(shown.segmentIndex(part.id))]);
            const QPointF v = place.local(to) - place.local(from);
            // The figure's scale applies on top of the stored vector, so it is divided out: 30
            // scene units at scale 0.5 are stored as 60. At a scale near zero the vector is kept
            // undivided.
            part.setVector(std::abs(figure.scale) <= 1e-9 ? v : v / figure.scale);
            part.updateAngleAndLength();
            const double span = QLineF(from, to).length();
            if (span > 1e-6) {
                // Compares the part's real stretch with the common scale: 40 clip units drawn 20
                // long at along 0.5 give 20 / 40 / 0.5 = 1, which leaves the thickness as it is.
                const double factor = QLineF(QPointF(), v).length() / span / along;
                if (std::isfinite(factor))
                    part.thickness *= factor;
            }
        }
        if (figureHasDrawingStrokes(figure))
            alignSegmentsToDrawings(figure, &utilities);
        figures.figures.push_back(std::move(figure));
    }
    std::vector<Layer> layers{std::move(placed)};
    std::map<int, int> idMap;
    renumberFigureIds(
        layers, idMap, [&utilities] { return utilities.nextFigureId(); }, [](Figure&) {});
    std::vector<Figure> added = std::move(layers.front().frames.at(0).figures);

    Frame& key = *choice.key;
    Figure& owner = *choice.figure;
    owner.segments.erase(owner.segments.begin() + choice.segmentIndex);
    // Read while owner is still in the list. A host at index 2 that keeps other content has the
    // new figures inserted at 3; one left empty is removed and they take its place at 2.
    int at = key.figureIndex(owner.id);
    if (owner.hasContent()) {
        m_hub.buildFigure(key, m_hub.currentLayer, owner.id);
        ++at;
    } else {
        key.figures.erase(key.figures.begin() + at);
    }
    std::vector<int> ids;
    for (Figure& figure : added) {
        // Another split of the same clip in this key left the same strokes.
        freshenClashingStrokeIds(figure, key.figures);
        ids.push_back(figure.id);
    }
    key.figures.insert(key.figures.begin() + at, added.begin(), added.end());
    // Built only after the insertion, as buildFigure is given the key and an id, not the figure.
    for (const int id : ids)
        m_hub.buildFigure(key, m_hub.currentLayer, id);
    m_hub.selection().pickFigures(ids);
    Undo::instance()->addFramesWithState({m_hub.playback().currentKey}, {before}, {key},
                                         m_hub.currentLayer, -1, {}, {});
    tellOnionSkinsChanged();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
}
