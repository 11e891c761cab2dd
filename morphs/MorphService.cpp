// The morph service is made here: the morph sliders and the edit session
// that keeps the rest shape aside while the drawing shows the blend.
#include "morphs/MorphService.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/MorphCapture.h"
#include "morphs/MorphFromFrames.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

// The session keeps the rest shape aside while the drawing shows the blend
// of the sliders, so that every tool works on the blended shape; a reshape
// becomes a stop of the armed channel, and the rest shape comes back when
// the sliders rest or the session is committed.

namespace {

bool offRest(double value) {
    return std::abs(value) > MorphStopTolerance;
}

QString shortNumber(double value) {
    return QString::number(value, 'g', 3);
}

// The drawing takes the other's content and keeps its own channels.
void restoreContent(Frame& drawing, const Frame& content) {
    std::vector<MorphChannel> channels = std::move(drawing.morphChannels);
    drawing = content;
    drawing.morphChannels = std::move(channels);
}

// The figures added to or removed from the live drawing are no reshape: the
// rest shape takes them as they are, so that writing it back loses none.
void followFigures(Frame& rest, const Frame& live) {
    std::erase_if(rest.figures,
                  [&](const Figure& figure) { return !live.findFigure(figure.id); });
    auto at = rest.figures.begin();
    for (const Figure& figure : live.figures) {
        if (const auto kept = std::find_if(rest.figures.begin(), rest.figures.end(),
                                           [&](const Figure& f) { return f.id == figure.id; });
            kept != rest.figures.end())
            at = std::next(kept);
        else
            at = std::next(rest.figures.insert(at, figure));
    }
}

#define MORPH_LOG                                                                                  \
    if (!morphDebugEnabled()) {                                                                    \
    } else                                                                                         \
        qDebug().noquote().nospace() << "[morph] "

} // namespace

bool morphDebugEnabled() {
    static const bool enabled = qEnvironmentVariableIsSet("ZELK_MORPH_DEBUG");
    return enabled;
}

QString describeMorphChannels(const Frame& frame) {
    if (frame.morphChannels.empty())
        return QStringLiteral("no channels");
    QStringList items;
    for (const MorphChannel& channel : frame.morphChannels) {
        QStringList stops;
        for (const MorphStop& stop : channel.stops)
            stops.append(shortNumber(stop.pos));
        items.append(QStringLiteral("%1[%2]").arg(
            channel.name, stops.isEmpty() ? QStringLiteral("-") : stops.join(QLatin1Char(' '))));
    }
    return items.join(QStringLiteral(", "));
}

QString describeMorphWeights(const MorphWeights& weights) {
    if (weights.isEmpty())
        return QStringLiteral("none");
    QStringList items;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        items.append(QStringLiteral("%1=%2").arg(it.key(), shortNumber(it.value())));
    return items.join(QStringLiteral(", "));
}

MorphService::MorphService(Hub& hub)
    : HubService(hub) {
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & (SceneChange::LayerFrames | SceneChange::KeyContent))
                    markMorphSessionEdited();
            });
}

MorphService::~MorphService() = default;

// ---- The edited drawing ------------------------------------------------------------------------

int MorphService::clampedLayerIndex() const {
    if (m_hub.layers.empty())
        return 0;
    return std::clamp(m_hub.currentLayer, 0, int(m_hub.layers.size()) - 1);
}

bool MorphService::editingMorphs() const {
    return m_hub.clips().clipEditActive ||
           (m_hub.characterCommands().characterWorkspaceActive && m_hub.activeCharacterPart >= 0);
}

Frame* MorphService::editedMorphDrawing() {
    if (!editingMorphs() || m_hub.layers.empty())
        return nullptr;
    auto& frames = m_hub.layers[std::size_t(clampedLayerIndex())].frames;
    const auto key = frames.find(m_hub.playback().currentKey);
    return key == frames.end() ? nullptr : &key->second;
}

bool MorphService::onSessionDrawing() const {
    return m_hub.playback().currentKey == morphSessionKey &&
           clampedLayerIndex() == morphSessionLayer;
}

