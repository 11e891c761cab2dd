#pragma once

#include "core/DirectorService.h"

#include <unordered_set>

// Stop-motion captures and images linked to files.
class StopMotionService : public DirectorService {
    Q_OBJECT

public:
    explicit StopMotionService(Hub& director);
    ~StopMotionService() override;

    // Stop-motion steps of one frame; true when the stop-motion workspace took them.
    bool stopMotionStepForward();
    bool stopMotionStepBack();
    // The layer's effect stack and opacity in force at a frame.
    // Before a frame is rendered away from the canvas: the captured images a
    // stop-motion layer needs at the frame, and the images of linked image
    // sequences, are brought into the project's images.
    void prepareStopMotionFrame(int frame);
    void updateCaptureImageCache();
    void invalidateCaptureImages();

    // ---- Linked image cache: images linked to files hold pixmaps only
    // around the playhead and for the frame being rendered --------------------
    // Adds the linked images the frame shows on every layer.
    void collectLinkedImageIdsAt(int frame, std::unordered_set<int>& ids) const;
    // Loads what the frame shows, then drops the farthest until at most
    // max(31, what it shows) stay loaded.
    void ensureLinkedImagesForFrame(int frame);
    // Follows the playhead: its frame, its neighbours and the ends of every
    // sequence stay loaded, the rest is released.
    void refreshLinkedImageCache();
    void markLinkedImageCacheDirty();
    // Drops a loaded linked image whose file is still there.
    bool releaseLinkedImagePixmap(int imageId);

    // ---- Figure, segment and style commands --------------------------------------------------
    // The index of the first stop-motion layer, adding one when there is none.
    int ensureStopMotionLayer();

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void rebuildStopMotionFromFolder();

    // ---- Captures ------------------------------------------------------------------------------
    // The project's capture folder with a trailing "/"; empty while untitled.
    QString captureFolder() const;
    // A capture's file in its kind's sub-folder: 0 (and unknown kinds)
    // "Images", 1 "LiveView", 2 "Thumbs", 3 "FullRes"; empty while untitled.
    QString captureFilePath(const QString& fileName, int kind) const;
    // The image group holding the captures: the first with an image that has
    // a capture file name; -1 when none.
    int stopMotionImageGroupIndex() const;
    // Images in that group; 0 without one.
    int stopMotionCaptureCount() const;
    // The project-image row of the group's index-th image when it is a
    // capture; -1 otherwise.
    int captureImageRow(int index) const;

    // Stop-motion captures and images linked to files: their lookup tables are
    // rebuilt when marked stale.
    bool captureImagesStale = true;
    bool linkedImageCacheDirty = false;
    std::unordered_set<int> loadedLinkedImageIds;
};
