// Writing a recognizer's mouth cues as keys: onto mouth shapes, a mouth
// morph or a generated mouth, and why a mouth is refused.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncKeys.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthTiming.h"
#include "model/MouthSetupLookup.h"
#include "motion/MotionService.h"
#include "sound/SoundService.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Lip-sync messages are the Director's, as the dialog that shows them expects.
QString directorTr(const char* text) {
    // The "Director" context is part of the lookup: under another one the translations would not
    // be found and the source text would show.
    return QCoreApplication::translate("Director", text);
}

// Returns false so that a caller can set the message and leave in one statement. A null error
// pointer just drops the message.
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// Brings a cue's shape name to the form the lookups use: trimmed, in lower case, with "etc" read
// as "other". " ETC " therefore becomes "other".
QString cueKey(const QString& shape) {
    const QString key = shape.trimmed().toLower();
    return key == QLatin1String("etc") ? QStringLiteral("other") : key;
}

// Where the cues of the recognizer's timeline fall on the scene's frames:
// its first frame on the sound's start S, its length D onto the B frames the
// sound plays, so the last cue lands on E = S + B.
struct CueTiming {
    // The scene frame the sound starts on.
    int start = 0;
    // The number of scene frames the sound plays.
    int body = 0;
    // The length of the recognizer's timeline in its own frames. It is a divisor, so it must be at
    // least 1 before absoluteFrame is called.
    int datFrames = 1;

    int end() const { return start + body; }
    // Cue frames count from 1. With start 10, body 30 and datFrames 60, cue frame 31 gives 30 * 30
    // / 60 = 15 and so scene frame 25. The clamp keeps a cue beyond the timeline on the sound's
    // end.
    int absoluteFrame(int cueFrame) const {
        const double x = std::round(double(std::max(cueFrame - 1, 0)) * body / datFrames);
        return start + int(std::clamp(x, 0.0, double(body)));
    }
};

// D: the last positive cue frame minus one; 0 when it says nothing.
int datFramesOf(const QList<MouthCue>& cues) {
    // Searches from the back, so trailing cues with a frame of 0 or less are passed over. A last
    // cue at frame 61 gives 60.
    for (auto it = cues.rbegin(); it != cues.rend(); ++it)
        if (it->frame > 0)
            return it->frame - 1;
    return 0;
}

// Finds only a key sitting exactly on that frame and never adds one. The caller must have checked
// the layer index.
Frame* keyOf(Hub& hub, int layerIndex, int frame) {
    auto& frames = hub.layers[std::size_t(layerIndex)].frames;
    const auto found = frames.find(frame);
    return found == frames.end() ? nullptr : &found->second;
}

// The pointer leads into the key's own figure, so it holds only until the key or its segments are
// replaced.
Segment* segmentIn(Frame& key, int figureId, int segmentId) {
    Figure* figure = key.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index < 0 ? nullptr : &figure->segments[std::size_t(index)];
}

// The order matters: the hub and the layer index are checked before the layer is read. A layer
// without keys is refused, as there is nothing to base a change on.
bool writableFrame(Hub* hub, int layerIndex, int frame) {
    return hub && hub->isValidLayer(layerIndex) &&
           !hub->layers[std::size_t(layerIndex)].frames.empty() && frame >= 0;
}

// Builds a key that carries one segment's change and no figures of its own.
Frame clipOnlyKey(const ClipChange& change) {
    Frame key;
    key.clipOnlyChange = true;
    key.clipChanges.push_back(change);
    return key;
}

// Empties the layer before refilling it, so that keys added since the snapshot go as well. The
// snapshot's keys and frames are parallel lists, matched by index.
void restoreLayer(Hub& hub, int layerIndex, const LayerKeysSnapshot& before) {
    auto& frames = hub.layers[std::size_t(layerIndex)].frames;
    frames.clear();
    for (std::size_t i = 0; i < before.keys.size(); ++i)
        frames.emplace(before.keys[i], before.frames[i]);
    tellLayerFramesChanged(layerIndex);
}

// Copies of a layer's keys in frames first .. last.
std::map<int, Frame> keysBetween(const Hub& hub, int layerIndex, int first, int last) {
    const auto& frames = hub.layers[std::size_t(layerIndex)].frames;
    // Both ends are included, so a caller with an exclusive end passes end - 1.
    return {frames.lower_bound(first), frames.upper_bound(last)};
}

