#pragma once

#include "core/HubService.h"
#include "core/MessageRunner.h"

#include <QStringList>

#include <functional>

class OffscreenRender;
struct ExportSettings;

// Import and export of animations, frames and image sequences.
class ImportExportService : public HubService {
    Q_OBJECT

public:
    explicit ImportExportService(Hub& hub);
    void clearSceneState() override;
    ~ImportExportService() override;

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    // Export Animation: the export dialog opened on the format (0 MP4, 1 GIF,
    // 2 PNG sequence), then the export it sets up.
    void exportAnimation(int format = 0);
    // Renders the range and writes it, behind a progress dialog with Cancel;
    // every outcome is told to the user.
    void runAnimationExport(const ExportSettings& settings);
    // The frame being edited as a new numbered PNG in the user's backgrounds
    // folder, made the scene's background.
    void frameToBackground(bool ignore = false);
    // The frame being edited saved as an image at a scale the user picks.
    void exportCurrentFrame(bool ignore = false);
    // The best file of every stop-motion capture, frame by frame along the
    // stop-motion layer, copied as a numbered sequence into a chosen folder.
    void exportStopMotionSequence();
    void importImageSequence(bool ignore = false);
    // Links the files, in frame order, as one figure over consecutive keys
    // from the playhead on a blank or new layer, named after the sequence
    // (empty: after the first file), as one undo step. The frames made; 0,
    // after telling, when none of the files could be linked.
    int importImageSequenceFiles(const QStringList& files, const QString& name);
    // Extracts a video's stills and sound with ffmpeg beside the project and
    // imports them as a linked sequence with a sound clip.
    void importVideo(bool ignore = false);
    // importVideo once the file is chosen; the frames made.
    int importVideoFile(const QString& path);
    // Asks which seconds of a long video to import (false: cancelled);
    // tests replace it and the import's messages.
    using VideoRangeRunner =
        std::function<bool(double duration, double maxLength, double& start, double& end)>;
    void setVideoRangeRunner(VideoRangeRunner runner);
    void setImportMessageRunner(MessageRunner runner);
    // Import Scene: asks for a project file, the start frame and the layers
    // that receive it, then imports it.
    void importScene(bool ignore = false);
    // Copies the figures of the project file's frames onto consecutive keys
    // from the 0-based start frame: into the matching layers (importTo 0) or
    // all into layer importTo - 1, with the images, image groups and clips
    // they use under fresh ids, as one undo step. False, after telling,
    // when nothing was imported.
    bool importSceneFile(const QString& path, int start, int importTo);
    // Runs the file dialog (title, folder, filter) and the import popup
    // (frame range, current frame) for importScene; tests replace them.
    using FileRunner =
        std::function<QString(const QString& title, const QString& folder, const QString& filter)>;
    using ImportChoiceRunner = std::function<bool(int lastFrame, int& frame, int& importTo)>;
    void setSceneImportRunners(FileRunner file, ImportChoiceRunner choice);

public:
    // The renders away from the screen, in a context of their own: the
    // installed renderer; null while none is.
    OffscreenRender* offscreen() const { return m_installedRender; }
    // Every render goes to `render` from now on (null: none); the caller
    // keeps it alive while it is installed.
    void installRender(OffscreenRender* render) { m_installedRender = render; }
    QPixmap renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale);
    QPixmap renderFrameThumbnail(int frame);
    // Renders the thumbnail of a frame on the next turn of the event loop.
    void requestThumbnail(int frame);

    // The key whose thumbnail is rendered on the next turn of the event loop.
    int pendingThumbnailFrame = -1;

signals:
    // A frame was written into the user's backgrounds folder.
    void backgroundSaved(const QString& path);

private:
    void renderPendingThumbnail();

    FileRunner m_fileRunner;
    ImportChoiceRunner m_importChoiceRunner;
    VideoRangeRunner m_videoRangeRunner;
    MessageRunner m_importMessageRunner;
    OffscreenRender* m_installedRender = nullptr;
};
