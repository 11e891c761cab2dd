// Clip ids and names: the next free id, where a clip stands, what it is
// called, and cycles a clip would make.
#include "core/Hub.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

int pastClipIdsIn(const std::vector<Layer>& layers, int id) {
    for (const Layer& layer : layers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                for (const Segment& segment : figure.segments)
                    id = std::max(id, segment.segGroupId + 1);
    return id;
}

} // namespace

int ClipService::nextClipId() {
    // Never below an id handed out before: undo can bring back segments that
    // show a clip a save dropped, and they must not find a new clip there.
    int id = clipIdFloor;
    for (const Group& clip : m_hub.groups) {
        id = std::max(id, clip.id + 1);
        id = pastClipIdsIn(clip.clipLayers, id);
    }
    id = pastClipIdsIn(m_hub.layers, id);
    if (clipEditActive)
        id = pastClipIdsIn(m_hub.characterCommands().characterWorkspaceActive
                               ? m_hub.characterCommands().savedAnimationLayers
                               : clipEditSceneLayers,
                           id);
    else if (m_hub.characterCommands().characterWorkspaceActive)
        id = pastClipIdsIn(m_hub.characterCommands().savedAnimationLayers, id);
    for (const Character& character : m_hub.characters)
        for (const CharacterPart& part : character.parts)
            id = std::max(id, part.clipId + 1);
    clipIdFloor = id + 1;
    return id;
}

bool ClipService::clipWouldCreateCycle(int clipId) const {
    if (!clipEditActive || clipId < 0)
        return false;
    // The clips open for editing are read from their unsaved layers.
    ClipLayerOverrides overrides{{editedClipId, &m_hub.layers}};
    for (const GroupEditContext& context : clipEditStack)
        if (context.outerClipId >= 0)
            overrides.emplace_back(context.outerClipId, &context.layers);
    std::set<int> visited;
    return clipReachesClip(clipId, editedClipId, visited, overrides, m_hub.groups);
}

int ClipService::getGroupIndex(int clipId) const {
    for (std::size_t i = 0; i < m_hub.groups.size(); ++i) {
        if (m_hub.groups[i].id == clipId)
            return int(i);
    }
    return -1;
}

QString ClipService::groupDisplayName(const Group& clip) const {
    const QString name = clip.name.trimmed();
    if (!name.isEmpty())
        return name;
    if (!clip.path.isEmpty())
        return QFileInfo(clip.path).completeBaseName();
    return tr("Clip %1").arg(clip.id);
}

QString ClipService::clipDisplayName(int clipId) const {
    const int index = getGroupIndex(clipId);
    return index < 0 ? tr("Clip") : groupDisplayName(m_hub.groups[std::size_t(index)]);
}
