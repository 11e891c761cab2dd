// Where a character's parts sit: their handle points and links, the groups
// they are assembled from, and moving, turning and normalising them.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/clips/CharacterAssembly.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipArtBounds.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/Utilities.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

// Turns the stored offsets of the parts and the handles of their clips into bones, and infers from
// these, anew on each call, how the handles link up; no link is stored here. The frame helpers
// shift or rotate a frame's figures in place and then have them built again. Normalising first
// commits the part being edited, then measures the parts, and only then refits clips, because
// placing handles needs the centre of the whole character. Part indices count into the active
// character's parts, while clips are found by id in the hub's groups.
int CharacterService::characterPlaceholderReach() const {
    const int reach = m_hub.toolSettings().placeholderReach;
    // The setting is a percentage with inclusive bounds: 50 and 500 pass, while 0 or 501 gives
    // 100, which the callers divide by 100.0 into a factor of 1.
    return reach < 50 || reach > 500 ? 100 : reach;
}

void CharacterService::setCharacterPartOffset(int partIndex, QPointF offset) {
    Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return;
    CharacterPart& part = character->parts[std::size_t(partIndex)];
    if (part.offset == offset)
        return;
    part.offset = offset;
    m_hub.markModified(sceneFramesChange());
    tellPictureChanged();
}

bool CharacterService::characterPartHandlePoints(int partIndex, QPointF& start,
                                                 QPointF& end) const {
    const Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return false;
    const CharacterBone bone =
        characterBoneForPart(character->parts[std::size_t(partIndex)], partIndex, m_hub.groups);
    if (!bone.valid)
        return false;
    start = bone.start;
    end = bone.end;
    return true;
}

namespace {

// Shared by the two accessors below. Without a character both outputs stay as passed in, which is
// empty for these callers.
void inferActiveAssembly(const Character* character, int activePart,
                         const std::vector<Group>& clips, double reachFactor,
                         std::vector<CharacterHandleLink>& links, std::vector<int>& groups) {
    if (!character)
        return;
    std::vector<CharacterBone> bones(character->parts.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // A hidden part that is not the active one still takes a slot, holding just its index, so
        // bone i stays part i in the inferred links and groups.
        bones[i].partIndex = int(i);
        if (character->parts[i].visible || int(i) == activePart)
            bones[i] = characterBoneForPart(character->parts[i], int(i), clips);
    }
    inferCharacterAssembly(bones, links, groups, reachFactor);
}

} // namespace

std::vector<CharacterHandleLink> CharacterService::characterHandleLinks() const {
    std::vector<CharacterHandleLink> links;
    std::vector<int> groups;
    inferActiveAssembly(activeCharacter(), m_hub.activeCharacterPart, m_hub.groups,
                        characterPlaceholderReach() / 100.0, links, groups);
    return links;
}

std::vector<int> CharacterService::characterAssemblyGroups() const {
    std::vector<CharacterHandleLink> links;
    std::vector<int> groups;
    inferActiveAssembly(activeCharacter(), m_hub.activeCharacterPart, m_hub.groups,
                        characterPlaceholderReach() / 100.0, links, groups);
    return groups;
}

void CharacterService::offsetFrameFigures(Frame& frame, QPointF delta, bool dropCaches) {
    if (qFuzzyIsNull(delta.x()) && qFuzzyIsNull(delta.y()))
        return;
    for (Figure& figure : frame.figures) {
        figure.setLocation(figure.location + delta);
        if (figureHasDrawingStrokes(figure)) {
            offsetUnanchoredDrawings(figure, delta);
            // With dropCaches false this method leaves the cached shapes, pixmaps and meshes of a
            // drawing alone, though the figures are still built again at the end.
            if (dropCaches) {
                figure.invalidateRenderCache();
                m_hub.frames().invalidateCachedShapes(0, figure.id);
                m_hub.frames().invalidateCachedPixmaps(0, figure.id);
                m_hub.frames().invalidateMeshCache(0, figure.id);
                tellInkMeshesChanged(figure.id);
            }
        }
    }
    // Building waits until the figures have moved. The 0 is the layer index, the same argument for
    // which addActiveCharacterToStage passes its layerIndex.
    for (const int id : frame.figureIds())
        m_hub.buildFigure(frame, 0, id);
}

