// The channel and stop commands of the drawing being edited, morph links,
// and the renames a clip edit carries out to its instances.
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphWeights.h"

#include <algorithm>
#include <cmath>

namespace {

// An id below zero matches nothing, so a segment whose segGroupId is -1 does not count as showing
// clip -1.
bool showsClip(const Segment& segment, int clipId) {
    return clipId >= 0 && segment.segGroupId == clipId;
}

// The pairs run in list order, each on the result of the one before: with A to B and then B to C,
// a weight stored under A ends under C. A name without a weight is skipped.
void renameWeight(MorphWeights& weights, const std::vector<std::pair<QString, QString>>& renames) {
    for (const auto& [from, to] : renames) {
        const auto weight = weights.find(from);
        if (weight == weights.end())
            continue;
        // The value is read before the erase, which invalidates the iterator. A weight already
        // stored under the new name is replaced.
        const double value = *weight;
        weights.erase(weight);
        weights.insert(to, value);
    }
}

// The weights of every instance of the clip in the layers: segments that
// show it, and clip changes resolved against the last full key before them.
void renameInstanceWeights(std::vector<Layer>& layers, int clipId,
                           const std::vector<std::pair<QString, QString>>& renames) {
    for (Layer& layer : layers) {
        // Starts empty for each layer, so clip changes ahead of the layer's first full key find no
        // figure and are left alone.
        const Frame* full = nullptr;
        for (auto& [number, frame] : layer.frames) {
            if (!frame.clipOnlyChange)
                full = &frame;
            for (ClipChange& change : frame.clipChanges) {
                // A clip change holds only the ids of its figure and segment. Which clip sits
                // there has to be read from the full key.
                const Figure* figure = full ? full->findFigure(change.figureId) : nullptr;
                if (!figure)
                    continue;
                const auto segment =
                    std::find_if(figure->segments.begin(), figure->segments.end(),
                                 [&](const Segment& s) { return s.id == change.segmentId; });
                if (segment != figure->segments.end() && showsClip(*segment, clipId))
                    renameWeight(change.morphWeights, renames);
            }
            for (Figure& figure : frame.figures)
                for (Segment& segment : figure.segments)
                    if (showsClip(segment, clipId))
                        renameWeight(segment.morphWeights, renames);
        }
    }
}

// Whether some drawing of the layers shows the clip at that figure and segment.
bool segmentShows(const std::vector<Layer>& layers, int figureId, int segmentId, int clipId) {
    // One key that shows the clip at this place is enough, whatever the other keys hold there.
    for (const Layer& layer : layers)
        for (const auto& [number, frame] : layer.frames)
            if (const Figure* figure = frame.findFigure(figureId))
                for (const Segment& segment : figure->segments)
                    if (segment.id == segmentId && showsClip(segment, clipId))
                        return true;
    return false;
}

} // namespace

Group* MorphService::editedClip() {
    // The lookup lives in the const overload. Without as_const this call would pick itself and
    // recurse without end.
    return const_cast<Group*>(std::as_const(*this).editedClip());
}

const Group* MorphService::editedClip() const {
    if (!editingMorphs())
        return nullptr;
    // The result points into m_hub.groups, so it must not be kept across a change that adds or
    // removes groups. An edited id without a group gives null, as does having no morph edit.
    const int index = m_hub.clips().getGroupIndex(m_hub.clips().editedClipId);
    return index < 0 ? nullptr : &m_hub.groups[std::size_t(index)];
}

// ---- Queries -----------------------------------------------------------------------------------

bool MorphService::morphChannelRange(const QString& name, double& min, double& max) {
    // The edited drawing's own channel goes first; the other drawings are searched only when it
    // has none of that name.
    if (const Frame* drawing = editedMorphDrawing()) {
        if (const MorphChannel* channel = drawing->findMorph(name)) {
            min = channel->min;
            max = channel->max;
            return true;
        }
    }
    if (!editingMorphs())
        return false;
    for (const Layer& layer : m_hub.layers) {
        for (const auto& [number, frame] : layer.frames) {
            if (const MorphChannel* channel = frame.findMorph(name)) {
                min = channel->min;
                max = channel->max;
                return true;
            }
        }
    }
    // min and max keep the values they came in with when no channel is found. addMorphChannel
    // depends on this to keep the range it was asked for.
    return false;
}

QStringList MorphService::morphChannelNames() const {
    return editingMorphs() ? collectMorphChannelNames(m_hub.layers) : QStringList();
}

QString MorphService::morphLinkChild(const QString& parent, int figureId, int segmentId) const {
    const Group* clip = editedClip();
    if (!clip)
        return {};
    // A link is identified by parent, figure and segment together. An empty string answers both
    // for no edited clip and for no such link.
    for (const MorphLink& link : clip->morphLinks)
        if (link.parent == parent && link.figureId == figureId && link.segmentId == segmentId)
            return link.child;
    return {};
}

