/*
 * Edits the character workspace's state and puts figures into the current layer's frames. The
 * workspace methods find the active character by m_director.activeCharacterId and its part by an
 * index; both are plain numbers that may match nothing, so the lookups allow for a miss. Entering
 * the workspace makes the id name an existing character, and entering, leaving and choosing a part
 * are announced by one signal. A part shows a clip from m_director.groups, looked up by clip id.
 * addFigure stands apart: it settles the figure's id, inserts or replaces, rebuilds, and then
 * selects the result.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <algorithm>

namespace {

Character* findCharacter(std::vector<Character>& characters, int id) {
    const auto it = std::find_if(characters.begin(), characters.end(),
                                 [id](const Character& character) { return character.id == id; });
    return it == characters.end() ? nullptr : &*it;
}

} // namespace

void ClipService::setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd) {
    for (Group& group : m_director.groups) {
        if (group.id != clipId)
            continue;
        // The comparison is relative, to about one part in 10^12: 0.5 and 0.5 + 1e-13 count as the
        // same, while 0 matches only 0. Unchanged handles leave the project unmodified and the
        // cache intact.
        const bool same = qFuzzyCompare(group.handleStart.x(), handleStart.x()) &&
                          qFuzzyCompare(group.handleStart.y(), handleStart.y()) &&
                          qFuzzyCompare(group.handleEnd.x(), handleEnd.x()) &&
                          qFuzzyCompare(group.handleEnd.y(), handleEnd.y());
        if (same)
            return;
        group.handleStart = handleStart;
        group.handleEnd = handleEnd;
        m_director.clearGroupCache();
        m_director.markModified();
        m_director.updateViewer(false);
        return;
    }
}

void ClipService::setCharacterPartOffset(int partIndex, QPointF offset) {
    Character* character = findCharacter(m_director.characters, m_director.activeCharacterId);
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return;
    CharacterPart& part = character->parts[std::size_t(partIndex)];
    if (part.offset == offset)
        return;
    part.offset = offset;
    m_director.markModified();
    if (m_director.viewer)
        m_director.viewer->update();
}

void ClipService::enterCharacterWorkspace() {
    if (m_director.characters.empty()) {
        Character fresh;
        fresh.id = 1;
        fresh.name = tr("Character %1").arg(fresh.id);
        m_director.characters.push_back(std::move(fresh));
    }
    // An id that names no character falls back to the first one. The part index is reset with it,
    // as it counted the parts of another character.
    if (!findCharacter(m_director.characters, m_director.activeCharacterId)) {
        m_director.activeCharacterId = m_director.characters.front().id;
        m_director.activeCharacterPartIndex = -1;
    }
    characterWorkspaceActive = true;
    emit m_director.characterWorkspaceChanged();
}

const Character* ClipService::activeCharacter() const {
    const auto it =
        std::find_if(m_director.characters.begin(), m_director.characters.end(),
                     [this](const Character& c) { return c.id == m_director.activeCharacterId; });
    return it == m_director.characters.end() ? nullptr : &*it;
}

// Gives the clip's handles in the workspace's coordinates; start and end stay untouched when it
// returns false. A handle at (0.5, 0.25) on art 40 wide and 80 high with its top left at (-10,
// -20), in a part offset by (100, 0), lands on (100 - 10 + 20, 0 - 20 + 20) = (110, 0).
bool ClipService::characterPartHandles(int partIndex, QPointF& start, QPointF& end) const {
    const Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return false;
    const CharacterPart& part = character->parts[std::size_t(partIndex)];
    const int clipIndex = getGroupIndex(part.clipId);
    // The handles are kept in the clip's normalised coordinates and land on
    // the part's art once it has been measured.
    if (clipIndex < 0 || part.artBounds.isNull())
        return false;
    const Group& clip = m_director.groups[std::size_t(clipIndex)];
    const QRectF& art = part.artBounds;
    const auto place = [&](QPointF normalised) {
        return part.offset + art.topLeft() +
               QPointF(normalised.x() * art.width(), normalised.y() * art.height());
    };
    start = place(clip.handleStart);
    end = place(clip.handleEnd);
    return true;
}

std::vector<CharacterPartLink> ClipService::characterPartLinks() const {
    const Character* character = activeCharacter();
    return std::vector<CharacterPartLink>(character ? character->parts.size() : 0);
}

std::vector<int> ClipService::characterPartParents() const {
    const Character* character = activeCharacter();
    return std::vector<int>(character ? character->parts.size() : 0, -1);
}

void ClipService::leaveCharacterWorkspace() {
    if (!characterWorkspaceActive)
        return;
    characterWorkspaceActive = false;
    emit m_director.characterWorkspaceChanged();
    m_director.updateProperties();
}

// Holds only inside the workspace. The part index is tested against the current part count, so -1
// or an index past the end reads as unlocked.
bool ClipService::isActiveCharacterPartLocked() const {
    if (!characterWorkspaceActive)
        return false;
    const auto character =
        std::find_if(m_director.characters.begin(), m_director.characters.end(),
                     [this](const Character& c) { return c.id == m_director.activeCharacterId; });
    return character != m_director.characters.end() && m_director.activeCharacterPartIndex >= 0 &&
           m_director.activeCharacterPartIndex < int(character->parts.size()) &&
           character->parts[std::size_t(m_director.activeCharacterPartIndex)].locked;
}

int ClipService::characterPartAt(QPointF point) const {
    const Character* character = characterWorkspaceActive ? activeCharacter() : nullptr;
    if (!character)
        return -1;
    // Walks from the back, so where parts overlap the later one wins. Hidden or locked parts, the
    // active part and parts without a clip let the point through to earlier ones.
    for (int i = int(character->parts.size()) - 1; i >= 0; --i) {
        const CharacterPart& part = character->parts[std::size_t(i)];
        const int clipIndex = getGroupIndex(part.clipId);
        if (!part.visible || part.locked || i == m_director.activeCharacterPartIndex ||
            clipIndex < 0)
            continue;
        // The part shows its clip's first frame at its offset.
        Frame shown = m_director.groups[std::size_t(clipIndex)].firstFrame();
        shapeClipFrame(shown);
        QRectF bounds;
        for (const Figure& figure : shown.figures)
            bounds |= m_director.utilities->figureBoundingRect(figure, true).rectangle;
        // The test uses the figures' joint bounding box, not their outline; a clip frame with no
        // figures has a null box, which contains no point.
        if (bounds.translated(part.offset).contains(point))
            return i;
    }
    return -1;
}

void ClipService::setActiveCharacterPart(int partIndex) {
    Character* character = findCharacter(m_director.characters, m_director.activeCharacterId);
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()) ||
        partIndex == m_director.activeCharacterPartIndex)
        return;
    m_director.activeCharacterPartIndex = partIndex;
    // The character keeps its own copy of the index, written together with the director's.
    character->activePart = partIndex;
    m_director.updateViewer(false);
    emit m_director.characterWorkspaceChanged();
}

bool ClipService::activeCharacterPartLocked() {
    if (!isActiveCharacterPartLocked())
        return false;
    emit m_director.transientStatusMessage(tr("This clip is locked."), 4000);
    return true;
}

// Returns the id the figure ends up with, or -1 when the key is missing or the figure has no
// content. A negative frame stands for the current key. replace outranks index, and index outranks
// atFront.
int ClipService::addFigure(Figure figure, bool keepId, int frame, bool undo, bool atFront,
                           bool replace, bool noViewerUpdate, int index) {
    const int at = frame < 0 ? m_director.playback().currentKey : frame;
    Frame* key = keyAt(m_director.layers, m_director.currentLayer, at);
    if (!key || !figure.hasContent())
        return -1;
    // An id stays unique among the figures of every layer at that frame, so
    // that picking and attachments never confuse two figures.
    const auto idTaken = [this, at](int id) {
        return std::any_of(m_director.layers.begin(), m_director.layers.end(),
                           [at, id](const Layer& layer) {
                               const auto it = layer.frames.find(at);
                               return it != layer.frames.end() && it->second.findFigure(id);
                           });
    };
    // The given id survives with replace, or with keepId when it is 0 or above and free at this
    // frame. With keepId and id 7 already on another layer, the counter is asked until it gives a
    // free id.
    if (!replace && !(keepId && figure.id >= 0 && !idTaken(figure.id))) {
        // The id counter starts again with every run; skip ids in use.
        int id = m_director.utilities->nextFigureId();
        while (idTaken(id))
            id = m_director.utilities->nextFigureId();
        figure.id = id;
    }
    // Read, like strokes, before the figure is moved into the key; from here on the id is what
    // finds it.
    const int id = figure.id;
    if (undo)
        Undo::instance()->beginFrameEdit(*key, at, m_director.currentLayer);
    const bool strokes = figureHasDrawingStrokes(figure);
    // When replace finds no figure with this id, the figure is added at the front or the end
    // instead, and index is not used.
    if (Figure* replaced = replace ? key->findFigure(id) : nullptr) {
        *replaced = std::move(figure);
        m_director.frames().invalidateCachedShapes(m_director.currentLayer, id);
    } else if (index >= 0 && !replace) {
        // An index past the end is cut to it: 9 in a key with 3 figures inserts at 3, the end.
        const auto place = std::min<std::size_t>(std::size_t(index), key->figures.size());
        key->figures.insert(key->figures.begin() + std::ptrdiff_t(place), std::move(figure));
    } else if (atFront) {
        key->figures.insert(key->figures.begin(), std::move(figure));
    } else {
        key->figures.push_back(std::move(figure));
    }
    m_director.buildFigure(*key, m_director.currentLayer, id);
    // Before the thumbnail: it renders through the frame caches this drops.
    m_director.markModified();
    m_director.updateThumbnail(at);
    if (undo)
        Undo::instance()->commitFrameEdit(*key);
    m_director.selection().selectedFigureIds = {id};
    m_director.selection().primaryFigureId = id;
    // A drawing's strokes are edited as one; no segment of it stays active.
    if (strokes)
        m_director.selection().selectedSegment = -1;
    m_director.playback().setSelectionMode(2);
    if (!noViewerUpdate)
        m_director.updateViewer(false);
    m_director.updateProperties();
    return id;
}
