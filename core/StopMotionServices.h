#pragma once

#include <QString>
#include <QStringList>

class Webcam;

// What the scene services ask of stop motion: playback steps the capture
// camera and pauses the live view, key deletion pulls the camera back, undo
// and the scene put it where a frame says, image edits and refreshes keep the
// capture and linked-image caches current, import and export copy captures,
// the Delete command serves the motion paths and live motion shares the
// capture webcam. The stop-motion service implements it; the program's
// composition hands it over.
class StopMotionServices {
public:
    // ---- The capture and linked-image caches ----
    virtual void updateCaptureImageCache() = 0;
    virtual void invalidateCaptureImages() = 0;
    virtual void refreshLinkedImageCache() = 0;
    virtual void markLinkedImageCacheDirty() = 0;
    virtual void ensureLinkedImagesForFrame(int frame) = 0;

    // ---- Captures ----
    virtual int stopMotionCaptureCount() const = 0;
    virtual int stopMotionImageGroupIndex() const = 0;
    virtual int captureImageRow(int index) const = 0;
    virtual QString captureFolder() const = 0;
    // Every capture's still is written when it returns.
    virtual void waitForCaptureWrites() = 0;
    virtual bool capturesFromWebcam() const = 0;
    // The best files of one capture in a capture folder; empty when it has none.
    virtual QStringList captureSourceFiles(const QString& captureFolder, const QString& fileName,
                                           bool fromWebcam) const = 0;
    // A copy of another project's capture among this one's; its file name,
    // empty when it could not be copied.
    virtual QString importCapture(const QString& fromRoot, const QString& name) = 0;

    // ---- The stop-motion layer ----
    // The scene's first stop-motion layer; -1 when it has none.
    virtual int stopMotionLayerIndex() const = 0;

    // ---- The capture camera and the live view ----
    virtual bool stopMotionStepForward() = 0;
    virtual bool stopMotionStepBack() = 0;
    virtual bool stopMotionWorkspaceActive() const = 0;
    virtual bool isLiveViewActive() const = 0;
    // Pauses nest: the first stops the live view, the last release restarts it.
    virtual void pauseLiveView(bool pause) = 0;
    virtual int cameraAt() const = 0;
    virtual void setCameraAt(int frame) = 0;
    // The frame after the last capture, allowing for the frames per capture.
    virtual int endCameraFrame() const = 0;
    // Undo puts the capture camera back where the frame was.
    virtual void restoreCameraAt(int frame) = 0;
    // Playback that ends on the live frame tells the stop-motion view it is back.
    virtual void showStopMotionFrame(int frame) = 0;
    virtual void setStopMotionFrameRate(double framesPerSecond) = 0;
    virtual bool preferLiveView() const = 0;
    virtual void setPreferLiveView(bool prefer) = 0;
    virtual Webcam& captureWebcam() = 0;
    virtual bool captureLiveViewOn() const = 0;

    // ---- The motion-path tools ----
    // A canvas tool chosen: the path tools step back to letting clicks through.
    virtual void leavePathTools() = 0;
    // The Delete command goes to the path tools first; nothing for a selection
    // elsewhere.
    virtual void forgetPathDeleteTarget() = 0;
    // Removes the selected path or timing point; false when the paths have none.
    virtual bool deleteMotionPathSelection() = 0;

protected:
    ~StopMotionServices() = default;
};

StopMotionServices& stopMotionServices();
void setStopMotionServices(StopMotionServices* services);
