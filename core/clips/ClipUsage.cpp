// Which clips and images the scene's layers still use.
#include "core/Hub.h"
#include "core/SceneProjectFiles.h"
#include "core/clips/ClipService.h"

#include <set>

namespace {

template <typename Visit> void forEachSegment(const std::vector<Layer>& layers, Visit visit) {
    for (const Layer& layer : layers)
        for (const auto& [key, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                for (const Segment& segment : figure.segments)
                    visit(segment);
}

void addImageGroupIds(const std::vector<Layer>& layers, std::set<int>& ids) {
    forEachSegment(layers, [&ids](const Segment& segment) {
        if (segment.imageGroupId >= 0)
            ids.insert(segment.imageGroupId);
    });
}

void addClipIds(const std::vector<Layer>& layers, std::set<int>& ids) {
    forEachSegment(layers, [&ids](const Segment& segment) {
        if (segment.segGroupId >= 0)
            ids.insert(segment.segGroupId);
    });
}

} // namespace

// Hands out pointers to the live lists, so the result must be used before either list goes away.
// When the two differ both are listed, since a clip or image may be used in just one of them.
std::vector<const std::vector<Layer>*> ClipService::sceneLayerLists() const {
    // Outside an edit the saved layers are the canvas's: one walk does.
    const std::vector<Layer>& topLevel = sceneProjectFiles().topLevelLayers();
    if (&topLevel == &m_hub.layers)
        return {&topLevel};
    return {&m_hub.layers, &topLevel};
}

// Which clips count is the caller's choice: only images in the layers and in the clips passed here
// are kept. The result follows the order of m_hub.imageGroups, not the order of use.
std::vector<ImageGroup> ClipService::imageGroupsInUse(const std::vector<Group>& clips) const {
    if (m_hub.imageGroups.empty())
        return {};
    std::set<int> ids;
    for (const std::vector<Layer>* layers : sceneLayerLists())
        addImageGroupIds(*layers, ids);
    for (const Group& clip : clips)
        addImageGroupIds(clip.clipLayers, ids);
    std::vector<ImageGroup> used;
    for (const ImageGroup& group : m_hub.imageGroups)
        if (ids.contains(group.groupId))
            used.push_back(group);
    return used;
}

std::vector<Image> ClipService::gatherUsedImages(const std::vector<ImageGroup>& groupsInUse) const {
    std::set<int> ids;
    for (const ImageGroup& group : groupsInUse)
        ids.insert(group.imageIds.begin(), group.imageIds.end());
    // Background keys name an image directly, with no image group between; a negative id is
    // skipped.
    for (const auto& [frame, key] : m_hub.propKeyframes.backgroundKeys)
        if (key.backgroundId >= 0)
            ids.insert(key.backgroundId);
    std::vector<Image> used;
    for (const Image& image : m_hub.images)
        if (ids.contains(image.id))
            used.push_back(image);
    return used;
}

std::vector<Group> ClipService::gatherUsedGroups(const std::vector<Group>& clips) const {
    if (clips.empty())
        return {};
    std::set<int> ids;
    for (const std::vector<Layer>* layers : sceneLayerLists())
        addClipIds(*layers, ids);
    // Characters and open edits can hold clips that no layer shows, so their ids are added
    // separately. An id that belongs to no clip drops out in the final filter.
    for (const Character& character : m_hub.characters)
        for (const CharacterPart& part : character.parts)
            ids.insert(part.clipId);
    if (clipEditActive)
        ids.insert(editedClipId);
    for (const GroupEditContext& context : clipEditStack)
        if (context.wasEditingClip)
            ids.insert(context.outerClipId);
    // Clips shown inside clips in use are in use too, to any depth.
    for (size_t known = 0; known != ids.size();) {
        // Passes repeat until one adds no id. With clips listed 5, 4, 3, where 3 shows 4 and 4
        // shows 5, starting from 3 the first pass adds 4, the second 5 and the third nothing.
        // Clips that show each other also come to an end, because the set holds each id once.
        known = ids.size();
        for (const Group& clip : clips)
            if (ids.contains(clip.id))
                addClipIds(clip.clipLayers, ids);
    }
    std::vector<Group> used;
    for (const Group& clip : clips)
        if (ids.contains(clip.id))
            used.push_back(clip);
    return used;
}
