#pragma once

#include "core/HubService.h"
#include "core/MessageRunner.h"
#include "core/StopMotionServices.h"
#include "model/Frame.h"
#include "model/ImageGroup.h"
#include "model/PropKeyframes.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct CaptureRecord;
class Image;
class ImageWorker;
class Layer;
class StopMotionProjectFiles;

// Stop-motion captures and images linked to files.
class StopMotionService : public HubService, public StopMotionServices {
    Q_OBJECT

public:
    StopMotionService(Hub& hub, StopMotionProjectFiles& projectFiles);
    // Forgets which linked images it holds loaded: the ids name the old
    // scene's images. Its caches are made stale once the new scene stands
    // (the refresh after a scene change); the folder is the project's.
    void clearSceneState() override;
    void takeLoadedProject(ProjectSections& sections) override;
    void giveSavedProject(ProjectSections& sections) const override;
    ~StopMotionService() override;

    // The project's path, Save As and prompts, for the session as well.
    StopMotionProjectFiles& projectFiles() const { return m_projectFiles; }

    // ---- The stop-motion layer ---------------------------------------------------------------
    // The index of the first stop-motion layer; a lone blank layer becomes it,
    // else one is added.
    int ensureStopMotionLayer();
    // -1 when the scene has none.
    int stopMotionLayerIndex() const override;
    // The first stop-motion layer of these layers; -1 when none is one.
    static int stopMotionLayerIndex(const std::vector<Layer>& layers);
    void initStopMotionLayer(Layer& layer);
    bool isStopMotionLayerCurrent() const;
    // While live view runs in the Stop Motion workspace the camera frame is
    // one more frame after the last capture: the steps land on it and come
    // back. True when the step was taken here.
    bool stopMotionStepForward() override;
    bool stopMotionStepBack() override;

    // ---- Committing captures -----------------------------------------------------------------
    // Opens room on the stop-motion layer at the camera frame; the slot.
    int prepareStopMotionCapture(int holdFrames);
    // The capture becomes the slot's key, with one undo step; false, with
    // the slot rolled back, when no image of it can be had.
    bool commitStopMotionCapture(CaptureRecord& record);
    // Removes the newest capture and parks the camera after the new last one.
    bool deleteLastCapture();
    // A capture whose still never reached the folder: its key goes (one
    // undo step, as a deletion) and the status bar says why.
    void withdrawCapture(const QString& fileName, const QString& folder);
    // The key showing that capture; -1 when none does.
    int keyShowingCapture(const QString& fileName) const;
    int addCaptureImageFromFile(const QString& path);
    int addCaptureImageFromImage(const QImage& image, const QString& sourcePath);
    // A capture whose file is being written; its picture is set from memory.
    int addPendingCaptureImage(const QString& sourcePath);

    // ---- Capture images ----------------------------------------------------------------------
    // The image group holding the captures: the first with an image that has
    // a capture file name; -1 when none.
    int stopMotionImageGroupIndex() const override;
    int ensureStopMotionImageGroup();
    // Images in that group; 0 without one.
    int stopMotionCaptureCount() const override;
    // The project-image row of the group's index-th image when it is a
    // capture; -1 otherwise.
    int captureImageRow(int index) const override;
    // The capture indices every layer shows at the frame.
    void captureIndicesAtFrame(int frame, std::set<int>& indices) const;
    QSet<QString> captureFileNames() const;
    // The scene's captures and those an undo or a redo brings back: what a
    // move of the capture folder must carry.
    QSet<QString> heldCaptureFileNames() const;
    // A capture's pixmap from the preferred folder; true when it is in
    // memory afterwards.
    bool loadCaptureImageNow(int index, bool* changed = nullptr);
    // True when the capture's pixmap is right already or, when urgent, was
    // loaded now; otherwise a loader thread brings it and false.
    bool requestCaptureImage(int index, bool urgent, bool* changed = nullptr);
    // One loader thread per capture index at most.
    void startCaptureImageLoader(int index);
    // A loader's result; one started before the last cancel is dropped.
    void onCaptureImageLoaded(quint64 generation, int index, const QImage& image,
                              const QString& loadedPath);
    // Results of running loaders are dropped; their indices are free again.
    void cancelCaptureImageLoaders();
    bool hasCaptureImageLoader(int index) const { return m_captureLoaders.count(index) > 0; }
    // Loader threads not yet finished, cancelled ones included.
    bool captureImageLoadersRunning() const { return !m_runningLoaders.empty(); }
    // Drops a capture's pixmap when its file can give it back.
    bool unloadCaptureImage(int index);
    // Keeps the captures around the playhead in memory and drops the rest.
    void updateCaptureImageCache() override;
    void invalidateCaptureImages() override;
    // After the preferred folder changed: every capture in use again.
    void reloadCaptureImages();
    // What one frame shows, for a render away from the canvas; at most the
    // windows' worth of captures stay loaded.
    void loadCaptureImagesForFrame(int frame);
    void invalidateFramesShowingCaptures(const std::set<int>& indices);
    // Before a frame is rendered away from the canvas: the captured images a
    // stop-motion layer needs at the frame, and the images of linked image
    // sequences, are brought into the project's images.
    void prepareStopMotionFrame(int frame);

