// Putting the active character on the stage, and the humanoid clip set.
#include "core/Hub.h"

#include "core/MotionServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterAssembly.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The placement in progress: one bone, link and inclusion flag per part.
struct StagePlacement {
    const Utilities& utilities;
    // The vectors run parallel to the character's parts: entry i belongs to part i, including
    // parts that are left out.
    std::vector<CharacterBone> bones;
    std::vector<CharacterHandleLink> links;
    std::vector<bool> included;

    // Accepts any index, so a link's parent can be passed without checking it first; -1 or an
    // index past the end counts as not included.
    bool isIncluded(int part) const {
        return part >= 0 && std::size_t(part) < included.size() && included[std::size_t(part)];
    }
    CharacterHandleLink linkOf(int part) const {
        return std::size_t(part) < links.size() ? links[std::size_t(part)] : CharacterHandleLink();
    }
};

double length(QPointF p) {
    return std::hypot(p.x(), p.y());
}

// The pointer leads into figure.segments, so it must not be used after a segment is appended,
// which may move the storage.
const Segment* segmentById(const Figure& figure, int id) {
    const int at = figure.segmentIndex(id);
    return at < 0 ? nullptr : &figure.segments[std::size_t(at)];
}

// A clip-less, weightless bone that bridges the gap between two parts.
int appendPlaceholderBone(Figure& figure, int parentId, QPointF vector) {
    Segment bone;
    bone.id = Utilities::nextSegmentId(figure);
    bone.parent = parentId;
    bone.setVector(vector);
    bone.updateAngleAndLength();
    bone.thickness = 0;
    bone.fixedAngle = true;
    figure.segments.push_back(bone);
    return bone.id;
}

// Appends the segment for one part, building its parents first by recursion. The map from part to
// segment id stops a part from being built twice and tells children what to attach to. The links
// must lead up to a root without a loop; the caller checks this before calling.
void buildCharacterPartSegment(const StagePlacement& placement, Figure& figure, int part,
                               std::map<int, int>& segments) {
    if (segments.contains(part))
        return;
    const CharacterBone& bone = placement.bones[std::size_t(part)];
    const CharacterHandleLink link = placement.linkOf(part);
    const bool hasParent =
        link.kind != CharacterLinkKind::None && placement.isIncluded(link.parent);
    if (hasParent && !segments.contains(link.parent))
        buildCharacterPartSegment(placement, figure, link.parent, segments);

    // -1 makes the segment a root that starts at the figure's location.
    int attachment = -1;
    // Adds a placeholder from the attach point to the bone's start and makes it the new
    // attachment, so attachment must already name the segment to bridge from. Gaps shorter than 1
    // are dropped.
    const auto bridge = [&](QPointF attachPoint) {
        const QPointF gap = bone.start - attachPoint;
        if (length(gap) >= 1)
            attachment = appendPlaceholderBone(figure, attachment, gap);
    };
    if (hasParent && link.kind == CharacterLinkKind::Joined) {
        attachment = segments.at(link.parent);
    } else if (hasParent && link.kind == CharacterLinkKind::Placeholder) {
        attachment = segments.at(link.parent);
        const Segment* parent = segmentById(figure, attachment);
        bridge(parent ? placement.utilities.segmentPosition(figure, *parent) : figure.location);
    } else if (link.kind == CharacterLinkKind::ParentStart) {
        // Hangs where the parent itself hangs.
        const Segment* parent = hasParent ? segmentById(figure, segments.at(link.parent)) : nullptr;
        // The parent's own parent may be a placeholder made by bridge, which is just as good to
        // hang from. If the parent is a root there is no such segment, and the bridge starts at
        // the figure's location.
        const Segment* grandparent = parent ? segmentById(figure, parent->parent) : nullptr;
        attachment = grandparent ? grandparent->id : -1;
        bridge(grandparent ? placement.utilities.segmentPosition(figure, *grandparent)
                           : figure.location);
    }
    Segment segment;
    segment.id = Utilities::nextSegmentId(figure);
    segment.parent = attachment;
    QPointF vector = bone.end - bone.start;
    // A bone shorter than 8 gets a vertical vector of 4% of its size, but at least 8: size 100
    // gives 8, size 500 gives 20.
    if (length(vector) < 8)
        vector = QPointF(0, std::max(0.04 * bone.size, 8.0));
    segment.setVector(vector);
    segment.updateAngleAndLength();
    segment.segGroupId = bone.clipId;
    segment.setImageStart(bone.handleStart);
    segment.setImageEnd(bone.handleEnd);
    figure.segments.push_back(segment);
    segments[part] = segment.id;
}

