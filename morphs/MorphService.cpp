// The morph service is made here: the morph sliders and the edit session
// that keeps the rest shape aside while the drawing shows the blend.
#include "morphs/MorphService.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/UndoItem.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/MorphCapture.h"
#include "morphs/MorphFromFrames.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// The session keeps the rest shape aside while the drawing shows the blend
// of the sliders, so that every tool works on the blended shape; a reshape
// becomes a stop of the armed channel, and the rest shape comes back when
// the sliders rest or the session is committed.

namespace {

// Sliders rest at 0, and values within the tolerance on either side count as resting too.
bool offRest(double value) {
    return std::abs(value) > MorphStopTolerance;
}

QString shortNumber(double value) {
    return QString::number(value, 'g', 3);
}

// The blend moves figures only: the drawing takes the other's figures and
// keeps its own channels, easing and clip changes.
void restoreContent(Frame& drawing, const Frame& content) {
    drawing.figures = content.figures;
}

// The stream sits in the else branch, so nothing written after the macro is evaluated while
// logging is off. Having its own else also keeps an else of the caller from pairing with the
// macro's if.
#define MORPH_LOG                                                                                  \
    if (!morphDebugEnabled()) {                                                                    \
    } else                                                                                         \
        qDebug().noquote().nospace() << "[morph] "

// Returns false so that a caller can log its reason and leave in one statement.
bool refuseRecording(const char* reason) {
    MORPH_LOG << "not recording: " << reason;
    return false;
}

} // namespace

bool morphDebugEnabled() {
    // Read once, at the first call; a change of the environment later in the run has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("ZELK_MORPH_DEBUG");
    return enabled;
}

// Gives, for example, "Smile[0 0.5 1], Blink[-]", where the dash stands for a channel without
// stops.
QString describeMorphChannels(const Frame& frame) {
    if (frame.morphChannels.empty())
        return QStringLiteral("no channels");
    QStringList items;
    for (const MorphChannel& channel : frame.morphChannels) {
        QStringList stops;
        for (const MorphStop& stop : channel.stops)
            stops.append(shortNumber(stop.pos));
        // Both values go into a single arg call, so a channel name that contains %2 is not itself
        // filled in.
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
    // The service's own notices come through here as well, which is why syncMorphSession lowers
    // the edited flag after sending them.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & (SceneChange::LayerFrames | SceneChange::KeyContent))
                    markMorphSessionEdited();
            });
}

MorphService::~MorphService() = default;

// ---- The edited drawing ------------------------------------------------------------------------

int MorphService::clampedLayerIndex() const {
    // The result is 0 for a scene without layers too, so a caller has to test for that before
    // using it as an index.
    if (m_hub.layers.empty())
        return 0;
    return std::clamp(m_hub.currentLayer, 0, int(m_hub.layers.size()) - 1);
}

