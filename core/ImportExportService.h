#pragma once

#include "core/DirectorService.h"

// Import and export of animations, frames and image sequences.
class ImportExportService : public DirectorService {
    Q_OBJECT

public:
    explicit ImportExportService(Director& director);
    ~ImportExportService() override;

    void loadSequenceFrameImages(int frame);

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    void exportAnimation();
    void frameToBackground(bool ignore = false);
    void exportCurrentFrame(bool ignore = false);
    void exportStopMotionSequence();
    void importImageSequence(bool ignore = false);
    void importVideo(bool ignore = false);

public:
    QPixmap renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale);
    QPixmap renderFrameThumbnail(int frame);
    void refreshFirstThumbnail();
    // Renders the thumbnail of a frame on the next turn of the event loop.
    void requestThumbnail(int frame);

    // The key whose thumbnail is rendered on the next turn of the event loop.
    int pendingThumbnailFrame = -1;

private:
    void renderPendingThumbnail();
};
