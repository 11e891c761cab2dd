// Character commands: creating, duplicating, deleting and renaming
// characters, and adding, removing, ordering, showing and locking parts.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// One above the largest id in use: 1, 2 and 5 give 6, an empty list gives 1. Gaps are not filled.
int nextCharacterId(const std::vector<Character>& characters) {
    int largest = 0;
    for (const Character& character : characters)
        largest = std::max(largest, character.id);
    return std::max(1, largest + 1);
}

} // namespace

// Looks the id up on each call and returns null when no character has it. The pointer leads into
// m_hub.characters, so it must be fetched again after a character is added or erased.
Character* CharacterService::activeCharacter() {
    const auto it =
        std::find_if(m_hub.characters.begin(), m_hub.characters.end(),
                     [this](const Character& c) { return c.id == m_hub.activeCharacterId; });
    return it == m_hub.characters.end() ? nullptr : &*it;
}

// An empty name is replaced by the clip's display name, so that the part made from it has a name
// to copy.
Group& CharacterService::addCharacterClip(const QString& name) {
    Group& clip = m_hub.clips().addBlankGroup(QPointF());
    clip.name = name.isEmpty() ? m_hub.clips().groupDisplayName(clip) : name;
    return clip;
}

// Copies the clip's name into the part; renameClip() keeps the two equal afterwards. The active
// part is not touched here: callers set it once they have finished adding.
void CharacterService::appendPart(Character& character, const Group& clip, QPointF offset) {
    CharacterPart part;
    part.clipId = clip.id;
    part.name = clip.name;
    part.offset = offset;
    character.parts.push_back(part);
}

// Leaves a valid active character alone. An empty project gets a new character with a blank part;
// an active id that matches no character falls back to the first one and its own active part.
void CharacterService::ensureActiveCharacter() {
    if (m_hub.characters.empty()) {
        newCharacter();
        return;
    }
    if (!activeCharacter()) {
        m_hub.activeCharacterId = m_hub.characters.front().id;
        m_hub.activeCharacterPart = m_hub.characters.front().activePart;
    }
}

void CharacterService::newCharacter() {
    // Comes before the active id changes, while that id still names the character being left.
    commitActiveCharacterPart(true);
    Character character;
    character.id = nextCharacterId(m_hub.characters);
    character.name = tr("Character %1").arg(character.id);
    m_hub.activeCharacterId = character.id;
    m_hub.activeCharacterPart = -1;
    // The character must be in the list and active before the next call. addBlankCharacterClip()
    // goes through ensureActiveCharacter(), which would call back here if the list were still
    // empty.
    m_hub.characters.push_back(std::move(character));
    addBlankCharacterClip();
}