bool MorphService::editingMorphs() const {
    // The character workspace alone is not enough: a part has to be active in it.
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

// Works on a copy of the layers, so the live drawing goes on showing the blend.
std::vector<Layer> MorphService::layersAtRest() const {
    std::vector<Layer> layers = m_hub.layers;
    if (morphSessionOpen && morphSessionLayer >= 0 && morphSessionLayer < int(layers.size()))
        layers[std::size_t(morphSessionLayer)] = layerAtRest(morphSessionLayer);
    return layers;
}

Frame MorphService::keyAtRest(int layer, int key) const {
    const Frame* held = keyAt(m_hub.layers, layer, key);
    if (!held)
        return Frame();
    // While drawingAtRest is set the key already holds the rest shape, and taking the blend out
    // again would spoil it.
    if (!morphSessionOpen || drawingAtRest || layer != morphSessionLayer ||
        key != morphSessionKey)
        return *held;
    return restOf(*held, shownBlend);
}

Layer MorphService::layerAtRest(int layer) const {
    Layer copy = m_hub.layers.at(std::size_t(layer));
    // The hasFrame test keeps the assignment below from adding a key that the layer does not have.
    if (morphSessionOpen && layer == morphSessionLayer && copy.hasFrame(morphSessionKey))
        copy.frames[morphSessionKey] = keyAtRest(layer, morphSessionKey);
    return copy;
}

// Captures the changes that lead from the shown blend back to the rest shape and applies them to a
// copy of the live frame. The shown argument must be the blend the live frame really holds, or the
// wrong changes are taken back.
Frame MorphService::restOf(const Frame& live, const Frame& shown) const {
    Frame rest = live;
    rest.applyMorphChanges(captureMorphChanges(shown, morphBaseDrawing));
    // A morph turns a segment by less than half a turn: the angle keeps the
    // rest shape's turn, and its own value where nothing turned it.
    for (Figure& figure : rest.figures) {
        const Figure* base = morphBaseDrawing.findFigure(figure.id);
        for (Segment& segment : figure.segments) {
            const int at = base ? base->segmentIndex(segment.id) : -1;
            if (at < 0)
                continue;
            const double was = base->segments[std::size_t(at)].angle;
            // Folds the difference into half a turn either way. With a rest angle of 7.0 and a
            // segment at 0.8, the difference of -6.2 becomes about 0.083 and the angle about
            // 7.083. Differences below 1e-9 give back the rest angle exactly, so rounding does not
            // build up, and a result that is not finite leaves the segment alone.
            const double turn = std::remainder(segment.angle - was, 2.0 * std::numbers::pi);
            if (std::isfinite(turn))
                segment.angle = std::abs(turn) < 1e-9 ? was : was + turn;
        }
    }
    return rest;
}

Frame* MorphService::sessionDrawing() {
    if (!morphSessionOpen || morphSessionLayer < 0 || morphSessionLayer >= int(m_hub.layers.size()))
        return nullptr;
    auto& frames = m_hub.layers[std::size_t(morphSessionLayer)].frames;
    const auto drawing = frames.find(morphSessionKey);
    return drawing == frames.end() ? nullptr : &drawing->second;
}

// Updates the rest shape only; the caller then writes the blend or the rest shape into the
// drawing. The drawingAtRest flag is used up here, so the figures are taken whole once and the
// blend is taken out again from then on.
void MorphService::followSessionDrawing(const Frame& drawing) {
    if (std::exchange(drawingAtRest, false))
        morphBaseDrawing.figures = drawing.figures;
    else
        morphBaseDrawing.figures = restOf(drawing, shownBlend).figures;
}

void MorphService::putSessionDrawingAtRest() {
    Frame* drawing = sessionDrawing();
    // A second call does nothing, as the blend can be taken out of the drawing just once.
    if (!drawing || drawingAtRest)
        return;
    drawing->figures = restOf(*drawing, shownBlend).figures;
    drawingAtRest = true;
}

// Rewrites the item's frames of the session's drawing from the blended shape to the rest shape,
// and returns true when the item holds such frames. The stop's own entry is left out, as
// recordMorphStop builds it from the rest shape.
bool MorphService::recordAtRest(UndoItem& item) {
    if (!morphSessionOpen || recordingOwnStop)
        return false;
    // The pointers lead to the item's own frames, so writing through them changes the entry in
    // place.
    const std::vector<Frame*> before = item.keyFrames(morphSessionLayer, morphSessionKey, false);
    const std::vector<Frame*> after = item.keyFrames(morphSessionLayer, morphSessionKey, true);
    if (before.empty() && after.empty())
        return false;
    Frame* drawing = sessionDrawing();
    // A reshape of the edit's own, not a blend it found: a channel edit
    // changes no figure.
    const bool reshaped = drawing && !before.empty() && onSessionDrawing() &&
                          !captureMorphChanges(*before.front(), *drawing).isEmpty();
    // These frames were taken before the edit and hold the blend as it was then. They have to be
    // converted before storeReshape replaces shownBlend.
    for (Frame* frame : before)
        *frame = restOf(*frame, shownBlend);
    // With the session's key gone there is no live drawing to compare or follow, so the work ends
    // with the earlier state.
    if (!drawing)
        return true;
    if (reshaped)
        storeReshape(*drawing);
    // What the morph does not move, the edit gave the rest shape too.
    const Frame shown = blendedMorphFrame(morphSliderValues);
    // The blend used here already includes a stop just stored, so the reshape leaves the figures
    // and lives on in the channels, which are copied along for redo.
    for (Frame* frame : after) {
        *frame = restOf(*frame, shown);
        frame->morphChannels = drawing->morphChannels;
    }
    morphBaseDrawing.figures = restOf(*drawing, shown).figures;
    // An edit no stop took changed the rest shape itself: the blend the
    // drawing now shows is that of the new rest shape, or the next
    // synchronisation applies the edit to it a second time.
    shownBlend = blendedMorphFrame(morphSliderValues);
    return true;
}

// ---- Sliders -----------------------------------------------------------------------------------

void MorphService::armFirstOffRest() {
    // With all sliders at rest nothing stays armed, and recordMorphStop then refuses to store a
    // reshape.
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
    // An unchanged value is skipped only if its channel is armed already, so touching another
    // slider without moving it still arms that one.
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
        // The slider just brought to rest gives up the armed place to one that is still off rest,
        // if there is one.
        armFirstOffRest();
    }
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::soloMorphChannel(const QString& name) {
    if (name.isEmpty() || !editingMorphs())
        return;
    recordMorphStop();
    // With Smile at 0.5 and Blink at 1, soloing Smile leaves Smile at 0.5, armed and alone. A
    // channel without a slider value enters at 0, which brings the drawing to rest and closes the
    // session.
    const double value = morphSliderValues.value(name, 0.0);
    morphSliderValues.clear();
    morphSliderValues.insert(name, value);
    armedMorphChannel = offRest(value) ? name : QString();
    armedMorphValue = offRest(value) ? value : 0.0;
    syncMorphSession();
    m_hub.updateProperties();
}

void MorphService::resetMorphSliders() {
    // An open session goes on even without slider values, since the synchronisation below is what
    // closes it.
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
    // A channel whose maximum is its rest position is passed over below, because storeReshape
    // takes no stop there.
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
    // Starts from the rest shape each time, so that one blend replaces the last instead of piling
    // up on it.
    Frame blended = morphBaseDrawing;
    // Channels are edited on the live drawing, while the rest shape's own copy dates from the
    // opening of the session. Away from the session's drawing that older copy is used, so another
    // key's channels do not get in.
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
    // Serves as the starting point for the armed channel's stop. With Smile armed at 1 and Blink
    // at 0.5, Blink's part is in both sides of the comparison and so stays out of Smile's stop.
    MorphWeights others = morphSliderValues;
    others.remove(armedMorphChannel);
    return blendedMorphFrame(others);
}

void MorphService::syncMorphSession() {
    // Another key must never take this drawing's blend or rest shape.
    if (morphSessionOpen && !onSessionDrawing()) {
        // Closing also clears the sliders, so the key now current starts at rest.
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
        // On opening, the rest shape and the shown blend are both the untouched drawing, so
        // followSessionDrawing finds no difference to take back.
        morphBaseDrawing = *drawing;
        shownBlend = *drawing;
        morphSessionKey = m_hub.playback().currentKey;
        morphSessionLayer = clampedLayerIndex();
        morphSessionOpen = true;
        morphSessionUndoDepth = int(Undo::instance()->undoEntries().size());
        MORPH_LOG << "session open on drawing " << morphSessionKey
                  << " | channels: " << describeMorphChannels(*drawing);
    }
    // Has to come before the figures are replaced below: edits made since the last
    // synchronisation, such as an added element, are carried into the rest shape here and would be
    // overwritten otherwise.
    followSessionDrawing(*drawing);
    if (atRest) {
        restoreContent(*drawing, morphBaseDrawing);
        morphSessionOpen = false;
        morphSessionKey = -1;
        morphSessionLayer = -1;
        morphBaseDrawing = Frame();
        shownBlend = Frame();
    } else {
        shownBlend = blendedMorphFrame(morphSliderValues);
        restoreContent(*drawing, shownBlend);
    }
    MORPH_LOG << (atRest ? "session close" : "materialize")
              << " | weights: " << describeMorphWeights(morphSliderValues)
              << " | channels: " << describeMorphChannels(*drawing) << " | armed: "
              << (armedMorphChannel.isEmpty() ? QStringLiteral("none") : armedMorphChannel);
    // Only a log line: the session stays open although the drawing looks the same as at rest.
    if (!atRest && drawing->morphsAtRest(morphSliderValues)) {
        MORPH_LOG << "  WARNING: sliders are off rest but the blend resolved to nothing — no "
                     "channel on this drawing matches a slider, or the matched channels have no "
                     "stops";
    }
    // The figures were replaced as a whole, so shapes and meshes cached for the former ones no
    // longer fit.
    refreshMorphFigures(*drawing);
    m_hub.clearGroupCache();
    tellSceneFramesChanged();
    // The blend just shown is no reshape of the user's.
    morphSessionEdited = false;
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

// Records nothing: a reshape still pending does not become a stop. Callers that want to keep it go
// through commitMorphSession.
void MorphService::closeMorphSession() {
    if (!morphSessionOpen) {
        // Slider values can be left over without a session, for example all at 0, and are dropped
        // here.
        morphSliderValues.clear();
        armedMorphChannel.clear();
        armedMorphValue = 0.0;
        return;
    }
    // The key and layer are kept aside because the state is reset first; the notices sent below
    // then find no open session to mark as edited.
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
            // The rest shape and shown blend must still be in place here, as they are what takes
            // the blend out of the drawing. They are emptied further down.
            followSessionDrawing(drawing->second);
            restoreContent(drawing->second, morphBaseDrawing);
            if (m_hub.utilities)
                m_hub.utilities->updateAttachmentsInFrame(drawing->second, false, false);
            refreshMorphFigures(drawing->second);
        }
    }
    morphBaseDrawing = Frame();
    shownBlend = Frame();
    // Needed when the key or layer is gone, since followSessionDrawing did not run to lower the
    // flag.
    drawingAtRest = false;
    m_hub.clearGroupCache();
    tellSceneFramesChanged();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void MorphService::commitMorphSession() {
    if (!morphSessionOpen)
        return;
    // Recording comes first, because closing clears the armed channel and the stop would have
    // nowhere to go.
    recordMorphStop();
    closeMorphSession();
}

void MorphService::cancelMorphSession() {
    if (morphSessionOpen)
        closeMorphSession();
}

void MorphService::commitMorphSessionOffKey(int key) {
    // Has to run while the session's key is still the current one: once the playhead has left,
    // recordMorphStop refuses and the reshape gets no stop.
    if (morphSessionOpen && key != morphSessionKey)
        commitMorphSession();
}

void MorphService::commitMorphSessionAtUndoDepth(int undoDepth) {
    // A session opened with 5 entries on the stack is committed at depth 5 or lower and stays open
    // at 6.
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
    shownBlend = Frame();
    drawingAtRest = false;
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
    // What undo or redo wrote into the drawing is no reshape, so it must not be recorded as a
    // stop.
    morphSessionEdited = false;
    syncMorphSession();
    // The drawing's key went: no rest shape is waiting to be taken.
    drawingAtRest = false;
    m_hub.updateProperties();
}

void MorphService::recordMorphEdit() {
    // The drawing is blended anew only when a stop was stored; otherwise it already shows what the
    // sliders give.
    if (morphSessionOpen && recordMorphStop()) {
        syncMorphSession();
        m_hub.updateProperties();
    }
}

bool MorphService::recordMorphStop() {
    if (!morphSessionOpen)
        return false;
    if (armedMorphChannel.isEmpty())
        return refuseRecording("no armed channel (every slider is at rest?)");
    // Without an edit since the last synchronisation there is nothing to compare, which spares the
    // work below.
    if (!morphSessionEdited)
        return false;
    Frame* drawing = editedMorphDrawing();
    if (!drawing)
        return refuseRecording("no live drawing");
    if (!onSessionDrawing())
        return refuseRecording("playhead or layer left the drawing the session opened on");
    Undo& undo = *Undo::instance();
    const bool pending = undo.isPending();
    // Must be built before storeReshape changes the channels. Both sides of the entry carry rest
    // figures, so undoing the stop does not write a blended shape into the key.
    Frame before = morphBaseDrawing;
    before.morphChannels = drawing->morphChannels;
    if (!storeReshape(*drawing))
        return false;
    // An open gesture's entry takes the stop as it is recorded.
    if (!pending) {
        Frame after = morphBaseDrawing;
        after.morphChannels = drawing->morphChannels;
        // Keeps recordAtRest from taking a blend out of frames that hold none; it has to stay set
        // until the commit is done.
        recordingOwnStop = true;
        undo.beginFrameEdit(std::move(before), morphSessionKey, morphSessionLayer);
        undo.commitFrameEdit(std::move(after));
        recordingOwnStop = false;
    }
    m_hub.clearGroupCache();
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    m_hub.markModified(keyContentChange(-1, m_hub.playback().currentKey));
    return true;
}

bool MorphService::storeReshape(Frame& drawing) {
    if (armedMorphChannel.isEmpty())
        return refuseRecording("no armed channel (every slider is at rest?)");
    alignLiveSpansWithBase();
    // The spans just aligned are the blend's too.
    shownBlend = blendedMorphFrame(morphSliderValues);
    // The full blend, armed channel included, decides whether anything was reshaped at all.
    if (captureMorphChanges(shownBlend, drawing).isEmpty()) {
        morphSessionEdited = false;
        return refuseRecording("drawing matches the blend, nothing was reshaped");
    }
    MorphChannel* channel = drawing.findMorph(armedMorphChannel);
    if (!channel)
        return refuseRecording("armed channel is not on this drawing");
    // With a range of 0 to 1, a slider at 1.4 stores its stop at 1. The inner max covers a maximum
    // below the minimum, for which std::clamp is undefined.
    const double at =
        std::clamp(armedMorphValue, channel->min, std::max(channel->min, channel->max));
    if (std::abs(at - channel->rest()) < MorphStopTolerance)
        return refuseRecording("slider is at rest; edits there belong to the base drawing");
    // Compared with the blend of the other sliders, the drawing gives the armed channel's whole
    // change at this position, not just the latest edit, so it replaces what the stop held. No
    // difference means the channel does nothing here, and the stop is dropped.
    const MorphChangeSet changes = captureMorphChanges(morphBlendWithoutArmed(), drawing);
    if (!changes.isEmpty())
        channel->stopAt(at).changes = changes;
    else
        channel->removeStopAt(at);
    // The stop has changed the blend. With the old one kept, the next restOf would take back too
    // little and leave the reshape in the rest shape.
    shownBlend = blendedMorphFrame(morphSliderValues);
    MORPH_LOG << "recorded " << armedMorphChannel << " at " << shortNumber(at) << " "
              << (changes.isEmpty() ? "(empty -> stop dropped)" : "")
              << " | channels now: " << describeMorphChannels(drawing);
    return true;
}

// The caches are dropped and marked stale before buildFigure runs, so the rebuild does not start
// from the former figure's data.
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