// ---- Channels ----------------------------------------------------------------------------------

void MorphService::afterChannelEdit() {
    // The cache goes before the notice, so whoever reacts to the notice does not meet results
    // cached from the old channels.
    m_hub.clearGroupCache();
    m_hub.markModified(sceneFramesChange());
}

// Adds the channel to the edited drawing only. It refuses a name that is empty after trimming or
// that this drawing already has, while the same name on another drawing is allowed and shares its
// range.
bool MorphService::addMorphChannel(const QString& name, double min, double max) {
    MorphChannel channel;
    channel.name = name.trimmed();
    Frame* drawing = editedMorphDrawing();
    if (channel.name.isEmpty() || !drawing || drawing->findMorph(channel.name))
        return false;
    // Channels of one name share their range over the clip's drawings.
    channel.min = min;
    channel.max = max;
    // Overwrites the requested range only if another drawing already has the name: asked for 0 to
    // 1 while a namesake runs from -1 to 1, the new channel gets -1 to 1.
    morphChannelRange(channel.name, channel.min, channel.max);
    // Keeps the range from being empty or reversed: 2 to 2 becomes 2 to 3, and 5 to 1 becomes 5 to
    // 6. Written as a negated test, it also catches a max that is not a number.
    if (!(channel.max > channel.min))
        channel.max = channel.min + 1.0;
    const int key = m_hub.playback().currentKey;
    // The channel list must change between begin and commit, so that the undo step covers the
    // addition.
    Undo::instance()->beginFrameEdit(*drawing, key, clampedLayerIndex());
    drawing->morphChannels.push_back(channel);
    Undo::instance()->commitFrameEdit(*drawing);
    afterChannelEdit();
    // The next reshape becomes the new channel's first stop.
    if (allMorphSlidersAtRest())
        setMorphSliderValue(channel.name, channel.max);
    else
        m_hub.updateProperties();
    return true;
}

// Renames the channel in the clip's drawings, the rest drawing of the session, the slider values
// and the armed channel, so that an open session goes on under the new name. Instances and links
// are left to renameInstances. It does not mark the scene modified or record undo, as undo and
// redo run through it too.
void MorphService::renameEverywhere(const QString& from, const QString& to) {
    for (Layer& layer : m_hub.layers)
        for (auto& [number, frame] : layer.frames)
            if (MorphChannel* channel = frame.findMorph(from))
                channel->name = to;
    if (MorphChannel* base = morphBaseDrawing.findMorph(from))
        base->name = to;
    if (morphSliderValues.contains(from)) {
        morphSliderValues.insert(to, morphSliderValues.take(from));
    }
    if (armedMorphChannel == from)
        armedMorphChannel = to;
    m_hub.clearGroupCache();
}

bool MorphService::renameMorphChannel(const QString& oldName, const QString& newName) {
    const QString name = newName.trimmed();
    if (name.isEmpty() || name == oldName || !editingMorphs())
        return false;
    // A name another drawing of the clip has would join the two channels,
    // and undoing the rename could not tell them apart again.
    bool renamed = false;
    // The whole clip is checked before anything is renamed, so a refusal leaves no drawing half
    // renamed.
    for (const Layer& layer : m_hub.layers) {
        for (const auto& [number, frame] : layer.frames) {
            if (frame.findMorph(name))
                return false;
            renamed = renamed || frame.findMorph(oldName) != nullptr;
        }
    }
    if (!renamed)
        return false;
    renameEverywhere(oldName, name);
    // The order of this list matters: applyPendingMorphRenames plays it forwards and
    // undoMorphRename takes its last entry off.
    pendingMorphRenames.emplace_back(oldName, name);
    Undo::instance()->addMorphRename(oldName, name);
    m_hub.markModified(sceneFramesChange());
    m_hub.updateProperties();
    return true;
}

void MorphService::redoMorphRename(const QString& oldName, const QString& newName) {
    renameEverywhere(oldName, newName);
    // Queues the rename again for the instances, but adds no undo record, since it is itself a
    // step of the undo history.
    pendingMorphRenames.emplace_back(oldName, newName);
    m_hub.updateProperties();
}

// Expects renames to be undone newest first, because it drops the last pending entry without
// comparing names. With no entries pending, only the names inside the clip go back.
void MorphService::undoMorphRename(const QString& oldName, const QString& newName) {
    renameEverywhere(newName, oldName);
    if (!pendingMorphRenames.empty())
        pendingMorphRenames.pop_back();
    // A save during the edit carried it out already: the instances follow back.
    if (appliedMorphRenames > pendingMorphRenames.size()) {
        // appliedMorphRenames counts the leading entries already carried out to instances. With
        // two pending and two applied, the undo leaves one pending; 2 is more than 1, so the
        // instances get the reverse rename and the count drops to 1.
        renameInstances({{newName, oldName}});
        appliedMorphRenames = pendingMorphRenames.size();
    }
    m_hub.updateProperties();
}