// The angle is in radians and the pivot is in the same coordinates as the figure locations.
void CharacterService::rotateFrameFigures(Frame& frame, QPointF pivot, double angle) {
    if (std::abs(angle) <= 1e-12)
        return;
    for (Figure& figure : frame.figures) {
        figure.setLocation(pivot + Utilities::rotateVector(angle, figure.location - pivot));
        // A text figure without segments has no vectors to turn, so the turn goes into its
        // rotation, which is in degrees: pi / 2 adds about 90.
        if (figure.segments.empty() && !figure.text().isEmpty())
            figure.rotation += angle * 57.295779513;
        std::vector<int> roots;
        // Just the root vectors are turned in this loop. Their ids are gathered so that the
        // children follow through rotateChildSegments once the loop over the same segments has
        // ended.
        for (Segment& segment : figure.segments) {
            if (segment.parent != -1)
                continue;
            const QPointF vector = Utilities::rotateVector(angle, {segment.dx, segment.dy});
            segment.dx = vector.x();
            segment.dy = vector.y();
            segment.rotatePicture(angle);
            segment.updateAngleAndLength();
            roots.push_back(segment.id);
        }
        for (const int root : roots)
            figure.rotateChildSegments(root, angle);
        if (figureHasDrawingStrokes(figure)) {
            for (Segment& segment : figure.segments)
                if (!segment.drawingStrokes.empty() && !segment.hasDrawingReferenceRect())
                    rotateDrawingStrokes(segment.drawingStrokes, pivot, angle);
            figure.invalidateRenderCache();
            m_hub.frames().invalidateCachedShapes(0, figure.id);
            m_hub.frames().invalidateCachedPixmaps(0, figure.id);
            m_hub.frames().invalidateMeshCache(0, figure.id);
            tellInkMeshesChanged(figure.id);
        }
        if (!figure.fillUnionPath.isEmpty()) {
            QTransform turn;
            // QTransform applies the last call first: a point moves so that the pivot is the
            // origin, turns, and moves back. With the pivot at (10, 0), the point (10, 0) goes to
            // (0, 0), stays there and returns to (10, 0).
            turn.translate(pivot.x(), pivot.y());
            turn.rotateRadians(angle);
            turn.translate(-pivot.x(), -pivot.y());
            figure.fillUnionPath = turn.map(figure.fillUnionPath);
        }
    }
    for (const int id : frame.figureIds())
        m_hub.buildFigure(frame, 0, id);
}