// Only keys from first to last are swapped for the saved ones; keys outside the range stay as they
// are.
void restoreKeysBetween(Hub& hub, int layerIndex, int first, int last,
                        std::map<int, Frame> before) {
    hub.layers[std::size_t(layerIndex)].frames.replaceRange(first, last, std::move(before));
    tellLayerFramesChanged(layerIndex);
}

// The checks both writes make before anything changes; the layer on success.
int checkedLipSyncLayer(Hub& hub, const ClipSelectionContext& selection, int soundClipId, int& body,
                        QString* error) {
    if (!hub.sound().soundClipById(soundClipId)) {
        fail(error, directorTr("Selected sound clip is missing."));
        return -1;
    }
    // A selection without a layer of its own means the current layer.
    const int layer = selection.layerIndex < 0 ? hub.currentLayer : selection.layerIndex;
    if (!hub.isValidLayer(layer)) {
        fail(error, directorTr("Invalid layer for lip sync."));
        return -1;
    }
    if (hub.layers[std::size_t(layer)].locked) {
        const QString locked = directorTr("This layer is locked.");
        hub.showTransientStatus(locked, 4000);
        fail(error, locked);
        return -1;
    }
    // The length is filled in only after the sound and layer checks have passed, so the caller may
    // use it only when the returned layer is not -1.
    body = hub.sound().soundClipFrameCount(soundClipId);
    if (body <= 0) {
        fail(error, directorTr("Selected sound has zero duration."));
        return -1;
    }
    return layer;
}

// The value pairs (frame, value) of the cues: from the apply-from frame on,
// at most one per frame, a cue without a value leaving the one before.
template <class Value, class Lookup>
std::vector<std::pair<int, Value>> cuePairs(const QList<MouthCue>& cues, const CueTiming& timing,
                                            int applyFrom, Lookup lookup) {
    std::vector<std::pair<int, Value>> pairs;
    // Each cue covers the frames from its own start up to the next cue's start, the last one up to
    // the sound's end. Two cues rounded onto the same frame leave the first with no frames, so the
    // later one wins.
    for (qsizetype i = 0; i < cues.size(); ++i) {
        Value value{};
        // A skipped cue adds no pair, so the value before it stays in force over its frames.
        if (!lookup(cueKey(cues.at(i).shape), value))
            continue;
        int s = timing.absoluteFrame(cues.at(i).frame);
        const int e =
            i + 1 < cues.size() ? timing.absoluteFrame(cues.at(i + 1).frame) : timing.end();
        if (applyFrom >= e || s >= timing.end())
            continue;
        // A cue already running at the apply-from frame is cut to start there: one covering 15 to
        // 25 with applyFrom 20 starts at 20, while one covering 10 to 15 was dropped above.
        s = std::max(s, applyFrom);
        if (s >= e)
            continue;
        if (!pairs.empty() && pairs.back().first == s)
            pairs.back().second = value;
        else
            pairs.emplace_back(s, value);
    }
    return pairs;
}

// The index of the last pair at or before the frame; 0 before every pair.
template <class Pairs> std::size_t pairInForce(const Pairs& pairs, int frame) {
    // With pairs at 10, 14 and 20, frame 17 gives index 1 and frame 5 gives 0. An empty list gives
    // 0 too, so callers make sure there are pairs before they index with it.
    std::size_t at = 0;
    for (std::size_t i = 0; i < pairs.size() && pairs[i].first <= frame; ++i)
        at = i;
    return at;
}

// Returns the key numbers in a list of their own, so callers can write to the layer while going
// through them. The range takes in from but not to.
std::vector<int> keysIn(const Hub& hub, int layerIndex, int from, int to, bool fullOnly) {
    std::vector<int> keys;
    for (const auto& [key, frame] : hub.layers[std::size_t(layerIndex)].frames)
        if (key >= from && key < to && !(fullOnly && frame.clipOnlyChange))
            keys.push_back(key);
    return keys;
}

} // namespace

