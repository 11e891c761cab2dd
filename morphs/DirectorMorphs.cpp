/*
 * Arms a drawing's last morph channel for reshaping, and renames channels across the scene and its
 * clips. Ending a session, by commit or discard, only resets session state and leaves the drawings
 * alone. Each rename is also logged, so that it can be replayed on the scene layers held aside
 * during a clip edit.
 */
#include "core/Hub.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphWeights.h"

#include <cmath>
#include <utility>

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

bool MorphService::currentKeyHasMorphs() const {
    // The range test precedes the cast to size_t, which would turn a layer index of -1 into a huge
    // one.
    if (m_director.currentLayer < 0 || m_director.currentLayer >= int(m_director.layers.size()))
        return false;
    const auto& frames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
    const auto key = frames.find(m_director.playback().currentKey);
    return key != frames.end() && !key->second.morphChannels.empty();
}

void MorphService::autoArmMorphForReshape() {
    if (morphSessionOpen)
        return;
    const Frame* drawing = m_director.clipChanges().morphSessionFrame();
    if (!drawing || drawing->morphChannels.empty())
        return;
    const MorphChannel& channel = drawing->morphChannels.back();
    // The channel is armed at its max, so one whose max lies within 1e-4 of its rest is skipped.
    // With a rest of 0, a max of 0.5 arms and 0.00005 does not; earlier channels are not tried
    // instead.
    if (std::abs(channel.max - morphChannelRest(channel)) <= 1e-4)
        return;
    armedMorphChannel = channel.name;
    armedMorphValue = channel.max;
    morphSessionOpen = true;
    morphSessionDirty = false;
    morphSessionKey = m_director.playback().currentKey;
    // Undo depth at the moment of opening. Closing does not reset it, so it has meaning only while
    // the session is open.
    morphSessionUndoMark = int(Undo::instance()->undoEntries().size());
    m_director.updateProperties();
}

QString MorphService::takeLastReshapedStrokeId() {
    // Reading empties the stored id, so a second call returns an empty string until the id is set
    // again.
    return std::exchange(lastReshapedStrokeId, QString());
}

void MorphService::commitMorphSession() {
    // The reshape already stands in the key; closing the session keeps it.
    discardMorphSession();
}

void MorphService::discardMorphSession() {
    morphSessionOpen = false;
    morphSessionDirty = false;
    morphSessionKey = -1;
    armedMorphChannel.clear();
    armedMorphValue = 0.0;
}

void MorphService::refreshMorphSession() {
    if (!morphSessionOpen)
        return;
    morphSessionDirty = false;
    m_director.updateProperties();
}

void MorphService::applyMorphRename(const QString& oldName, const QString& newName) {
    renameChannel(m_director.layers, oldName, newName);
    for (Group& group : m_director.groups)
        renameChannel(group.clipLayers, oldName, newName);
    morphRenames.emplace_back(oldName, newName);
    m_director.clearGroupCache();
    m_director.updateProperties();
}

// Matches by name alone, so a channel that already bore the new name before the rename would be
// changed too. The last log entry is dropped without comparing names, so reverts must run in the
// opposite order to the renames.
void MorphService::revertMorphRename(const QString& oldName, const QString& newName) {
    renameChannel(m_director.layers, newName, oldName);
    for (Group& group : m_director.groups)
        renameChannel(group.clipLayers, newName, oldName);
    if (!morphRenames.empty())
        morphRenames.pop_back();
    m_director.clearGroupCache();
    m_director.updateProperties();
}

// Replays oldest first because renames can chain: A to B and then B to C must run in that order to
// turn A into C. The log itself is left unchanged.
void MorphService::applyPendingMorphRenames() {
    // The drawings of a clip edit were renamed as the renames happened; the
    // scene waiting outside the edit follows them here.
    for (const auto& [oldName, newName] : morphRenames)
        renameChannel(m_director.clips().clipEditSceneLayers, oldName, newName);
}