void CharacterService::normalizeCharacterParts() {
    Character* character = activeCharacter();
    if (!character || !m_hub.utilities || !characterWorkspaceActive)
        return;
    // Kept so that the same part is active again at the end. The commit comes before measuring, so
    // that edits in the part view are in the clip when its bounds are taken.
    const int remembered = m_hub.activeCharacterPart;
    if (remembered >= 0 && remembered < int(character->parts.size()))
        commitActiveCharacterPart(false);
    character = activeCharacter();

    struct Measured {
        QRectF art;
        bool unplaced = false;
    };
    std::vector<Measured> measured(character->parts.size());
    QPointF centreSum;
    int centres = 0;
    for (std::size_t j = 0; j < character->parts.size(); ++j) {
        CharacterPart& part = character->parts[j];
        const int clipIndex = m_hub.clips().getGroupIndex(part.clipId);
        if (clipIndex < 0)
            continue;
        const Group& clip = m_hub.groups[std::size_t(clipIndex)];
        // Clip bounds plus the part's offset give board coordinates. Usable bounds refresh the
        // stored ones; otherwise the stored ones serve, and if these are unusable too, the second
        // pass skips the part.
        QRectF art = clipContentBounds(clip, m_hub.utilities).translated(part.offset);
        if (isUsableArtRect(art))
            part.artBounds = art;
        else
            art = isUsableArtRect(part.artBounds) ? part.artBounds : QRectF();
        measured[j] = {art, handlesLookUnplaced(clip, part, art)};
        if (isUsableArtRect(art)) {
            centreSum += art.center();
            ++centres;
        }
    }
    // The plain mean of the art centres, whatever the size of the parts: centres (0, 0) and (10,
    // 20) give (5, 10).
    const QPointF centre = centres > 0 ? centreSum / centres : QPointF();

    bool changed = false;
    for (std::size_t j = 0; j < character->parts.size(); ++j) {
        CharacterPart& part = character->parts[j];
        const int clipIndex = m_hub.clips().getGroupIndex(part.clipId);
        if (clipIndex < 0 || !isUsableArtRect(measured[j].art))
            continue;
        Group& clip = m_hub.groups[std::size_t(clipIndex)];
        // Back to clip coordinates, with the offset as it is now: if two parts show one clip,
        // refitting it for the first may already have changed the offset of the second.
        const QRectF a = measured[j].art.translated(-part.offset);
        const double s = std::max(clip.length, clip.width);
        const double o = s / 2;
        const bool outside =
            a.left() < -o - 1 || a.right() > o + 1 || a.top() < -o - 1 || a.bottom() > o + 1;
        // The box must match the art within 1 unit in width, height and centre. A 10 x 10 box
        // around centred art 12 wide passes the outside test, since 6 is not above 5 + 1, but is a
        // misfit because the widths differ by 2.
        const bool misfit = std::abs(clip.width - a.width()) > 1 ||
                            std::abs(clip.length - a.height()) > 1 ||
                            std::hypot(a.center().x(), a.center().y()) > 1;
        if (!outside && !misfit && !measured[j].unplaced && s > 1e-6)
            continue;
        // Must come before the handles are worked out, because toNormalized and part.offset below
        // have to reflect the refitted box.
        recentreClipOnArt(clip, a);
        part.artBounds = measured[j].art;
        if (!measured[j].unplaced) {
            changed = true;
            continue;
        }
        const QRectF q = a.translated(-a.center());
        // Handles go on the midpoints of the left and right edges when the art is clearly wide,
        // else on those of the top and bottom. Art of 105 x 100 still counts as tall; 106 x 100 is
        // wide.
        const bool wide = q.width() > 1.05 * q.height();
        const QPointF first = wide ? QPointF(q.left(), 0) : QPointF(0, q.top());
        const QPointF second = wide ? QPointF(q.right(), 0) : QPointF(0, q.bottom());
        const auto far = [&](QPointF p) {
            const QPointF d = p + part.offset - centre;
            return std::hypot(d.x(), d.y());
        };
        // The end nearer the character's centre becomes the start, and a tie goes to the left or
        // top end. With the centre at (0, 0), an offset of (100, 0) and art from -20 to 20, the
        // ends lie 80 and 120 away, so the left one starts.
        const bool firstStarts = far(first) <= far(second);
        const QPointF start = clip.toNormalized(firstStarts ? first : second);
        const QPointF end = clip.toNormalized(firstStarts ? second : first);
        const QPointF gap = end - start;
        if (std::hypot(gap.x(), gap.y()) < 0.04 ||
            (clip.handleStart == start && clip.handleEnd == end))
            continue;
        clip.handleStart = start;
        clip.handleEnd = end;
        changed = true;
    }
    m_hub.activeCharacterPart = remembered;
    character->activePart = remembered;
    m_hub.clearGroupCache();
    if (changed)
        m_hub.markModified(sceneFramesChange());
}