// Sets which drawing or clip frame the segment shows from this frame on. A key on the frame is
// changed in place; between keys a clip-only key is added, or the full key itself is changed when
// no other full key follows.
bool writeDrawingIndexAt(Hub* hub, int layerIndex, int frame, int figureId, int segmentId,
                         int drawingIndex, bool isImageGroup) {
    if (!writableFrame(hub, layerIndex, frame))
        return false;
    // The offset tells how far the frame lies past the key that covers it; 0 means the key is on
    // the frame itself.
    const KeyPosition at = hub->frames().findKeyForFrame(frame, layerIndex, false);
    if (at.key < 0)
        return false;
    // For full keys, which hold the segment itself; it fails when the figure or segment is not in
    // the key.
    const auto setOn = [&](Frame& key) {
        Segment* segment = segmentIn(key, figureId, segmentId);
        if (!segment)
            return false;
        if (isImageGroup)
            segment->imageIndex = drawingIndex;
        else
            segment->segGroupFrame = drawingIndex;
        return true;
    };
    // Only one of the two numbers is recorded and the other is marked as not recorded, so that the
    // change speaks for one kind of drawing only.
    const int groupFrame = isImageGroup ? ClipChange::NotRecorded : drawingIndex;
    const int imageIndex = isImageGroup ? drawingIndex : ClipChange::NotRecorded;
    Frame& key = *keyOf(*hub, layerIndex, at.key);
    if (at.offset == 0) {
        if (!key.clipOnlyChange)
            return setOn(key);
        // A clip-only key has no segment to set, so the value goes into its list of changes,
        // beside those of other segments.
        key.setClipFrame(figureId, segmentId, groupFrame, imageIndex);
        return true;
    }
    // The covering key may be clip-only; the search then goes back to the full key it builds on.
    const int previousFull =
        key.clipOnlyChange ? hub->frames().previousFullKeyAt(layerIndex, at.key) : at.key;
    const int nextFull = hub->frames().nextFullKeyAfter(layerIndex, previousFull);
    // Getting the same key back means no other full key follows.
    if (nextFull != previousFull) {
        ClipChange change;
        change.figureId = figureId;
        change.segmentId = segmentId;
        change.groupFrame = groupFrame;
        change.imageIndex = imageIndex;
        // The offset was not 0, so no key stood on this frame and the assignment overwrites
        // nothing.
        hub->layers[std::size_t(layerIndex)].frames[frame] = clipOnlyKey(change);
        return true;
    }
    Frame* full = keyOf(*hub, layerIndex, previousFull);
    return full && !full->clipOnlyChange && setOn(*full);
}

// Unlike writeDrawingIndexAt, a frame between keys gets a clip-only key whether or not another
// full key follows.
bool writeMorphWeightAt(Hub* hub, int layerIndex, int frame, int figureId, int segmentId,
                        const QString& channel, double value) {
    if (!writableFrame(hub, layerIndex, frame) || channel.isEmpty())
        return false;
    const KeyPosition at = hub->frames().findKeyForFrame(frame, layerIndex, false);
    if (at.key < 0)
        return false;
    if (at.offset > 0) {
        ClipChange change;
        change.figureId = figureId;
        change.segmentId = segmentId;
        change.morphWeights.insert(channel, value);
        hub->layers[std::size_t(layerIndex)].frames[frame] = clipOnlyKey(change);
        return true;
    }
    Frame& key = *keyOf(*hub, layerIndex, at.key);
    if (key.clipOnlyChange) {
        key.setClipMorphWeight(figureId, segmentId, channel, value);
        return true;
    }
    Segment* segment = segmentIn(key, figureId, segmentId);
    if (!segment)
        return false;
    // Inserting replaces the channel's earlier weight and leaves the other channels alone.
    segment->morphWeights.insert(channel, value);
    return true;
}