bool MorphService::hasMorphChannels() {
    const Frame* drawing = editedMorphDrawing();
    return drawing && !drawing->morphChannels.empty();
}

std::vector<Layer> MorphService::layersAtRest() const {
    std::vector<Layer> layers = m_hub.layers;
    if (morphSessionOpen && morphSessionLayer < int(layers.size())) {
        auto& frames = layers[std::size_t(morphSessionLayer)].frames;
        if (const auto drawing = frames.find(morphSessionKey); drawing != frames.end()) {
            Frame rest = morphBaseDrawing;
            followFigures(rest, drawing->second);
            restoreContent(drawing->second, rest);
        }
    }
    return layers;
}

// ---- Sliders -----------------------------------------------------------------------------------

void MorphService::armFirstOffRest() {
    armedMorphChannel.clear();
    armedMorphValue = 0.0;
    for (auto it = morphSliderValues.cbegin(); it != morphSliderValues.cend(); ++it) {
        if (offRest(it.value())) {
            armedMorphChannel = it.key();
            armedMorphValue = it.value();
            return;
        }
    }
}

void MorphService::setMorphSliderValue(const QString& name, double value) {
    if (name.isEmpty() || !editingMorphs())
        return;
    const auto held = morphSliderValues.constFind(name);
    if (held != morphSliderValues.constEnd() && std::abs(*held - value) <= MorphEpsilon &&
        armedMorphChannel == name)
        return;
    // A pending reshape belongs to the value it was made at.
    recordMorphStop();
    morphSliderValues[name] = value;
    if (offRest(value)) {
        armedMorphChannel = name;
        armedMorphValue = value;
    } else {
        armFirstOffRest();
    }
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::soloMorphChannel(const QString& name) {
    if (name.isEmpty() || !editingMorphs())
        return;
    recordMorphStop();
    const double value = morphSliderValues.value(name, 0.0);
    morphSliderValues.clear();
    morphSliderValues.insert(name, value);
    armedMorphChannel = offRest(value) ? name : QString();
    armedMorphValue = offRest(value) ? value : 0.0;
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::resetMorphSliders() {
    if (morphSliderValues.isEmpty() && !morphSessionOpen)
        return;
    recordMorphStop();
    morphSliderValues.clear();
    armedMorphChannel.clear();
    armedMorphValue = 0.0;
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::autoArmMorphChannel() {
    if (morphSessionOpen || !editingMorphs())
        return;
    const Frame* drawing = editedMorphDrawing();
    if (!drawing || drawing->morphChannels.empty())
        return;
    const MorphChannel& channel = drawing->morphChannels.back();
    // Edits at rest belong to the drawing itself.
    if (std::abs(channel.max - channel.rest()) <= MorphStopTolerance)
        return;
    MORPH_LOG << "auto-arm " << channel.name << " at " << shortNumber(channel.max)
              << " so a reshape can create a stop";
    const QString name = channel.name;
    setMorphSliderValue(name, channel.max);
}

bool MorphService::allMorphSlidersAtRest() const {
    return std::none_of(morphSliderValues.cbegin(), morphSliderValues.cend(), offRest);
}

int MorphService::countMorphSlidersOffRest() const {
    return int(std::count_if(morphSliderValues.cbegin(), morphSliderValues.cend(), offRest));
}

QString MorphService::takeLastReplacedStrokeId() {
    return std::exchange(lastReplacedStrokeId, QString());
}

// ---- Session -----------------------------------------------------------------------------------

Frame MorphService::blendedMorphFrame(const MorphWeights& weights) {
    Frame blended = morphBaseDrawing;
    if (onSessionDrawing()) {
        if (const Frame* drawing = editedMorphDrawing())
            blended.morphChannels = drawing->morphChannels;
    }
    if (!weights.isEmpty())
        blended.applyMorphBlend(weights);
    if (m_hub.utilities)
        m_hub.utilities->updateAttachmentsInFrame(blended, false, false);
    return blended;
}

Frame MorphService::morphBlendWithoutArmed() {
    MorphWeights others = morphSliderValues;
    others.remove(armedMorphChannel);
    return blendedMorphFrame(others);
}

void MorphService::syncMorphSession() {
    // Another key must never take this drawing's blend or rest shape.
    if (morphSessionOpen && !onSessionDrawing()) {
        closeMorphSession();
        return;
    }
    Frame* drawing = editedMorphDrawing();
    if (!drawing)
        return;
    const bool atRest = allMorphSlidersAtRest();
    if (!morphSessionOpen && atRest)
        return;
    if (!morphSessionOpen) {
        morphBaseDrawing = *drawing;
        morphSessionKey = m_hub.playback().currentKey;
        morphSessionLayer = clampedLayerIndex();
        morphSessionOpen = true;
        morphSessionUndoDepth = int(Undo::instance()->undoEntries().size());
        MORPH_LOG << "session open on drawing " << morphSessionKey
                  << " | channels: " << describeMorphChannels(*drawing);
    }
    followFigures(morphBaseDrawing, *drawing);
    if (atRest) {
        restoreContent(*drawing, morphBaseDrawing);
        morphSessionOpen = false;
        morphSessionKey = -1;
        morphSessionLayer = -1;
        morphBaseDrawing = Frame();
    } else {
        restoreContent(*drawing, blendedMorphFrame(morphSliderValues));
    }
    MORPH_LOG << (atRest ? "session close" : "materialize")
              << " | weights: " << describeMorphWeights(morphSliderValues)
              << " | channels: " << describeMorphChannels(*drawing) << " | armed: "
              << (armedMorphChannel.isEmpty() ? QStringLiteral("none") : armedMorphChannel);
    if (!atRest && drawing->morphsAtRest(morphSliderValues)) {
        MORPH_LOG << "  WARNING: sliders are off rest but the blend resolved to nothing — no "
                     "channel on this drawing matches a slider, or the matched channels have no "
                     "stops";
    }
    refreshMorphFigures(*drawing);
    m_hub.clearGroupCache();
    tellSceneFramesChanged();
    // The blend just shown is no reshape of the user's.
    morphSessionEdited = false;
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

void MorphService::closeMorphSession() {
    if (!morphSessionOpen) {
        morphSliderValues.clear();
        armedMorphChannel.clear();
        armedMorphValue = 0.0;
        return;
    }
    const int key = morphSessionKey;
    const int layer = morphSessionLayer;
    morphSessionOpen = false;
    armedMorphChannel.clear();
    armedMorphValue = 0.0;
    morphSessionKey = -1;
    morphSessionLayer = -1;
    morphSliderValues.clear();
    if (layer >= 0 && layer < int(m_hub.layers.size())) {
        auto& frames = m_hub.layers[std::size_t(layer)].frames;
        if (const auto drawing = frames.find(key); drawing != frames.end()) {
            followFigures(morphBaseDrawing, drawing->second);
            restoreContent(drawing->second, morphBaseDrawing);
            if (m_hub.utilities)
                m_hub.utilities->updateAttachmentsInFrame(drawing->second, false, false);
            refreshMorphFigures(drawing->second);
        }
    }
    morphBaseDrawing = Frame();
    m_hub.clearGroupCache();
    tellSceneFramesChanged();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void MorphService::commitMorphSession() {
    if (!morphSessionOpen)
        return;
    recordMorphStop();
    closeMorphSession();
}

void MorphService::cancelMorphSession() {
    if (morphSessionOpen)
        closeMorphSession();
}

void MorphService::commitMorphSessionOffKey(int key) {
    if (morphSessionOpen && key != morphSessionKey)
        commitMorphSession();
}

void MorphService::commitMorphSessionAtUndoDepth(int undoDepth) {
    if (morphSessionOpen && undoDepth <= morphSessionUndoDepth)
        commitMorphSession();
}

void MorphService::markMorphSessionEdited() {
    if (morphSessionOpen)
        morphSessionEdited = true;
}

void MorphService::clearSceneState() {
    // The old scene's session is forgotten, never put back into the new one.
    morphSessionOpen = false;
    morphSessionEdited = false;
    morphSessionKey = -1;
    morphSessionLayer = -1;
    morphBaseDrawing = Frame();
    morphSliderValues.clear();
    armedMorphChannel.clear();
    armedMorphValue = 0.0;
    clearStrokeHooks();
    lastReplacedStrokeId.clear();
    forgetMorphRenames();
}

void MorphService::morphFromFrames() {
    ::morphFromFrames(m_hub);
}

void MorphService::resyncMorphSession() {
    if (!morphSessionOpen)
        return;
    morphSessionEdited = false;
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::recordMorphEdit() {
    if (morphSessionOpen && recordMorphStop()) {
        syncMorphSession();
        m_hub.updateProperties();
    }
}

bool MorphService::recordMorphStop() {
    if (!morphSessionOpen)
        return false;
    const auto refuse = [](const char* reason) {
        MORPH_LOG << "not recording: " << reason;
        return false;
    };
    if (armedMorphChannel.isEmpty())
        return refuse("no armed channel (every slider is at rest?)");
    if (!morphSessionEdited)
        return false;
    Frame* drawing = editedMorphDrawing();
    if (!drawing)
        return refuse("no live drawing");
    if (!onSessionDrawing())
        return refuse("playhead or layer left the drawing the session opened on");
    alignLiveSpansWithBase();
    if (captureMorphChanges(blendedMorphFrame(morphSliderValues), *drawing).isEmpty()) {
        morphSessionEdited = false;
        return refuse("drawing matches the blend, nothing was reshaped");
    }
    MorphChannel* channel = drawing->findMorph(armedMorphChannel);
    if (!channel)
        return refuse("armed channel is not on this drawing");
    const double at =
        std::clamp(armedMorphValue, channel->min, std::max(channel->min, channel->max));
    if (std::abs(at - channel->rest()) < MorphStopTolerance)
        return refuse("slider is at rest; edits there belong to the base drawing");
    const MorphChangeSet changes = captureMorphChanges(morphBlendWithoutArmed(), *drawing);

    Undo& undo = *Undo::instance();
    const bool pending = undo.isPending();
    Frame before = morphBaseDrawing;
    before.morphChannels = drawing->morphChannels;
    if (!changes.isEmpty())
        channel->stopAt(at).changes = changes;
    else
        channel->removeStopAt(at);
    if (!pending) {
        Frame after = morphBaseDrawing;
        after.morphChannels = drawing->morphChannels;
        const int layer = clampedLayerIndex();
        // The reshape just made on the live drawing is that entry: it is
        // recorded against the rest shape, so that undo never shows a blend.
        if (undo.topFrameEdit(morphSessionKey, layer) &&
            !captureMorphChanges(morphBaseDrawing, undo.undoEntries().back().frameBefore)
                 .isEmpty()) {
            undo.replaceTopFrameEdit(std::move(before), std::move(after));
        } else {
            undo.beginFrameEdit(std::move(before), morphSessionKey, layer);
            undo.commitFrameEdit(std::move(after));
        }
    }
    MORPH_LOG << "recorded " << armedMorphChannel << " at " << shortNumber(at) << " "
              << (changes.isEmpty() ? "(empty -> stop dropped)" : "")
              << " | channels now: " << describeMorphChannels(*drawing);
    m_hub.clearGroupCache();
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    m_hub.markModified(keyContentChange(-1, m_hub.playback().currentKey));
    return true;
}

void MorphService::refreshMorphFigures(Frame& frame) {
    FrameService& frames = m_hub.frames();
    for (Figure& figure : frame.figures) {
        frames.invalidateCachedShapes(0, figure.id);
        frames.invalidateCachedPixmaps(0, figure.id);
        frames.invalidateMeshCache(0, figure.id);
        figure.cachedOutlineValid = false;
        figure.fillUnionPathStale = true;
        tellSceneChange({SceneChange::InkMeshes | SceneChange::FillMesh, figure.id});
        m_hub.buildFigure(frame, 0, figure.id);
    }
}
