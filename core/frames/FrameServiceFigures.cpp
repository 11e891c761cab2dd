// The figures shown at a frame (with clips and live dynamics) and the
// segment queries the views ask of them.
#include "core/Hub.h"

#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

// Resolves the layer's clips on a copy, so the effect stacks stored in the key stay as they were.
// An absent key gives an empty list.
std::vector<Figure> FrameService::keyFiguresWithClips(int layerIndex, int key,
                                                      int totalFrame) const {
    const Frame* frame = keyAt(m_hub.layers, layerIndex, key);
    if (!frame)
        return {};
    std::vector<Figure> figures = frame->figures;
    const auto& clips = m_hub.layers[std::size_t(layerIndex)].fxClips;
    if (!clips.empty()) {
        for (Figure& figure : figures)
            resolveFigureFxClips(figure.fxStack, clips, double(totalFrame), figure.id);
    }
    return figures;
}

// Live dynamics apply to one frame, the one under a playhead that is neither playing nor
// scrubbing.
bool FrameService::isLiveDynamicsFrame(int totalFrame) const {
    return physicsServices().isLiveDynamicsOn() && !m_hub.playback().playing &&
           !m_hub.playback().scrubbing && totalFrame == m_hub.playback().playhead;
}

// Attachments are updated first, so that the union paths are built from the final positions.
// Figures that are neither filled nor hold polyfills have no union path to renew here.
void FrameService::refreshDynamicFigures(Frame& frame, int layerIndex) {
    if (m_hub.utilities)
        m_hub.utilities->updateAttachmentsInFrame(frame, true, true);
    for (const int id : frame.figureIds()) {
        const Figure* figure = frame.findFigure(id);
        if (figure && (!figure->polyfills.empty() || figure->filled))
            m_hub.buildFigureUnionPath(frame, layerIndex, id);
    }
}

// Tries the cases in order: a recording past the layer's end, a frame outside the layer, live
// dynamics at the playhead, an in-between or simulated frame, and last a plain key. Shapes still
// pending on the governing key are built before its figures are read.
std::vector<Figure> FrameService::getFiguresAt(int totalFrame, int layerIndex) {
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers[std::size_t(layerIndex)].frames.empty())
        return {};
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];

    // This has to come before the range test below, which would answer a frame past the last key
    // with an empty list.
    if (motionServices().isRecordingPastLayerEnd(layerIndex, totalFrame)) {
        // The last key stands in for the frames the recording adds.
        const int last = layer.length() - 1;
        const KeyPosition position = findKeyInLayer(layer, last, true);
        if (position.key < 0)
            return {};
        if (Frame* key = keyAt(m_hub.layers, layerIndex, position.key))
            buildPendingShapes(*key, layerIndex);
        Frame shown;
        if (position.offset != 0 || physicsServices().isLivePhysicsActiveAtFrame(last))
            shown.figures = getFrameAt(last, layerIndex, false).figures;
        else
            shown.figures = keyFiguresWithClips(layerIndex, position.key, last);
        motionServices().applyLivePerformance(shown, totalFrame, layerIndex);
        return shown.figures;
    }

    if (totalFrame >= getTotalFramesInLayer(layerIndex) || totalFrame < 0)
        return {};
    const KeyPosition position = findKeyInLayer(layer, totalFrame, true);
    if (position.key == -1)
        return {};
    if (Frame* key = keyAt(m_hub.layers, layerIndex, position.key))
        buildPendingShapes(*key, layerIndex);
    if (isLiveDynamicsFrame(totalFrame)) {
        // Baking is passed as true so that finishFrame stops after the clips; the dynamics step
        // and the live performance are then applied here, once each.
        Frame shown = getFrameAt(totalFrame, layerIndex, true);
        // The flag stops a nested call, made while the step runs, from starting a second step;
        // such a call still gets its figures, without the dynamics.
        if (isLiveDynamicsFrame(totalFrame) && !liveDynamicsStepRunning) {
            liveDynamicsStepRunning = true;
            const bool changed = physicsServices().applyLiveSegmentDynamics(layerIndex, shown);
            liveDynamicsStepRunning = false;
            if (changed)
                refreshDynamicFigures(shown, layerIndex);
        }
        motionServices().applyLivePerformance(shown, totalFrame, layerIndex);
        return shown.figures;
    }
    // getFrameAt already resolves clips, dynamics and live performance, so its figures are
    // returned as they come.
    if (position.offset != 0 || physicsServices().isLivePhysicsActiveAtFrame(totalFrame))
        return getFrameAt(totalFrame, layerIndex, false).figures;
    // On a key itself nothing needs blending, so the stored figures serve, and a Frame is wrapped
    // around them just when a live performance has to change them.
    std::vector<Figure> figures = keyFiguresWithClips(layerIndex, position.key, totalFrame);
    if (!motionServices().isLivePerformanceActive())
        return figures;
    Frame shown;
    shown.figures = std::move(figures);
    motionServices().applyLivePerformance(shown, totalFrame, layerIndex);
    return shown.figures;
}

// Counts the governing key's figures without building a frame. The count also holds for
// in-betweens, because blendFrames gives one figure for each figure of the earlier key.
int FrameService::getFigureCountAt(int totalFrame, int layerIndex) const {
    if (!m_hub.isValidLayer(layerIndex))
        return 0;
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    int key = 0;
    if (motionServices().isRecordingPastLayerEnd(layerIndex, totalFrame)) {
        if (layer.frames.empty())
            return 0;
        // Past the layer's end the last full key stands in, as it does in getFiguresAt.
        key = findKeyInLayer(layer, layer.frames.rbegin()->first, true).key;
    } else {
        key = resolveKeyForFrame(totalFrame, layerIndex).key;
    }
    const Frame* frame = keyAt(m_hub.layers, layerIndex, key);
    return frame ? int(frame->figures.size()) : 0;
}

// The frame must be a key of the current layer, as in-betweens are not resolved here. A missing
// key, figure or segment gives (-1, -1), so callers have to test for that before using the point.
QPointF FrameService::getSegmentEndPoint(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    if (index < 0)
        return QPointF(-1.0, -1.0);
    return m_hub.utilities->segmentPosition(*figure, figure->segments[std::size_t(index)]);
}

int FrameService::getSegmentIndex(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    return figure ? figure->segmentIndex(segmentId) : -1;
}

// Answers -1 when the key, figure or segment is missing, and also for a figure whose first segment
// belongs to a segment group.
int FrameService::getSegmentType(int frame, int figureId, int segmentId) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, frame);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure || figure->segments.empty() || figure->segments.front().segGroupId >= 0)
        return -1;
    const int index = figure->segmentIndex(segmentId);
    if (index < 0)
        return -1;
    const Segment& segment = figure->segments[std::size_t(index)];
    // The order of the tests matters: a bendy segment that also has an image group answers 2, not
    // 3, and the stored type is reported when neither applies.
    if (segment.bendy)
        return 2;
    if (segment.imageGroupId >= 0)
        return 3;
    return segment.type;
}
