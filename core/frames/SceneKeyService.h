#pragma once

#include "core/HubService.h"

// Scene-level keys: camera, background, scene effects and wind.
class SceneKeyService : public HubService {
    Q_OBJECT

public:
    explicit SceneKeyService(Hub& hub);
    // It holds nothing of its own.
    void clearSceneState() override {}
    ~SceneKeyService() override;

    // ---- Scene-level keys: camera, background, scene effects and wind --------------------------
    // The camera at a frame (a key index of the current layer unless absolute).
    QPointF getCameraOffsetAt(int frame, bool isAbsolute) const;
    double getCameraRotationAt(int frame, bool isAbsolute) const;
    double getCameraScaleAt(int frame, bool isAbsolute) const;
    bool hasCameraKeyAt(int frameOrIndex) const;
    // The key at the frame; a new one continues the camera and tween in force there.
    CameraKey& ensureCameraKey(int frame);
    // One undo step each at the playhead; rotation in [-180, 180], scale in [1, 360].
    void setCameraOffset(QPointF offset);
    void setCameraRotation(double rotation);
    void setCameraScale(double scale);
    void resetCameraKey();
    void setCameraTweenType(int preset);
    // The key at the frame; a new one freezes the look there and holds it.
    BackgroundKey& ensureBackgroundKey(int frame);
    std::vector<int> backgroundTargetFrames() const;
    void clearBackground();
    // Loads the image file as a project image (sharing an identical one) and
    // shows it as the background of the selected keys, else of the one in
    // force at the playhead, as one undo step; false, with nothing changed,
    // when the file is no readable image.
    bool addBackgroundImage(const QString& path);
    void updateBackgroundThumbnails(int frame);
    void setBackgroundTweenType(int preset);
    void setSceneFxTweenType(int preset);
    void setWindTweenType(int preset);
    void setLayerFxKeyTweenType(int preset);
    // The preset into the scene-level or effect key the timeline selection addresses.
    void setPropTweenType(int type);
    void emitPropTweenState();
    // The selected cell's frame for scene, layer-effect, effect-clip and wind
    // cells that have one; else the playhead.
    int timelineSelectionFrame() const;
    int figureCountAt(int frame, int layerIndex) const;

public slots:
    // Camera keys from the commands.
    void setCameraFrame(bool ignore = false);
    void clearCameraFrame(bool ignore = false);
    void setCameraTweenNone(bool ignore = false);
    void setCameraTweenLinear(bool ignore = false);
    void setCameraTweenEaseIn(bool ignore = false);
    void setCameraTweenEaseOut(bool ignore = false);
    void setCameraTweenEaseInOut(bool ignore = false);

    // One prop-keyframes step over those frames around a change, and over
    // the scene's start, where the start key an open would write comes back
    // in the same step; false when nothing changed (no step).
    bool recordPropKeysAt(std::vector<int> frames, const std::function<void()>& change);
    // The same step for a change already made, from the keys of those frames
    // before and after it.
    bool recordPropKeyEdit(std::vector<int> frames, std::vector<PropKeyframeFrameSnapshot> before,
                           std::vector<PropKeyframeFrameSnapshot> after);

private:
    void setBackgroundImageId(int imageId);
    // Undoable camera edits at frame F: snapshot, change, kind-8 step, refresh.
    void editCameraAt(int frame, bool selectKeyFrame, const std::function<bool()>& change);

public:
    int nextWindKeyAfter(int frame) const;

    // ---- Scene-level state at a frame
    // ------------------------------------------------------------
    ResolvedSceneState getResolvedSceneState(int frame) const;
};
