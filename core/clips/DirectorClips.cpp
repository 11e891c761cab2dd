#include "core/Director.h"

#include "canvas/Viewer.h"
#include "geometry/Utilities.h"

#include <algorithm>

namespace {

Character* findCharacter(std::vector<Character>& characters, int id) {
    const auto it = std::find_if(characters.begin(), characters.end(),
                                 [id](const Character& character) { return character.id == id; });
    return it == characters.end() ? nullptr : &*it;
}

} // namespace

void Director::setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd) {
    for (Group& group : groups) {
        if (group.id != clipId)
            continue;
        const bool same = qFuzzyCompare(group.handleStart.x(), handleStart.x()) &&
                          qFuzzyCompare(group.handleStart.y(), handleStart.y()) &&
                          qFuzzyCompare(group.handleEnd.x(), handleEnd.x()) &&
                          qFuzzyCompare(group.handleEnd.y(), handleEnd.y());
        if (same)
            return;
        group.handleStart = handleStart;
        group.handleEnd = handleEnd;
        clearGroupCache();
        markModified();
        updateViewer(false);
        return;
    }
}

void Director::setCharacterPartOffset(int partIndex, QPointF offset) {
    Character* character = findCharacter(characters, activeCharacterId);
    if (!character || partIndex < 0 || partIndex >= int(character->parts.size()))
        return;
    CharacterPart& part = character->parts[std::size_t(partIndex)];
    if (part.offset == offset)
        return;
    part.offset = offset;
    markModified();
    if (viewer)
        viewer->update();
}

void Director::enterCharacterWorkspace() {
    if (characters.empty()) {
        Character fresh;
        fresh.id = 1;
        fresh.name = tr("Character %1").arg(fresh.id);
        characters.push_back(std::move(fresh));
    }
    if (!findCharacter(characters, activeCharacterId)) {
        activeCharacterId = characters.front().id;
        activeCharacterPartIndex = -1;
    }
    characterWorkspaceActive = true;
    emit characterWorkspaceChanged();
}

bool Director::activeCharacterPartLocked() {
    if (!characterWorkspaceActive)
        return false;
    const Character* character = findCharacter(characters, activeCharacterId);
    if (!character || activeCharacterPartIndex < 0 ||
        activeCharacterPartIndex >= int(character->parts.size()) ||
        !character->parts[std::size_t(activeCharacterPartIndex)].locked)
        return false;
    emit transientStatusMessage(tr("This clip is locked."), 4000);
    return true;
}

int Director::addFigure(Figure figure, int frame) {
    Frame* key = keyAt(layers, currentLayer, frame < 0 ? currentKey : frame);
    if (!key)
        return -1;
    Frame& target = *key;
    // The id counter starts again with every run; skip ids the key holds.
    int id = utilities->nextFigureId();
    while (target.findFigure(id))
        id = utilities->nextFigureId();
    figure.id = id;
    figure.attachedFigure = -1;
    figure.attachedSegment = -1;
    target.figures.push_back(std::move(figure));
    buildFigure(target, currentLayer, id);
    return id;
}