    // ---- Linked image cache: images linked to files hold pixmaps only
    // around the playhead and for the frame being rendered --------------------
    // Adds the linked images the frame shows on every layer.
    void collectLinkedImageIdsAt(int frame, std::unordered_set<int>& ids) const;
    // Loads what the frame shows, then drops the farthest until at most
    // max(31, what it shows) stay loaded.
    void ensureLinkedImagesForFrame(int frame) override;
    // Follows the playhead: its frame, its neighbours and the ends of every
    // sequence stay loaded, the rest is released.
    void refreshLinkedImageCache() override;
    void markLinkedImageCacheDirty() override;
    // Drops a loaded linked image whose file is still there.
    bool releaseLinkedImagePixmap(int imageId);

    // One key per still of a folder, in natural name order, as one undo step.
    void rebuildStopMotionFromFolder();
    // The rebuild from a given folder; false, after saying why, when nothing changed.
    bool rebuildStopMotionFrom(const QString& folder);
    // At start: the unsaved captures of runs that ended before saving them
    // are offered for the scene; those recovered or declined go, those put
    // off stay for the next start.
    void offerCapturesOfEndedRuns();
    // The rebuild's dialogs; tests answer them in place of a user.
    struct RebuildPrompts {
        // The chosen folder; empty when cancelled.
        std::function<QString(const QString& title, const QString& start)> chooseFolder;
        // Yes (true) or Cancel.
        std::function<bool(const QString& title, const QString& text)> confirm;
        MessageRunner inform;
        static RebuildPrompts standard();
    };
    RebuildPrompts rebuildPrompts = RebuildPrompts::standard();

    // ---- Captures' folder ----------------------------------------------------------------------
    // The project's capture folder with a trailing "/"; empty while none.
    QString captureFolder() const override;
    // A capture's file in its kind's sub-folder: 0 (and unknown kinds)
    // "Images", 1 "LiveView", 2 "Thumbs", 3 "FullRes"; empty while none.
    QString captureFilePath(const QString& fileName, int kind) const;

    // Stop-motion captures and images linked to files: their lookup tables are
    // rebuilt when marked stale.
    bool captureImagesStale = true;
    bool linkedImageCacheDirty = false;
    std::unordered_set<int> loadedLinkedImageIds;

    // ---- The scene's calls to the session, the workspace and the paths ----------------------
    void waitForCaptureWrites() override;
    bool capturesFromWebcam() const override;
    QStringList captureSourceFiles(const QString& captureFolder, const QString& fileName,
                                   bool fromWebcam) const override;
    QString importCapture(const QString& fromRoot, const QString& name) override;
    bool stopMotionWorkspaceActive() const override;
    bool isLiveViewActive() const override;
    void pauseLiveView(bool pause) override;
    int cameraAt() const override;
    void setCameraAt(int frame) override;
    int endCameraFrame() const override;
    void restoreCameraAt(int frame) override;
    void showStopMotionFrame(int frame) override;
    void setStopMotionFrameRate(double framesPerSecond) override;
    bool preferLiveView() const override;
    void setPreferLiveView(bool prefer) override;
    void resetForNewScene() override;
    Webcam& captureWebcam() override;
    bool captureLiveViewOn() const override;
    void leavePathTools() override;
    void forgetPathDeleteTarget() override;
    bool deleteMotionPathSelection() override;

private:
    void rollBackCaptureSlot(int slot);
    // Removes the capture key at that slot as one undo step.
    void deleteCaptureKey(int slot);
    void clearPendingCapture();
    // The layer, the frame strip and the timeline after the keys changed.
    void refreshCaptureViews();

    // What a capture that shifted keys must restore when it is rolled back
    // and what its undo step records as before.
    struct PendingCapture {
        bool insertPending = false;
        int hold = 0;
        std::vector<int> keysBefore;
        std::vector<Frame> framesBefore;
        bool sceneValid = false;
        PropKeyframes tracks;
        SoundClips sound;
        std::map<int, QColor> markers;
        std::map<int, QPixmap> thumbnails;
        // An empty key the capture fills, put back when the capture goes.
        bool slotHadKey = false;
        Frame slotKeyBefore;
    };
    StopMotionProjectFiles& m_projectFiles;
    PendingCapture m_pendingCapture;
    std::set<int> m_loadedCaptures;
    // Which keys show which capture, so that a changed capture invalidates
    // its keys without a walk over every key. Entries are checked when
    // used; the table is rebuilt when one no longer holds or the number of
    // layers or keys changed.
    struct CaptureKeyTable {
        bool valid = false;
        int groupId = -1;
        std::size_t layers = 0;
        std::size_t keys = 0;
        std::map<int, std::vector<std::pair<int, int>>> byCapture;
        // Keys whose segments pick their capture per frame: they show any.
        std::vector<std::pair<int, int>> anyCapture;
    };
    // The image table's row of an image id, -1 when none; remembered rows
    // are checked on use.
    int imageRow(int id) const;
    // The image of that id when it is linked to a file; null otherwise.
    Image* linkedImage(int id) const;
    mutable std::unordered_map<int, int> m_imageRows;
    bool captureKeyTableHolds(int groupId) const;
    void rebuildCaptureKeyTable(int groupId);
    CaptureKeyTable m_captureKeys;
    // Loaders whose results are still wanted, by capture index.
    std::map<int, ImageWorker*> m_captureLoaders;
    // Every loader thread not yet finished, cancelled ones included: they
    // are waited for before the service goes.
    std::set<ImageWorker*> m_runningLoaders;
    quint64 m_loaderGeneration = 0;
    int m_stopMotionGroupId = -1;
};