// The lower-cased names the character's parts and clips already carry.
std::set<QString> takenPartNames(const ClipService& clips, const Character& character) {
    std::set<QString> taken;
    for (const CharacterPart& part : character.parts) {
        // Both names count, since a part's name and its clip's display name can differ. Blank
        // names are skipped.
        for (const QString& name : {clips.clipDisplayName(part.clipId), part.name}) {
            const QString key = name.trimmed().toLower();
            if (!key.isEmpty())
                taken.insert(key);
        }
    }
    return taken;
}

} // namespace

// Builds one figure for each assembled group of parts and adds them all to a single key frame as
// one undo step. The commit comes first so that the figures use the latest edits of the active
// part.
void CharacterService::addActiveCharacterToStage() {
    commitActiveCharacterPart(true);
    const Character* character = activeCharacter();
    if (!character || !m_hub.utilities)
        return;
    // While the workspace is on, the live layers hold the part view, so the figures have to go
    // into the saved animation.
    std::vector<Layer>& layers = characterWorkspaceActive ? savedAnimationLayers : m_hub.layers;
    int layerIndex = savedLayerIndex;
    int key = savedKeyFrame;
    // If the saved layer or key does not exist in these layers, the current ones are used instead,
    // and they are checked in turn below.
    if (layerIndex < 0 || layerIndex >= int(layers.size()) ||
        !layers[std::size_t(layerIndex)].frames.contains(key)) {
        layerIndex = m_hub.currentLayer;
        key = m_hub.playback().currentKey;
        if (layerIndex < 0)
            return;
    }
    if (layerIndex >= int(layers.size()) || !layers[std::size_t(layerIndex)].frames.contains(key))
        return;

    StagePlacement placement{*m_hub.utilities, {}, {}, {}};
    const std::size_t count = character->parts.size();
    placement.bones.resize(count);
    placement.included.assign(count, false);
    // Hidden parts are left out unless active, but keep their slot so that indices still match the
    // parts.
    for (std::size_t i = 0; i < count; ++i) {
        placement.bones[i].partIndex = int(i);
        if (!character->parts[i].visible && int(i) != character->activePart)
            continue;
        CharacterBone bone = characterBoneForPart(character->parts[i], int(i), m_hub.groups);
        const int clipIndex = m_hub.clips().getGroupIndex(bone.clipId);
        // An empty clip has nothing to show on the stage.
        bone.valid =
            bone.valid && clipIndex >= 0 && m_hub.groups[std::size_t(clipIndex)].hasFigureContent();
        placement.included[i] = bone.valid;
        placement.bones[i] = bone;
    }
    std::vector<int> groups;
    inferCharacterAssembly(placement.bones, placement.links, groups,
                           characterPlaceholderReach() / 100.0);

    // A part whose parent is left out counts as a root too, as there is no segment to hang it
    // from.
    const auto isRoot = [&](int part) {
        const CharacterHandleLink link = placement.linkOf(part);
        return link.kind == CharacterLinkKind::None || !placement.isIncluded(link.parent);
    };
    const auto groupOf = [&](int part) {
        return std::size_t(part) < groups.size() ? groups[std::size_t(part)] : part;
    };
    std::vector<bool> placed(count, false);
    std::vector<Figure> figures;
    for (int j = 0; j < int(count); ++j) {
        // A figure starts only at an included root whose group number is its own index. With
        // groups 0, 0, 2, parts 0 and 2 can each start a figure, and part 1 can join that of part
        // 0.
        if (!placement.included[std::size_t(j)] || placed[std::size_t(j)] || !isRoot(j) ||
            groupOf(j) != j)
            continue;
        Figure figure;
        figure.id = m_hub.utilities->nextFigureId();
        figure.setLocation(placement.bones[std::size_t(j)].start);
        std::map<int, int> segments;
        buildCharacterPartSegment(placement, figure, j, segments);
        placed[std::size_t(j)] = true;
        for (int i = 0; i < int(count); ++i) {
            if (!placement.included[std::size_t(i)] || placed[std::size_t(i)])
                continue;
            // Follow the links up to the root this part hangs from.
            std::set<int> visited{i};
            int at = i;
            // Stops at a root, or before stepping onto a part already visited. In a loop of links
            // no root is reached, so the test below fails and the recursive build is never entered
            // for that part.
            while (!isRoot(at) && !visited.contains(placement.linkOf(at).parent)) {
                at = placement.linkOf(at).parent;
                visited.insert(at);
            }
            if (isRoot(at) && groupOf(at) == j) {
                // The part may already be there, built as the parent of an earlier one; the call
                // then returns at once and the part is just marked as placed.
                buildCharacterPartSegment(placement, figure, i, segments);
                placed[std::size_t(i)] = true;
            }
        }
        if (figure.segments.empty())
            continue;
        // Segments were appended parents first, so they are put in part order here. Parents are
        // named by id, not by position, so the links survive the sorting.
        sortSegmentsByPartOrder(figure, character->parts);
        figures.push_back(std::move(figure));
    }
    if (figures.empty())
        return;

    Frame& target = layers[std::size_t(layerIndex)].frames.at(key);
    // Opened before the first figure is added and committed after the last, so one undo takes back
    // the whole character.
    Undo::instance()->beginFrameEdit(target, key, layerIndex);
    std::vector<int> ids;
    for (Figure& figure : figures) {
        ids.push_back(figure.id);
        target.figures.push_back(std::move(figure));
        m_hub.buildFigure(target, layerIndex, ids.back());
    }
    Undo::instance()->commitFrameEdit(target);
    // Walks the frame's figures and picks the new ones by id, because the entries in the local
    // vector have been moved from.
    for (const Figure& figure : target.figures)
        if (std::find(ids.begin(), ids.end(), figure.id) != ids.end())
            motionServices().autoBindMotionFromClipNames(figure);
    m_hub.selection().pickFigures(ids);
    m_hub.playback().setSelectionMode(2);
    if (!characterWorkspaceActive)
        m_hub.updateThumbnail(key);
    m_hub.markModified(keyContentChange(layerIndex, key));
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

QStringList CharacterService::humanoidClipNames() {
    // Head must stay last, because addHumanoidClipSet takes the last name as the head. The names
    // are translated, so comparisons with existing parts use the language of the interface.
    return {tr("Left Foot"),       tr("Left Lower Leg"),
            tr("Left Upper Leg"),  tr("Right Foot"),
            tr("Right Lower Leg"), tr("Right Upper Leg"),
            tr("Left Hand"),       tr("Left Lower Arm"),
            tr("Left Upper Arm"),  tr("Right Hand"),
            tr("Right Lower Arm"), tr("Right Upper Arm"),
            tr("Torso"),           tr("Head")};
}

bool CharacterService::canAddHumanoidClipSet() const {
    const Character* character = activeCharacter();
    if (!character)
        return true;
    const std::set<QString> taken = takenPartNames(m_hub.clips(), *character);
    const QStringList names = humanoidClipNames();
    return std::any_of(names.begin(), names.end(),
                       [&taken](const QString& name) { return !taken.contains(name.toLower()); });
}

// Adds just the names not yet taken, ignoring case, so a character that has them all gains no
// parts.
void CharacterService::addHumanoidClipSet() {
    ensureActiveCharacter();
    if (!activeCharacter())
        return;
    commitActiveCharacterPart(true);
    Character* character = activeCharacter();
    const QStringList names = humanoidClipNames();
    const QString head = names.back();
    // A lone empty, unnamed part becomes the head instead of staying blank.
    int reusable = -1;
    if (character->parts.size() == 1) {
        const int clipIndex = m_hub.clips().getGroupIndex(character->parts.front().clipId);
        const QString name =
            m_hub.clips().clipDisplayName(character->parts.front().clipId).trimmed();
        const bool humanoid = std::any_of(names.begin(), names.end(), [&name](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        // What counts is that the name is not one of the set: an empty clip with some other name
        // is reused and renamed as well.
        if (clipIndex >= 0 && !m_hub.groups[std::size_t(clipIndex)].hasFigureContent() && !humanoid)
            reusable = 0;
    }
    std::set<QString> taken = takenPartNames(m_hub.clips(), *character);
    bool added = false;
    for (const QString& name : names) {
        if (taken.contains(name.toLower()))
            continue;
        if (name == head && reusable >= 0) {
            // Renamed before the copy, so that the copy carries the new name, and copied before
            // the erase destroys the original. Moving it to the back keeps the head last: with 13
            // new parts behind the blank one at index 0, it ends up at index 13.
            renameClip(character->parts[std::size_t(reusable)].clipId, name);
            const CharacterPart part = character->parts[std::size_t(reusable)];
            character->parts.erase(character->parts.begin() + reusable);
            character->parts.push_back(part);
        } else {
            const Group& clip = addCharacterClip(name);
            appendPart(*character, clip, QPointF());
        }
        // Keeps a second entry with the same translated name from being added in this run.
        taken.insert(name.toLower());
        added = true;
    }
    if (!added) {
        // The commit above may have refitted the clip box, so the view is rebuilt even though no
        // part was added.
        if (characterWorkspaceActive)
            rebuildCharacterPartView();
        return;
    }
    // The last part added becomes active. The index is set on both the character and the hub
    // before the workspace is refreshed from it.
    character->activePart = int(character->parts.size()) - 1;
    m_hub.activeCharacterPart = character->activePart;
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}
