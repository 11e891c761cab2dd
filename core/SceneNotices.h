#pragma once

#include <QObject>
#include <QPointF>

#include <vector>

// What an edit changed, as far as the caches care. Services say it; each
// view or service that keeps such a cache listens and drops just that, so no
// edit needs to know which widget draws what or which cache reads what.
struct SceneChange {
    enum Part {
        OnionSkins = 1,         // frames around the current one look different
        InkMeshes = 2,          // the strokes of one figure changed shape or style
        Picture = 4,            // only a repaint is due
        SceneSize = 8,          // the scene's size changed: read it from the scene
        KeyCount = 16,          // keys came or went: the frame strip measures itself again
        Timeline = 32,          // keys, rows or selection changed: the advanced timeline rebuilds
        ShowKey = 64,           // the frame strip brings key `keyIndex` into view
        ShowPlayhead = 128,     // the advanced timeline brings the playhead into view
        FollowPlayhead = 256,   // the advanced timeline follows a moved playhead
        StripPicture = 512,     // the frame strip only repaints
        TimelinePicture = 1024, // the advanced timeline only repaints
        FloatingButtons = 2048, // what the canvas's buttons offer may have changed
        Stamps = 4096,          // the stamp layouts of one figure are stale
        FillMesh = 8192,        // the fill mesh of one figure is stale
        ToolPreviews = 16384,   // colours changed: the drawing tools' previews are stale
        SegmentInk = 32768,     // the ink mesh of one segment of one figure is stale
        BrushCursor = 65536,    // the drawing tool's brush changed: the cursor follows
        InkMoved = 131072,      // one figure moved by `offset`: its ink meshes follow as they are
        ToolOptions = 262144,   // tool, selection or key changed: option bar and move box follow
        FxCards = 524288,       // effect stacks changed: the effect cards read them again
        // The high-quality switch changed: the canvas's targets follow at the new ratio.
        RenderTargets = 2097152,
        // The selection, the current key or their values changed: the
        // properties panel shows them again.
        Properties = 4194304,
        // The same for the clip frame picker (in the Stop Motion workspace
        // only a shown one follows).
        FramePicker = 8388608,
        // Another layer became the current one: no layer's picture changed.
        CurrentLayer = 16777216,
        // Live dynamics started or stopped: the switches that show it follow.
        LiveDynamics = 33554432,
        // What the key of `layer` at frame `firstFrame` holds changed: the
        // frames built from it are stale. Layer -1: a scene key, or a key on
        // any layer, so every layer's frames around it are.
        KeyContent = 67108864,
        // Sound clips came, went, moved or changed what they play.
        SoundClips = 134217728,
        // What `layer` shows at any frame may have changed (its keys came,
        // went or moved, its effects or clips changed); layer -1: any layer,
        // or the layers themselves came, went or were replaced.
        LayerFrames = 268435456,
    };
    int parts = Picture;
    // Whose meshes, with InkMeshes, Stamps (-1: all), FillMesh, SegmentInk or InkMoved.
    int figureId = -1;
    int keyIndex = -1;  // which key of the current layer, with ShowKey
    int segmentId = -1; // which segment, with SegmentInk
    QPointF offset{};   // how far, with InkMoved
    // With OnionSkins: only the pictures of frames firstFrame..lastFrame of
    // `layer` changed (keys there may have come, gone or moved). Layer -1:
    // any picture may have, so every onion skin goes. With KeyContent: the
    // key's layer and firstFrame its frame. With LayerFrames: the layer.
    int layer = -1;
    int firstFrame = 0;
    int lastFrame = 0;
};

// The one channel of scene notices in the process: the scene, like the
// Director that owns it, is one per program.
class SceneNotices : public QObject {
    Q_OBJECT

public:
    static SceneNotices& instance();

signals:
    void changed(const SceneChange& change);
};

void tellSceneChange(const SceneChange& change);
inline SceneChange keyContentChange(int layer, int frame) {
    return {SceneChange::KeyContent, -1, -1, -1, {}, layer, frame, frame};
}
inline SceneChange layerFramesChange(int layer) {
    return {SceneChange::LayerFrames, -1, -1, -1, {}, layer};
}
inline SceneChange sceneFramesChange() {
    return layerFramesChange(-1);
}
inline void tellOnionSkinsChanged() {
    tellSceneChange({SceneChange::OnionSkins, -1});
}
inline void tellFramesChanged(int layer, int firstFrame, int lastFrame) {
    tellSceneChange({SceneChange::OnionSkins, -1, -1, -1, {}, layer, firstFrame, lastFrame});
}
inline void tellKeyContentChanged(int layer, int frame) {
    tellSceneChange(keyContentChange(layer, frame));
}
inline void tellKeysContentChanged(int layer, const std::vector<int>& frames) {
    for (const int frame : frames)
        tellKeyContentChanged(layer, frame);
}
inline void tellLayerFramesChanged(int layer) {
    tellSceneChange(layerFramesChange(layer));
}
inline void tellSceneFramesChanged() {
    tellLayerFramesChanged(-1);
}
inline void tellSoundClipsChanged() {
    tellSceneChange({SceneChange::SoundClips, -1});
}
inline void tellInkMeshesChanged(int figureId) {
    tellSceneChange({SceneChange::InkMeshes, figureId});
}
inline void tellStampsChanged(int figureId) {
    tellSceneChange({SceneChange::Stamps, figureId});
}
inline void tellInkMoved(int figureId, QPointF offset) {
    tellSceneChange({SceneChange::InkMoved, figureId, -1, -1, offset});
}
inline void tellPictureChanged() {
    tellSceneChange({SceneChange::Picture, -1});
}
inline void tellKeyCountChanged() {
    tellSceneChange({SceneChange::KeyCount, -1});
}
inline void tellTimelineChanged() {
    tellSceneChange({SceneChange::Timeline, -1});
}
inline void tellShowKey(int keyIndex) {
    tellSceneChange({SceneChange::ShowKey, -1, keyIndex});
}
inline void tellShowPlayhead() {
    tellSceneChange({SceneChange::ShowPlayhead, -1});
}
inline void tellFollowPlayhead() {
    tellSceneChange({SceneChange::FollowPlayhead, -1});
}
inline void tellStripPictureChanged() {
    tellSceneChange({SceneChange::StripPicture, -1});
}
inline void tellTimelinePictureChanged() {
    tellSceneChange({SceneChange::TimelinePicture, -1});
}
