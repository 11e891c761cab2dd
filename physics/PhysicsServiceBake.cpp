// Baking physics into keys and the preview of the frames a bake would make.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "physics/PhysicsPreviewDialog.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsSimulation.h"

#include "core/DirectorWindow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The frame the canvas shows.
int viewFrame(Hub& hub) {
    // While playing, holding a live view or resting on a tween frame, the canvas shows
    // displayedFrame, which can differ from the playhead. In the remaining case the playhead is
    // what is on screen.
    const PlaybackService& playback = hub.playback();
    return playback.playing || playback.liveViewHeld || playback.onTweenFrame
               ? playback.displayedFrame
               : playback.playhead;
}

} // namespace

// With a message runner installed the text goes there and no modal box opens, so a caller can
// receive the message without a user to dismiss it.
void PhysicsService::showPhysicsMessage(const QString& text) {
    if (m_messageRunner)
        m_messageRunner(text);
    else
        QMessageBox::information(m_hub.mainWindow.data(), tr("Physics"), text);
}

void PhysicsService::generatePhysicsFrames(bool) {
    if (m_hub.layers.empty())
        return;
    // The request is copied into locals before the members go back to 150 and false. The next
    // plain opening of the dialog then does not inherit the frame count or the automatic run of
    // this one.
    const int count = std::max(previewFrameCount, 1);
    const bool runAtOnce = autoPreview;
    previewFrameCount = 150;
    autoPreview = false;
    PhysicsPreviewDialog dialog(m_hub, count, m_hub.mainWindow.data());
    // The zero timer delays the click until an event loop runs, which is inside exec() when no
    // runner is set. The button is the timer's context, so the click is dropped if the dialog is
    // destroyed first, and the captured reference is not used after that.
    if (runAtOnce)
        QTimer::singleShot(0, dialog.previewButton, [&dialog] { dialog.previewButton->click(); });
    if (m_previewRunner)
        m_previewRunner(dialog);
    else
        dialog.exec();
    // Closing without applying puts back the scene the dialog opened on, so previewed frames do
    // not stay behind.
    if (!dialog.applied())
        dialog.restoreOpeningScene();
}

void PhysicsService::previewPhysicsFramesFromPanel(int frameCount) {
    autoPreview = true;
    // Counts of 1, 0 or below all become 1, so the request holds at least one frame.
    previewFrameCount = frameCount < 2 ? 1 : frameCount;
    generatePhysicsFrames();
}

// Simulates from the pose at the current key and inserts the result as a run of new keys after
// that key's tween span. It returns false, with no keys inserted, when there are no layers, the
// count is below 1, or no usable layer or body is found. On success the selection moves to the
// first new key.
bool PhysicsService::bakePhysicsFrames(int frameCount, bool markModified) {
    if (m_hub.layers.empty() || frameCount < 1)
        return false;
    FrameService& frames = m_hub.frames();
    const int layerCount = int(m_hub.layers.size());
    const int current = m_hub.playback().currentKey;
    const int span = frames.getTweenFrameCount(current, m_hub.currentLayer);
    const int start = frames.getKeyForFrameOrIndex(current, m_hub.currentLayer);

    std::vector<int> candidates;
    for (int L = 0; L < layerCount; ++L) {
        const Layer& layer = m_hub.layers[size_t(L)];
        if (layer.visible && !layer.locked)
            candidates.push_back(L);
    }
    if (candidates.empty()) {
        showPhysicsMessage(
            tr("No visible and unlocked layers are available for physics generation."));
        return false;
    }
    std::vector<int> layers;
    std::map<int, Frame> startFrames;
    for (int L : candidates) {
        // A layer that ends at or before the start frame has no pose to simulate from.
        if (start >= frames.getTotalFramesInLayer(L))
            continue;
        Frame frame = frames.getFrameAt(start, L, false);
        // One physics-enabled figure is enough to bring in the layer. Its whole frame is kept as
        // the start pose, so its other figures are carried along too.
        if (std::any_of(frame.figures.begin(), frame.figures.end(),
                        [](const Figure& f) { return f.physicsEnabled(); })) {
            layers.push_back(L);
            startFrames[L] = std::move(frame);
        }
    }
    if (layers.empty()) {
        showPhysicsMessage(tr("No visible and unlocked layers contain physics-enabled figures at "
                              "the current frame."));
        return false;
    }
    for (int L : layers) {
        auto& keys = m_hub.layers[size_t(L)].frames;
        // The frames up to the inserted keys hold the current pose.
        if (const auto key = keys.find(current); key != keys.end())
            key->second.tweenType = 0;
    }
    // Attachments are brought up to date before the specs are gathered, because the specs are made
    // from these start frames.
    for (auto& [L, frame] : startFrames)
        Utilities::instance().updateAttachmentsInFrame(frame, false, true);
    const std::vector<PhysicsBodySpec> specs = gatherPhysicsBodySpecs(startFrames, false);
    if (specs.empty()) {
        showPhysicsMessage(tr("No figures are available for physics simulation."));
        return false;
    }
    // With the current key at 10 and 4 tween frames after it, the first baked key is 10 + 4 + 1 =
    // 15, just past the span.
    const int first = current + span + 1;
    std::map<int, std::vector<Frame>> out;
    runPhysicsSimulation(m_hub, start, frameCount, startFrames, layers, specs, out,
                         {false, false, first, viewFrame(m_hub)});

    // The shifts have to come before the keys are written, or the new keys would land on existing
    // ones. With first at 15 and 3 frames to insert, a key at 15 moves to 18 and leaves 15 to 17
    // free. Thumbnails and scene keys move by the same amount to stay in step with the layers.
    frames.shiftAllLayersKeys(first, frameCount);
    frames.shiftFrameThumbnails(first, frameCount);
    frames.shiftSceneKeys(first, frameCount);
    for (int L : layers) {
        auto& keys = m_hub.layers[size_t(L)].frames;
        const std::vector<Frame>& simulated = out[L];
        // The second bound covers a layer with fewer simulated frames than requested. If the run
        // gave it none, out[L] is an empty vector and nothing is written.
        for (int i = 0; i < frameCount && i < int(simulated.size()); ++i) {
            Frame& key = keys[first + i];
            key = simulated[size_t(i)];
            // There is one key for every baked frame, so nothing lies between them to tween.
            key.tweenType = 0;
            Utilities::instance().updateAttachmentsInFrame(key, false, false);
            // The ids are collected first because buildFigure is handed the same key, and the loop
            // should not be walking its figure list during that call.
            std::vector<int> ids;
            for (const Figure& figure : key.figures)
                ids.push_back(figure.id);
            for (int id : ids)
                m_hub.buildFigure(key, L, id, false);
        }
    }
    // The baked keys' thumbnails are rendered when the frame strip shows them.
    for (int i = 0; i < frameCount; ++i)
        m_hub.thumbnails.erase(first + i);

    tellSceneFramesChanged();
    m_hub.playback().currentKey = first;
    m_hub.selection().selectedFrames = {first};
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    tellShowKey(frames.keyIndexOf(m_hub.currentLayer, first));
    if (markModified)
        m_hub.markModified();
    return true;
}