void CharacterService::addBlankCharacterClip() {
    // A character made here already comes with its blank part.
    const bool created = m_hub.characters.empty();
    ensureActiveCharacter();
    if (created || !activeCharacter())
        return;
    commitActiveCharacterPart(true);
    // Fetched after the commit, and used only until the list of characters changes.
    Character* character = activeCharacter();
    const Group& clip = addCharacterClip();
    appendPart(*character, clip, clip.origin);
    character->activePart = int(character->parts.size()) - 1;
    m_hub.activeCharacterPart = character->activePart;
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// Adds a part for each clip the selected figure shows and the active character lacks. Inside the
// character workspace the live layers are not the animation, so the figure is looked up in the
// saved layers, at the saved layer and key.
void CharacterService::addCharacterClipsFromSelectedFigure() {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty() && savedSelectedFigureId < 0)
        return;
    // May create a character, which commits and refreshes the workspace; the layers and the key
    // are therefore read only after it.
    ensureActiveCharacter();
    if (!activeCharacter())
        return;
    const std::vector<Layer>& layers =
        characterWorkspaceActive ? savedAnimationLayers : m_hub.layers;
    const int layerIndex = characterWorkspaceActive ? savedLayerIndex : m_hub.currentLayer;
    const int key = characterWorkspaceActive ? savedKeyFrame : m_hub.playback().currentKey;
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return;
    const auto frame = layers[std::size_t(layerIndex)].frames.find(key);
    if (frame == layers[std::size_t(layerIndex)].frames.end())
        return;
    const int figureId = selection.selectedFigureIds.empty() ? savedSelectedFigureId
                                                             : selection.selectedFigureIds.front();
    const Figure* found = frame->second.findFigure(figureId);
    if (!found)
        return;
    // A copy: the commit below replaces the live layers.
    const Figure figure = *found;
    commitActiveCharacterPart(true);
    Character* character = activeCharacter();
    bool added = false;
    for (const Segment& segment : figure.segments) {
        const int clipIndex = m_hub.clips().getGroupIndex(segment.segGroupId);
        // Looks at the parts added by this loop too, so two segments showing the same clip add one
        // part. Segments without a clip, or with one that is not in the project, are passed over.
        const bool shown = std::any_of(
            character->parts.begin(), character->parts.end(),
            [&segment](const CharacterPart& part) { return part.clipId == segment.segGroupId; });
        if (segment.segGroupId < 0 || clipIndex < 0 || shown)
            continue;
        Group& clip = m_hub.groups[std::size_t(clipIndex)];
        // The name is written to the clip itself, so the clip and its new part carry the same one.
        if (clip.name.trimmed().isEmpty())
            clip.name = m_hub.clips().groupDisplayName(clip);
        appendPart(*character, clip, clip.origin);
        added = true;
    }
    if (!added)
        return;
    // The last part added becomes the active one.
    character->activePart = int(character->parts.size()) - 1;
    m_hub.activeCharacterPart = character->activePart;
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// Copies the active character together with its clips, so that editing the copy's clips leaves the
// source's alone. The clips are copied first, then references between them are redirected, and
// last the copy is inserted right after its source.
void CharacterService::duplicateActiveCharacter() {
    if (!activeCharacter())
        return;
    commitActiveCharacterPart(true);
    // Taken by value after the commit, so it holds the latest state and stays usable while the
    // lists below grow.
    const Character source = *activeCharacter();
    Character copy = source;
    copy.id = nextCharacterId(m_hub.characters);
    copy.name = source.name.trimmed().isEmpty() ? tr("Character %1").arg(copy.id)
                                                : tr("%1 copy").arg(source.name.trimmed());
    // Parts sharing a clip share its one copy.
    std::map<int, int> clipMap;
    std::vector<int> copiedIds;
    for (CharacterPart& part : copy.parts) {
        if (part.clipId < 0)
            continue;
        if (const auto it = clipMap.find(part.clipId); it != clipMap.end()) {
            part.clipId = it->second;
            continue;
        }
        const int index = m_hub.clips().getGroupIndex(part.clipId);
        // The part stays in the copy but shows no clip. Nothing is entered in clipMap, so segments
        // that refer to this clip are not redirected.
        if (index < 0 || !m_hub.utilities) {
            part.clipId = -1;
            continue;
        }
        Group clip = m_hub.clips().copiedClip(m_hub.groups[std::size_t(index)]);
        // Both uses of the new id come before the move below empties clip. If parts show clips 3,
        // 3 and 5 and the copies get ids 8 and 9, the parts end up with 8, 8 and 9.
        clipMap[part.clipId] = clip.id;
        part.clipId = clip.id;
        copiedIds.push_back(clip.id);
        m_hub.groups.push_back(std::move(clip));
    }
    // An active part out of range becomes the last part, or -1 when there are no parts.
    if (copy.activePart < 0 || copy.activePart >= int(copy.parts.size()))
        copy.activePart = int(copy.parts.size()) - 1;
    // Copied clips that show each other show the copies.
    for (Group& clip : m_hub.groups) {
        // Only the new copies are rewritten; every other clip keeps its references. With clips 3
        // and 5 copied to 8 and 9, a segment in 9 that showed 3 now shows 8, while one that showed
        // 4 still shows 4.
        if (std::find(copiedIds.begin(), copiedIds.end(), clip.id) == copiedIds.end())
            continue;
        for (Layer& layer : clip.clipLayers)
            for (auto& [key, frame] : layer.frames)
                for (Figure& figure : frame.figures)
                    for (Segment& segment : figure.segments)
                        if (const auto it = clipMap.find(segment.segGroupId);
                            it != clipMap.end() && it->second >= 0)
                            segment.segGroupId = it->second;
    }
    const auto at = std::find_if(m_hub.characters.begin(), m_hub.characters.end(),
                                 [&source](const Character& c) { return c.id == source.id; });
    // The id and active part are read before copy is moved into the list.
    m_hub.activeCharacterId = copy.id;
    m_hub.activeCharacterPart = copy.activePart;
    m_hub.characters.insert(at + 1, std::move(copy));
    m_hub.clearGroupCache();
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// Erases the character entry only; this method does not remove the clips its parts showed.
// Deleting the last character makes a fresh one, so the project is not left without any.
void CharacterService::deleteActiveCharacter() {
    if (!activeCharacter())
        return;
    commitActiveCharacterPart(true);
    const auto at =
        std::find_if(m_hub.characters.begin(), m_hub.characters.end(),
                     [this](const Character& c) { return c.id == m_hub.activeCharacterId; });
    // Kept as an index, because the erase invalidates the iterator.
    const auto position = std::size_t(at - m_hub.characters.begin());
    m_hub.characters.erase(at);
    if (m_hub.characters.empty()) {
        Undo::instance()->clear();
        newCharacter();
        if (characterWorkspaceActive) {
            m_hub.updateProperties();
            m_hub.redrawCanvasAndTimeline();
        }
        return;
    }
    // The character that moved into the gap becomes active, or the new last one: of three,
    // deleting index 0 activates the new index 0, deleting index 2 activates index 1.
    const Character& next = m_hub.characters[std::min(position, m_hub.characters.size() - 1)];
    m_hub.activeCharacterId = next.id;
    m_hub.activeCharacterPart = next.activePart;
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// Switching commits the part being left but does not mark the project modified. An id without a
// character leaves the active part at -1.
void CharacterService::setActiveCharacter(int id) {
    if (id == m_hub.activeCharacterId)
        return;
    commitActiveCharacterPart(true);
    m_hub.activeCharacterId = id;
    const Character* character = activeCharacter();
    m_hub.activeCharacterPart = character ? character->activePart : -1;
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// A blank name, an unknown id or an unchanged name does nothing, so the project is not marked
// modified for it.
void CharacterService::renameCharacter(int id, const QString& name) {
    const QString trimmed = name.trimmed();
    const auto it = std::find_if(m_hub.characters.begin(), m_hub.characters.end(),
                                 [id](const Character& c) { return c.id == id; });
    if (trimmed.isEmpty() || it == m_hub.characters.end() || it->name == trimmed)
        return;
    it->name = trimmed;
    m_hub.markModified();
    m_hub.notifyCharacterWorkspaceChanged();
}

void CharacterService::removeCharacterPart(int partIndex) {
    Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return;
    // Always: the part view is rebuilt below, and edits of the active part
    // would be lost with it when another part is removed.
    commitActiveCharacterPart(true);
    character->parts.erase(character->parts.begin() + partIndex);
    if (character->parts.empty()) {
        character->activePart = -1;
        m_hub.activeCharacterPart = -1;
        // Without parts there is nothing left to draw in, so a drawing tool gives way to Move.
        if (characterWorkspaceActive && isDrawingToolId(m_hub.tools().activeTool))
            m_hub.tools().setActiveTool(ToolId::Move);
    } else {
        // The active part is now the one that moved into the gap, whichever was active before: of
        // four parts, removing index 1 activates 1, removing index 3 activates 2.
        character->activePart = std::min(partIndex, int(character->parts.size()) - 1);
        m_hub.activeCharacterPart = character->activePart;
    }
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
}

// Takes the panel's rows from top to bottom, each holding the old index of its part. For parts A,
// B, C the unchanged order is 2, 1, 0; the rows 0, 2, 1 give B, C, A.
void CharacterService::reorderActiveCharacterParts(const std::vector<int>& rows) {
    Character* character = activeCharacter();
    const int n = character ? int(character->parts.size()) : 0;
    if (n < 1 || int(rows.size()) != n)
        return;
    // n distinct values with smallest 0 and largest n - 1 can only be each index once. Anything
    // else would lose one part and double another. The set is not empty here, since n is at least
    // 1.
    const std::set<int> distinct(rows.begin(), rows.end());
    if (int(distinct.size()) != n || *distinct.begin() != 0 || *distinct.rbegin() != n - 1)
        return;
    // The panel's top row is the last part.
    std::vector<CharacterPart> parts(static_cast<std::size_t>(n));
    int active = character->activePart;
    bool moved = false;
    for (int k = 0; k < n; ++k) {
        const int from = rows[std::size_t(k)];
        const int to = n - 1 - k;
        parts[std::size_t(to)] = character->parts[std::size_t(from)];
        moved = moved || from != to;
        // The active index follows its part to the new place, so the same part stays active.
        if (from == character->activePart)
            active = to;
    }
    if (!moved)
        return;
    character->parts = std::move(parts);
    character->activePart = active;
    m_hub.activeCharacterPart = active;
    m_hub.markModified();
    tellPictureChanged();
}

// Setting the state a part already has returns early, without marking the project modified.
void CharacterService::setCharacterPartVisible(int partIndex, bool visible) {
    Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()) ||
        character->parts[std::size_t(partIndex)].visible == visible)
        return;
    character->parts[std::size_t(partIndex)].visible = visible;
    m_hub.markModified();
    tellPictureChanged();
}

void CharacterService::setCharacterPartLocked(int partIndex, bool locked) {
    Character* character = activeCharacter();
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()) ||
        character->parts[std::size_t(partIndex)].locked == locked)
        return;
    character->parts[std::size_t(partIndex)].locked = locked;
    // Locking another part leaves the selection alone, and unlocking does not bring a cleared one
    // back.
    if (locked && partIndex == m_hub.activeCharacterPart) {
        // Nothing of a locked part stays selected for editing.
        SelectionService& selection = m_hub.selection();
        selection.selectedFigureIds.clear();
        selection.selectedSegmentPairs.clear();
        selection.selectedSegment = -1;
        m_hub.canvasInput().activeDrawingStrokeSegment = -1;
        m_hub.canvasInput().activeDrawingStrokeIndex = -1;
        m_hub.canvasInput().clearDrawingStrokeEditAnchor();
    }
    m_hub.markModified();
    tellPictureChanged();
}

// Gives the new name to the clip and to the parts of all characters that show it, not just those
// of the active one.
void CharacterService::renameClip(int clipId, const QString& name) {
    const QString trimmed = name.trimmed();
    const int index = m_hub.clips().getGroupIndex(clipId);
    if (trimmed.isEmpty() || index < 0)
        return;
    Group& clip = m_hub.groups[std::size_t(index)];
    // The parts are compared separately, as one may still carry an older name when the clip
    // already has the new one.
    bool changed = clip.name != trimmed;
    clip.name = trimmed;
    for (Character& character : m_hub.characters)
        for (CharacterPart& part : character.parts)
            if (part.clipId == clipId && part.name != trimmed) {
                part.name = trimmed;
                changed = true;
            }
    if (!changed)
        return;
    const Character* character = activeCharacter();
    const int active = m_hub.activeCharacterPart;
    // While the workspace shows a part of this clip, the first live layer carries the clip's name
    // and has to follow.
    if (characterWorkspaceActive && character && active >= 0 &&
        active < int(character->parts.size()) &&
        character->parts[std::size_t(active)].clipId == clipId && !m_hub.layers.empty())
        m_hub.layers.front().name = trimmed;
    m_hub.markModified();
    m_hub.updateProperties();
}
