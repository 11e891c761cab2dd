#include "core/Director.h"

#include <set>

namespace {

template <typename Visit>
void forEachSegment(const std::vector<Layer>& layers, Visit visit) {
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

std::vector<ImageGroup> Director::imageGroupsInUse(const std::vector<Group>& clips) const {
    std::set<int> ids;
    addImageGroupIds(layers, ids);
    addImageGroupIds(topLevelLayers(), ids);
    for (const Group& clip : clips)
        addImageGroupIds(clip.clipLayers, ids);
    std::vector<ImageGroup> used;
    for (const ImageGroup& group : imageGroups)
        if (ids.contains(group.groupId))
            used.push_back(group);
    return used;
}

std::vector<Image> Director::imagesInUse(const std::vector<ImageGroup>& groupsInUse) const {
    std::set<int> ids;
    for (const ImageGroup& group : groupsInUse)
        ids.insert(group.imageIds.begin(), group.imageIds.end());
    for (const auto& [frame, key] : propKeyframes.backgroundKeys)
        if (key.backgroundId >= 0)
            ids.insert(key.backgroundId);
    std::vector<Image> used;
    for (const Image& image : images)
        if (ids.contains(image.id))
            used.push_back(image);
    return used;
}

std::vector<Group> Director::clipsInUse(const std::vector<Group>& clips) const {
    std::set<int> ids;
    addClipIds(layers, ids);
    addClipIds(topLevelLayers(), ids);
    for (const Character& character : characters)
        for (const CharacterPart& part : character.parts)
            ids.insert(part.clipId);
    if (editingClip)
        ids.insert(editingClipId);
    for (const ClipEditContext& context : clipEditStack)
        if (context.wasEditingClip)
            ids.insert(context.outerClipId);
    // Clips shown inside clips in use are in use too, to any depth.
    for (size_t known = 0; known != ids.size();) {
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

QString Director::defaultPartName(const Group& clip) const {
    const QString name = clip.name.trimmed();
    return name.isEmpty() ? tr("Part %1").arg(clip.id) : name;
}