// Can be called repeatedly during an edit, because only entries past the applied count are carried
// out. With three pending and one applied, the second and third run and the count becomes 3; a
// further call does nothing.
void MorphService::applyPendingMorphRenames() {
    if (appliedMorphRenames >= pendingMorphRenames.size())
        return;
    renameInstances({pendingMorphRenames.begin() + std::ptrdiff_t(appliedMorphRenames),
                     pendingMorphRenames.end()});
    appliedMorphRenames = pendingMorphRenames.size();
}

void MorphService::revertAppliedMorphRenames() {
    std::vector<std::pair<QString, QString>> back;
    // Walks from the newest applied entry to the oldest with each pair swapped: A to B, B to C is
    // taken back as C to B, B to A. In the other order a weight under C would stop at B. Entries
    // never applied need no reversal.
    for (std::size_t i = appliedMorphRenames; i-- > 0;)
        back.emplace_back(pendingMorphRenames[i].second, pendingMorphRenames[i].first);
    if (!back.empty())
        renameInstances(back);
    forgetMorphRenames();
}

void MorphService::forgetMorphRenames() {
    // List and count are reset together, as the count must not exceed the list it indexes.
    pendingMorphRenames.clear();
    appliedMorphRenames = 0;
}

std::vector<std::pair<QString, QString>> MorphService::setMorphRenamesAside() {
    // Has to come before the reset and the exchange: it needs the list and the count to know what
    // the instances still lack.
    applyPendingMorphRenames();
    appliedMorphRenames = 0;
    return std::exchange(pendingMorphRenames, {});
}

// Takes a list from setMorphRenamesAside, whose entries have already reached the instances.
// Counting them all as applied keeps them from running twice, while undoMorphRename and
// revertAppliedMorphRenames can still take them back.
void MorphService::resumeMorphRenames(std::vector<std::pair<QString, QString>> renames) {
    pendingMorphRenames = std::move(renames);
    appliedMorphRenames = pendingMorphRenames.size();
}

void MorphService::renameInstances(const std::vector<std::pair<QString, QString>>& renames) {
    const int clipId = m_hub.clips().editedClipId;
    if (clipId < 0)
        return;
    ClipService& clips = m_hub.clips();
    // Instances wait in the scene, in the clips that hold this one and in
    // the outer clips of a nested edit.
    renameInstanceWeights(clips.clipEditSceneLayers, clipId, renames);
    for (GroupEditContext& context : clips.clipEditStack)
        renameInstanceWeights(context.layers, clipId, renames);
    for (Group& group : m_hub.groups) {
        // The edited clip's own layers are passed over here; for that clip only the parent names
        // of its links change below.
        if (group.id != clipId)
            renameInstanceWeights(group.clipLayers, clipId, renames);
        for (MorphLink& link : group.morphLinks) {
            for (const auto& [from, to] : renames) {
                // The edited clip's channels are parents in its own links and children in the
                // links of clips that hold it. A child name may belong to some other clip, so it
                // is changed only where the linked segment shows this one.
                if (group.id == clipId && link.parent == from)
                    link.parent = to;
                if (group.id != clipId && link.child == from &&
                    segmentShows(group.clipLayers, link.figureId, link.segmentId, clipId))
                    link.child = to;
            }
        }
    }
    m_hub.clearGroupCache();
}

bool MorphService::deleteMorphChannel(const QString& name) {
    // A session that uses the channel is committed while the channel still exists. The drawing is
    // looked up after that, so no pointer is held across the commit.
    if (morphSessionOpen && morphSliderValues.contains(name))
        commitMorphSession();
    Frame* drawing = editedMorphDrawing();
    if (!drawing || !drawing->findMorph(name))
        return false;
    Undo::instance()->beginFrameEdit(*drawing, m_hub.playback().currentKey, clampedLayerIndex());
    auto& channels = drawing->morphChannels;
    // The findMorph check above ensures there is a match; erasing the end iterator would be
    // undefined.
    channels.erase(std::find_if(channels.begin(), channels.end(),
                                [&](const MorphChannel& c) { return c.name == name; }));
    Undo::instance()->commitFrameEdit(*drawing);
    afterChannelEdit();
    m_hub.updateProperties();
    return true;
}

// ---- Stops -------------------------------------------------------------------------------------

