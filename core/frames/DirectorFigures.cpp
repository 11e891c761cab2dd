/*
 * Works out which figures a layer shows at a timeline frame. getFiguresAt either copies the
 * figures of a key or has getFrameAt build the frame, then lays live dynamics and live performance
 * over that copy, so the stored keys stay unchanged by them. getFigureCountAt only finds the key
 * and reads its size, which spares building a frame.
 */
#include "core/Director.h"

#include "fx/FxClipResolve.h"
#include "geometry/Utilities.h"

// The clips are resolved into the copied stacks for totalFrame, so the key keeps its own effect
// stacks. A missing key gives an empty list.
std::vector<Figure> Director::keyFiguresWithClips(int layerIndex, int key, int totalFrame) const {
    const Frame* frame = keyAt(layers, layerIndex, key);
    if (!frame)
        return {};
    std::vector<Figure> figures = frame->figures;
    const auto& clips = layers[std::size_t(layerIndex)].fxClips;
    if (!clips.empty()) {
        for (Figure& figure : figures)
            resolveFigureFxClips(figure.fxStack, clips, double(totalFrame), figure.id);
    }
    return figures;
}

// Only the frame under the playhead is live, and only while nothing plays or scrubs.
bool Director::isLiveDynamicsFrame(int totalFrame) const {
    return liveDynamicsOn && !playing && !scrubbing && totalFrame == playhead;
}

// Attachments are updated first, so the union paths are built from the figures' final places.
void Director::refreshDynamicFigures(Frame& frame, int layerIndex) {
    if (utilities)
        utilities->updateAttachmentsInFrame(frame, layerIndex, true, true);
    for (const int id : frame.figureIds()) {
        const Figure* figure = frame.findFigure(id);
        if (figure && (!figure->polyfills.empty() || figure->filled))
            buildFigureUnionPath(frame, layerIndex, id);
    }
}

std::vector<Figure> Director::getFiguresAt(int totalFrame, int layerIndex) {
    if (!isValidLayer(layerIndex) || layers[std::size_t(layerIndex)].frames.empty())
        return {};
    const Layer& layer = layers[std::size_t(layerIndex)];

    if (isRecordingPastLayerEnd(layerIndex, totalFrame)) {
        // The last key stands in for the frames the recording adds.
        const int last = layer.length() - 1;
        // The pose comes from the last frame, but the performance below still gets the real time:
        // in a layer of 24 frames, frame 30 shows the pose of 23 performed at 30.
        const KeyPosition position = findKeyInLayer(layer, last, true);
        if (position.key < 0)
            return {};
        Frame shown;
        if (position.offset != 0 || isInLivePhysicsWindow(last))
            shown.figures = getFrameAt(last, layerIndex, false).figures;
        else
            shown.figures = keyFiguresWithClips(layerIndex, position.key, last);
        applyLivePerformance(shown, totalFrame, layerIndex);
        return shown.figures;
    }

    // Recording past the end had to be handled above, because this test turns such frames away.
    if (totalFrame >= getTotalFramesInLayer(layerIndex) || totalFrame < 0)
        return {};
    const KeyPosition position = findKeyInLayer(layer, totalFrame, true);
    if (position.key == -1)
        return {};
    if (isLiveDynamicsFrame(totalFrame)) {
        Frame shown = getFrameAt(totalFrame, layerIndex, true);
        // The flag keeps a call that arrives during a running step from starting another; that
        // call goes on with the frame as getFrameAt built it.
        if (isLiveDynamicsFrame(totalFrame) && !liveDynamicsStepRunning) {
            liveDynamicsStepRunning = true;
            const bool changed = segmentDynamics.applyLiveDynamicsState(layerIndex, shown);
            liveDynamicsStepRunning = false;
            if (changed)
                refreshDynamicFigures(shown, layerIndex);
        }
        applyLivePerformance(shown, totalFrame, layerIndex);
        return shown.figures;
    }
    // A frame beyond its key, or inside the physics window, differs from the stored figures and
    // has to be built.
    if (position.offset != 0 || isInLivePhysicsWindow(totalFrame))
        return getFrameAt(totalFrame, layerIndex, false).figures;
    std::vector<Figure> figures = keyFiguresWithClips(layerIndex, position.key, totalFrame);
    if (!isLivePerformanceActive())
        return figures;
    Frame shown;
    shown.figures = std::move(figures);
    applyLivePerformance(shown, totalFrame, layerIndex);
    return shown.figures;
}

int Director::getFigureCountAt(int totalFrame, int layerIndex) const {
    if (!isValidLayer(layerIndex))
        return 0;
    const Layer& layer = layers[std::size_t(layerIndex)];
    int key = 0;
    if (isRecordingPastLayerEnd(layerIndex, totalFrame)) {
        // An empty layer has no last key, so rbegin() below must not be reached.
        if (layer.frames.empty())
            return 0;
        key = findKeyInLayer(layer, layer.frames.rbegin()->first, true).key;
    } else {
        key = resolveKeyForFrame(totalFrame, layerIndex).key;
    }
    const Frame* frame = keyAt(layers, layerIndex, key);
    return frame ? int(frame->figures.size()) : 0;
}