void clearSegmentClipChanges(Hub* hub, int layerIndex, int figureId, int segmentId, int from,
                             int to) {
    if (!hub || !hub->isValidLayer(layerIndex) || from >= to)
        return;
    auto& frames = hub->layers[std::size_t(layerIndex)].frames;
    // The loop has no step of its own: erasing hands back the next key, and only a key that stays
    // is stepped over.
    for (auto it = frames.lower_bound(from); it != frames.end() && it->first < to;) {
        Frame& key = it->second;
        if (key.clipOnlyChange) {
            auto& changes = key.clipChanges;
            // Full keys and the changes of other segments are left as they are; just this
            // segment's entry is taken out.
            const auto entry = std::find_if(changes.begin(), changes.end(), [&](const auto& c) {
                return c.figureId == figureId && c.segmentId == segmentId;
            });
            if (entry != changes.end())
                changes.erase(entry);
            // A clip-only key without changes would say nothing, so it is removed from the layer.
            if (changes.empty()) {
                it = frames.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Works in three steps: clear the segment's old changes, put the shape in force on the full keys,
// then write one change per cue. All the checks come before the first edit, so an early failure
// leaves the layer as it was.
bool LipSyncService::applyLipSyncToShapes(const ClipSelectionContext& selection,
                                          const QList<MouthCue>& cues,
                                          const QHash<QString, int>* shapeMap, int soundClipId,
                                          int applyFrom, QString* error, QString* report) {
    if (!selection.valid || selection.frameCount <= 0)
        return fail(error, directorTr("Select a segment with images or a clip."));
    if (cues.size() < 2)
        return fail(error, directorTr("Rhubarb produced no usable mouth cues."));
    int body = 0;
    const int layer = checkedLipSyncLayer(m_hub, selection, soundClipId, body, error);
    if (layer < 0)
        return false;
    CueTiming timing{m_hub.sound().soundClipById(soundClipId)->startFrame, body, datFramesOf(cues)};
    // When the cues give no usable length, it is worked out from the trimmed sound: 2500 ms at 24
    // frames a second is 60 frames. The floor of 1 keeps absoluteFrame from dividing by zero.
    if (timing.datFrames < 1) {
        const double ms = m_hub.sound().soundClipTrimmedSourceMs(soundClipId);
        timing.datFrames = std::max(1, int(std::lround(std::max(m_hub.fps, 1) * ms / 1000.0)));
    }
    const int applyAt = std::max(applyFrom, 0);
    const int lastDrawing = selection.frameCount - 1;
    const auto pairs = cuePairs<int>(cues, timing, applyAt, [&](const QString& key, int& index) {
        if (!shapeMap || !shapeMap->contains(key))
            return false;
        // A mapped index beyond the drawings falls back to the last one: with 5 drawings, 7
        // becomes 4.
        index = std::clamp(shapeMap->value(key), 0, lastDrawing);
        return true;
    });

    // The report is filled before the check for empty pairs, so it also explains a run where no
    // cue could be written. It is appended to, not replaced.
    if (report) {
        QString& r = *report;
        r += QStringLiteral("soundStartAbs=%1 applyFromAbs=%2 soundEndAbs=%3 bodyFrames=%4 "
                            "datDurationFrames=%5 sceneFps=%6\n")
                 .arg(timing.start)
                 .arg(applyAt)
                 .arg(timing.end())
                 .arg(body)
                 .arg(timing.datFrames)
                 .arg(m_hub.fps);
        r += QStringLiteral("DAT cue -> timeline (abs / 1-based display if sound starts at %1):\n")
                 .arg(timing.start);
        for (const MouthCue& cue : cues) {
            const int absolute = timing.absoluteFrame(cue.frame);
            r += QStringLiteral("  DAT %1 %2 -> abs %3 (clip+%4, display %5)\n")
                     .arg(cue.frame)
                     .arg(cue.shape)
                     .arg(absolute)
                     .arg(absolute - timing.start)
                     .arg(absolute + 1);
        }
        r += QStringLiteral("Written change keys (shape index on segment):\n");
        for (const auto& [frame, index] : pairs)
            r += QStringLiteral("  abs %1 (display %2) index %3\n")
                     .arg(frame)
                     .arg(frame + 1)
                     .arg(index);
    }
    if (pairs.empty())
        return fail(error, directorTr("No lip sync frames fall at or after the current frame."));

    // Taken before the clearing below, so that undo also brings back the changes removed there.
    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layer);
    tellLayerFramesChanged(layer);
    clearSegmentClipChanges(&m_hub, layer, selection.figureId, selection.segmentId, applyAt,
                            timing.end());
    // Full keys inside the sound take the shape in force there, so that the
    // mouth does not jump back to what the key held.
    for (const int key : keysIn(m_hub, layer, applyAt, timing.end(), true)) {
        // A key ahead of the first pair takes the first pair's shape, as pairInForce gives 0
        // there.
        const int index = pairs[pairInForce(pairs, key)].second;
        if (writeDrawingIndexAt(&m_hub, layer, key, selection.figureId, selection.segmentId, index,
                                selection.isImageGroup)) {
            m_hub.updateThumbnail(key);
            tellKeyContentChanged(layer, key);
        }
    }
    int written = 0;
    for (const auto& [frame, index] : pairs) {
        if (!writeDrawingIndexAt(&m_hub, layer, frame, selection.figureId, selection.segmentId,
                                 index, selection.isImageGroup))
            continue;
        ++written;
        const Frame* key = keyOf(m_hub, layer, frame);
        // Thumbnails are redrawn for full keys only; a clip-only key holds just changes.
        if (key && !key->clipOnlyChange)
            m_hub.updateThumbnail(frame);
        tellKeyContentChanged(layer, frame);
    }
    if (written == 0) {
        // Even with nothing written, the clearing may already have removed changes, so the whole
        // layer is put back.
        restoreLayer(m_hub, layer, before);
        return fail(error,
                    directorTr("Could not write lip sync frames onto the selected segment."));
    }
    m_hub.keys().pushLayerKeysUndo(layer, before);
    m_hub.refreshAfterEdit(pairs.front().first);
    // Keys all along the sound changed, not just the first one's frames.
    tellOnionSkinsChanged();
    return true;
}

// Writes the cues as weights of one morph channel. Without holdValues the weights run from cue to
// cue in a straight line; with it extra pairs make them step.
bool LipSyncService::applyLipSyncToMorph(const ClipSelectionContext& selection,
                                         const QList<MouthCue>& cues,
                                         const QHash<QString, double>* morphMap,
                                         const QString& channel, int soundClipId, int applyFrom,
                                         bool valuesArePositions, bool holdValues, QString* error) {
    if (channel.isEmpty())
        return fail(error, directorTr("Choose a morph channel."));
    if (!selection.valid || cues.size() < 2)
        return fail(error, directorTr("Rhubarb produced no usable mouth cues."));
    int body = 0;
    const int layer = checkedLipSyncLayer(m_hub, selection, soundClipId, body, error);
    if (layer < 0)
        return false;
    // The length is simply kept at 1 or more here, without the estimate from the sound that
    // applyLipSyncToShapes makes.
    const CueTiming timing{m_hub.sound().soundClipById(soundClipId)->startFrame, body,
                           std::max(datFramesOf(cues), 1)};
    const int applyAt = std::max(applyFrom, 0);
    auto pairs = cuePairs<double>(cues, timing, applyAt, [&](const QString& key, double& value) {
        if (!morphMap || !morphMap->contains(key))
            return false;
        value = morphMap->value(key);
        // Values that are not positions are amounts from -1 to 1, turned into channel values
        // through the selected clip.
        if (!valuesArePositions)
            value = morphChannelValueForAmount(selection.groupId, channel, value);
        return true;
    });
    if (holdValues && pairs.size() >= 2) {
        // Each value holds up to the frame before the next cue, then jumps.
        std::vector<std::pair<int, double>> held{pairs.front()};
        for (std::size_t i = 1; i < pairs.size(); ++i) {
            // Pairs (10, 0.2) and (15, 0.8) become (10, 0.2), (14, 0.2), (15, 0.8). Cues on
            // neighbouring frames get no extra pair, as there is no frame between them to hold.
            const int holdFrame = pairs[i].first - 1;
            if (holdFrame > pairs[i - 1].first && holdFrame >= applyAt)
                held.emplace_back(holdFrame, pairs[i - 1].second);
            held.push_back(pairs[i]);
        }
        pairs = std::move(held);
    }
    if (pairs.empty())
        return fail(error, directorTr("No lip sync frames fall at or after the current frame."));

    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layer);
    int written = 0;
    // Clip-only keys are included here, unlike for shapes: a weight left in one of them would bend
    // the line between two cues.
    for (const int key : keysIn(m_hub, layer, applyAt, timing.end(), false)) {
        const std::size_t i = pairInForce(pairs, key);
        double value = pairs[i].second;
        // Blending needs a pair on both sides of the key. Before the first pair, after the last,
        // on a pair's own frame or with held values, the value is taken as it is.
        const bool blend =
            pairs[i].first <= key && !holdValues && i + 1 < pairs.size() && key != pairs[i].first;
        if (blend) {
            const auto& [f0, v0] = pairs[i];
            const auto& [f1, v1] = pairs[i + 1];
            // With pairs (10, 0) and (20, 1), a key on frame 13 gets 0 + 1 * 3 / 10 = 0.3. Pair
            // frames rise strictly, so the divisor is not 0.
            value = v0 + (v1 - v0) * double(key - f0) / double(f1 - f0);
        }
        written += writeMorphWeightAt(&m_hub, layer, key, selection.figureId, selection.segmentId,
                                      channel, value);
    }
    // The cues go in after the existing keys, so a key on a cue's frame ends with exactly the
    // cue's value.
    for (const auto& [frame, value] : pairs)
        written += writeMorphWeightAt(&m_hub, layer, frame, selection.figureId, selection.segmentId,
                                      channel, value);
    if (written == 0) {
        restoreLayer(m_hub, layer, before);
        return fail(error,
                    directorTr("Could not write the mouth morph onto the selected segment."));
    }
    m_hub.keys().pushLayerKeysUndo(layer, before);
    tellLayerFramesChanged(layer);
    m_hub.refreshAfterEdit(pairs.front().first, false);
    // Keys all along the sound changed, not just the first one's frames.
    tellOnionSkinsChanged();
    return true;
}

// The ids are written only on success, and either pointer may be null when the caller just wants
// the answer.
bool LipSyncService::hasGeneratedMouthTarget(int* figureId, int* segmentId) const {
    auto [figure, segment] = m_hub.selection().segmentEditTarget();
    if (figure >= 0 && segment < 0) {
        // Nothing picked on the figure: the mouth its binding names.
        const auto& bindings = m_hub.motion().motionBindings;
        const auto bound = bindings.find(figure);
        segment = bound == bindings.end() ? -1 : bound->second.mouth;
    }
    if (figure < 0 || segment < 0)
        return false;
    if (figureId)
        *figureId = figure;
    if (segmentId)
        *segmentId = segment;
    return true;
}

namespace {

// Why a generated mouth must not take the segment's place; empty when it may.
QString ownLookRefusal(const Segment& segment) {
    QString what;
    // The switch has no default, so that compilers which warn about unhandled values can point out
    // a new kind of look here.
    switch (segmentOwnLook(segment)) {
    case NoOwnLook:
        return {};
    case CircleLook:
        what = directorTr("this circle would disappear");
        break;
    case DrawingLook:
        what = directorTr("this segment's drawing would be wiped");
        break;
    case PictureLook:
        what = directorTr("this segment's picture would be replaced");
        break;
    case ClipLook:
        what = directorTr("this segment's clip would be replaced");
        break;
    }
    return directorTr("A generated mouth is drawn in place of the picked segment's own look, so "
                      "%1 on every frame of the sound. Pick a segment meant for the mouth: grow "
                      "a short one over the face and pick it.")
        .arg(what);
}

} // namespace

QString LipSyncService::generatedMouthRefusal() const {
    int figureId = -1;
    int segmentId = -1;
    // Callers take an empty text as permission, so a missing target must come back as a message.
    if (!hasGeneratedMouthTarget(&figureId, &segmentId))
        return directorTr("Select the segment the mouth should be drawn on.");
    return shownLookRefusal(figureId, segmentId);
}

// Having no bound mouth is no refusal: there is then nothing to draw over.
QString LipSyncService::liveMouthRefusal() const {
    const auto binding = m_hub.motion().selectedMotionBinding();
    if (!binding || binding->mouth < 0)
        return {};
    return shownLookRefusal(m_hub.motion().motionTargetFigureId(), binding->mouth);
}

QString LipSyncService::shownLookRefusal(int figureId, int segmentId) const {
    // The frame is kept in a local copy because the figure pointer below leads into it.
    const Frame shown =
        m_hub.frames().getFrameAt(m_hub.playback().playhead, m_hub.currentLayer, true);
    const Figure* figure = shown.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    // A segment that is not shown gives no refusal. When cues are written, such a target is caught
    // later, if no frame could be drawn.
    return index < 0 ? QString() : ownLookRefusal(figure->segments[std::size_t(index)]);
}

// Draws a mouth into a key on each frame from the start to the sound's end, instead of recording
// changes at the cues only. The refusals are all checked before the first key is made.
bool LipSyncService::applyLipSyncToGeneratedMouth(const QList<MouthCue>& cues, bool openClosed,
                                                  int soundClipId, int applyFrom, int style,
                                                  const MouthLook& look, int timing,
                                                  QString* error) {
    int figureId = -1;
    int segmentId = -1;
    if (const QString refusal = generatedMouthRefusal(); !refusal.isEmpty())
        return fail(error, refusal);
    // The refusal gives only a text, so the target is asked for again to get its ids; an empty
    // refusal means there is one.
    hasGeneratedMouthTarget(&figureId, &segmentId);
    if (cues.size() < 2)
        return fail(error, directorTr("Rhubarb produced no usable mouth cues."));
    int body = 0;
    const int layer = checkedLipSyncLayer(m_hub, ClipSelectionContext(), soundClipId, body, error);
    if (layer < 0)
        return false;
    const CueTiming cueTiming{m_hub.sound().soundClipById(soundClipId)->startFrame, body,
                              std::max(datFramesOf(cues), 1)};
    // Every pose from the sound's start: the one in force when the dialog
    // opened still shows, and a change of shape right there still blends.
    const auto timed =
        cuePairs<CartoonMouth>(cues, cueTiming, 0, [&](const QString& key, CartoonMouth& pose) {
            if (!shapePose(key, &pose))
                return false;
            // Open-closed drawing drops the shape's own pose: one built from 0.0 stands for closed
            // keys and one built from 0.85 for the others.
            if (openClosed)
                pose = CartoonMouth{isClosedMouthKey(key) ? 0.0 : 0.85};
            return true;
        });
    if (timed.empty())
        return fail(error, directorTr("Rhubarb produced no usable mouth cues."));
    // Drawing starts at the latest of frame 0, the apply-from frame and the first pose. With a
    // first pose on 12, applyFrom 5 starts at 12 and applyFrom 30 at 30.
    const int start = std::max({0, applyFrom, timed.front().first});
    const int end = cueTiming.end();
    if (start >= end)
        return fail(error, directorTr("No lip sync frames fall at or after the current frame."));

    // Only keys of the sound's frames from the start change: the undo step
    // holds those, not copies of the whole layer before and after.
    std::map<int, Frame> before = keysBetween(m_hub, layer, start, end - 1);
    // A later key may show the segment with a look of its own.
    for (const auto& [number, key] : before)
        if (const Figure* figure = key.findFigure(figureId))
            if (const int at = figure->segmentIndex(segmentId); at >= 0)
                if (const QString refusal = ownLookRefusal(figure->segments[std::size_t(at)]);
                    !refusal.isEmpty())
                    return fail(error, refusal);
    // The look is brought into range once, on a copy, so the frames share the same values and the
    // caller's look is not changed.
    MouthLook clamped = look;
    clamped.clamp();
    // The result is read as one pose per frame with the first at start, hence the index t - start
    // below.
    const std::vector<CartoonMouth> poses = mouthPosesByFrame(timed, start, end, timing);
    int written = 0;
    for (int t = start; t < end; ++t) {
        // Asks the motion service for a key to record on at this frame. A frame that gets none, or
        // whose key lacks the segment, is skipped and not counted.
        Frame* key = m_hub.motion().motionRecordKey(layer, t, figureId);
        Figure* figure = key ? key->findFigure(figureId) : nullptr;
        Segment* segment = key ? segmentIn(*key, figureId, segmentId) : nullptr;
        if (!segment)
            continue;
        drawGeneratedMouth(*segment, {}, {}, style, poses[std::size_t(t - start)], clamped);
        // The outline is worked out after the drawing, because it has to follow the segment as
        // just changed.
        segment->shape = Utilities::instance().segmentPath(*figure, *segment);
        ++written;
    }
    tellLayerFramesChanged(layer);
    if (written == 0) {
        // Keys may have been made on the way even though no mouth was drawn, so the range goes
        // back to what it held.
        restoreKeysBetween(m_hub, layer, start, end - 1, std::move(before));
        return fail(error, directorTr("Could not write the mouth onto the selected figure."));
    }
    // The saved keys are moved into the undo step, so they must not be used after this.
    Undo::instance()->addKeyRange(layer, start, end - 1, std::move(before));
    m_hub.updateThumbnailsInTurns(layer, start, end - 1);
    m_hub.refreshAfterEdit(start);
    // Keys all along the sound changed, not just the first one's frames.
    tellOnionSkinsChanged();
    return true;
}
