#include "core/Director.h"

namespace {

// Renames a morph channel in every drawing of the scene and of its clips.
void renameChannel(std::vector<Layer>& layers, const QString& from, const QString& to) {
    for (Layer& layer : layers) {
        for (auto& [key, frame] : layer.frames) {
            for (MorphChannel& channel : frame.morphChannels) {
                if (channel.name == from)
                    channel.name = to;
            }
        }
    }
}

} // namespace

bool Director::currentKeyHasMorphs() const {
    if (currentLayer < 0 || currentLayer >= int(layers.size()))
        return false;
    const auto& frames = layers[std::size_t(currentLayer)].frames;
    const auto key = frames.find(currentKey);
    return key != frames.end() && !key->second.morphChannels.empty();
}

void Director::commitMorphSession() {
    if (!morphSessionOpen)
        return;
    morphSessionOpen = false;
    morphSessionDirty = false;
    morphSessionKey = -1;
}

void Director::refreshMorphSession() {
    if (!morphSessionOpen)
        return;
    morphSessionDirty = false;
    updateProperties();
}

void Director::applyMorphRename(const QString& oldName, const QString& newName) {
    renameChannel(layers, oldName, newName);
    for (Group& group : groups)
        renameChannel(group.clipLayers, oldName, newName);
    morphRenames.emplace_back(oldName, newName);
    clearGroupCache();
    updateProperties();
}

void Director::revertMorphRename(const QString& oldName, const QString& newName) {
    renameChannel(layers, newName, oldName);
    for (Group& group : groups)
        renameChannel(group.clipLayers, newName, oldName);
    if (!morphRenames.empty())
        morphRenames.pop_back();
    clearGroupCache();
    updateProperties();
}

void Director::applyPendingMorphRenames() {
    // The drawings of a clip edit were renamed as the renames happened; the
    // scene waiting outside the edit follows them here.
    for (const auto& [oldName, newName] : morphRenames)
        renameChannel(sceneLayersAside, oldName, newName);
}