bool MorphService::moveMorphStop(const QString& name, int stopIndex, double position,
                                 bool deferred) {
    if (!editedMorphDrawing())
        return false;
    recordMorphStop();
    // Looked up again after recordMorphStop, and the index is checked against the stops as they
    // are now.
    Frame* drawing = editedMorphDrawing();
    MorphChannel* channel = drawing ? drawing->findMorph(name) : nullptr;
    if (!channel || stopIndex < 0 || stopIndex >= int(channel->stops.size()))
        return false;
    // std::clamp needs its upper bound to be no lower than its lower one, so a reversed range
    // collapses to min.
    const double at = std::clamp(position, channel->min, std::max(channel->min, channel->max));
    MorphStop& stop = channel->stops[std::size_t(stopIndex)];
    // Refuses a place too close to rest, where the drawing has its unmorphed shape, and a move too
    // small to matter.
    if (std::abs(at - channel->rest()) < MorphStopTolerance ||
        std::abs(at - stop.pos) < MorphEpsilon)
        return false;
    stop.pos = at;
    // Keeps the stops ordered by position, which can change their indexes: moving the first of 0.3
    // and 0.6 to 0.8 gives 0.6 and 0.8. From here on stop may refer to a different entry, so the
    // code below uses at.
    std::stable_sort(channel->stops.begin(), channel->stops.end(),
                     [](const MorphStop& a, const MorphStop& b) { return a.pos < b.pos; });
    // The drawing keeps showing the moved stop.
    if (armedMorphChannel == name) {
        armedMorphValue = at;
        morphSliderValues[name] = at;
    }
    m_hub.clearGroupCache();
    syncMorphSession();
    // A deferred move skips the thumbnail, the modified notice and the properties, so its caller
    // has to end with finishMorphStopMove.
    if (!deferred)
        finishMorphStopMove();
    return true;
}

void MorphService::finishMorphStopMove() {
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    m_hub.markModified(keyContentChange(-1, m_hub.playback().currentKey));
    m_hub.updateProperties();
}

bool MorphService::removeMorphStop(const QString& name, int stopIndex) {
    const Frame* drawing = editedMorphDrawing();
    const MorphChannel* channel = drawing ? drawing->findMorph(name) : nullptr;
    if (!channel || stopIndex < 0 || stopIndex >= int(channel->stops.size()))
        return false;
    // Passes the position on rather than the index, because the commit in removeMorphStopAt may
    // add or reorder stops.
    return removeMorphStopAt(name, channel->stops[std::size_t(stopIndex)].pos);
}

bool MorphService::removeMorphStopAt(const QString& name, double position) {
    // The session's state is copied before the commit, so that the same sliders and armed channel
    // can be put back once the stop is gone.
    const bool wasOpen = morphSessionOpen;
    const MorphWeights sliders = morphSliderValues;
    const QString armed = armedMorphChannel;
    commitMorphSession();
    Frame* drawing = editedMorphDrawing();
    MorphChannel* channel = drawing ? drawing->findMorph(name) : nullptr;
    if (!channel)
        return false;
    Undo::instance()->beginFrameEdit(*drawing, m_hub.playback().currentKey, clampedLayerIndex());
    channel->removeStopAt(position);
    Undo::instance()->commitFrameEdit(*drawing);
    afterChannelEdit();
    if (wasOpen) {
        // The user keeps seeing the same blend.
        morphSliderValues = sliders;
        armedMorphChannel = armed;
        // Falls back to 0 when no slider value is stored for the armed channel.
        armedMorphValue = sliders.value(armed, 0.0);
        syncMorphSession();
    }
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    return true;
}

// ---- Links -------------------------------------------------------------------------------------

void MorphService::setMorphLink(const QString& parent, int figureId, int segmentId,
                                const QString& child) {
    Group* clip = editedClip();
    if (!clip || parent.isEmpty() || child.isEmpty() || figureId < 0 || segmentId < 0)
        return;
    // One link at most is kept for a parent at a figure and segment, so setting it again replaces
    // the child.
    const auto link =
        std::find_if(clip->morphLinks.begin(), clip->morphLinks.end(), [&](const MorphLink& l) {
            return l.parent == parent && l.figureId == figureId && l.segmentId == segmentId;
        });
    if (link != clip->morphLinks.end()) {
        // Setting the same child again returns early and does not mark the scene modified.
        if (link->child == child)
            return;
        link->child = child;
    } else {
        clip->morphLinks.push_back({parent, figureId, segmentId, child});
    }
    afterChannelEdit();
    m_hub.redrawCanvasAndTimeline();
}

void MorphService::clearMorphLink(const QString& parent, int figureId, int segmentId) {
    Group* clip = editedClip();
    if (!clip || parent.isEmpty() || figureId < 0 || segmentId < 0)
        return;
    const auto removed = std::erase_if(clip->morphLinks, [&](const MorphLink& l) {
        return l.parent == parent && l.figureId == figureId && l.segmentId == segmentId;
    });
    // Clearing a link that does not exist leaves the cache and the modified state alone.
    if (removed == 0)
        return;
    afterChannelEdit();
    m_hub.redrawCanvasAndTimeline();
}
