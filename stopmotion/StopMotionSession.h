#pragma once

#include "stopmotion/CaptureFrame.h"
#include "stopmotion/StopMotionSections.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>

#include <vector>

class CaptureImageCache;
class CaptureStore;
class DslrCamera;
class Image;
class QMenu;
class QThread;
class QWidget;
class StopMotion;

// One capture on its way from the session to the Director.
struct CaptureRecord {
    QString fileName;
    int holdFrames = 1;
    // The frame opened for it; -1 none.
    int slot = -1;
    QImage image;
};

// A folder path compared as text: cleaned, without trailing separators.
QString normalizeFolderPath(const QString& path);
// The captures of a scene never saved: a private folder of this run under
// the per-user cache location.
QString tempCaptureFolder();
// Where every run keeps its folder of unsaved captures.
QString tempCaptureRoot();

// Binds one project's stop-motion work together: the capture folder and the
// camera frame the next capture fills, the captures the engine announces and
// their commit to the stop-motion layer, the line-up image and chroma key, and
// the Stop Motion workspace.
class StopMotionSession : public QObject {
    Q_OBJECT

public:
    static StopMotionSession* instance();
    ~StopMotionSession() override;

    StopMotion* stopMotion() const;
    CaptureStore& store() const { return *m_store; }
    CaptureImageCache& imageCache() const { return *m_cache; }

    // Pauses nest: the first pause stops the live view, the last release
    // restarts it.
    // Every capture write is over and the frames whose still failed are
    // gone when it returns.
    void flushCaptureWrites();
    void pauseLiveView(bool pause);
    int liveViewPauseDepth() const;
    bool isLiveViewActive() const;

    int cameraAt() const;
    // The capture frame is the Director's current frame.
    bool isCameraAtPlayhead() const;
    bool stopMotionLayerHasCaptures() const;
    // The stop-motion layer's length while it holds captures, else 0.
    int stopMotionLayerEnd() const;
    // The frame after the last capture, allowing for the frames per capture.
    int endCameraFrame() const;
    // In the Stop Motion workspace, a separator and the capture-camera
    // commands; nothing elsewhere.
    void addCameraActions(QMenu* menu) const;
    // Clamped at 0 and mirrored into the host.
    void setCameraAt(int frame);
    // Also selects the stop-motion layer, shows live view and moves the
    // playhead there.
    void placeCameraAt(int frame);
    void moveCameraToEnd();
    // A camera left on the layer's last frame moves just after it.
    void syncCameraAtToLayerEnd();

    void onCaptureImported(const CaptureFrame& frame);

    // The shot before the camera frame, shown over the live view.
    void refreshLineUpImage();
    double lineUpOpacity() const { return m_lineUpOpacity; }
    // Within 0..1; a move of less than 0.0005 is none.
    void setLineUpOpacity(double opacity);
    void nudgeLineUpOpacity(double delta);

    bool chromaKeyEnabled() const { return m_chromaKeyEnabled; }
    QColor chromaKeyColor() const { return m_chromaKeyColor; }
    double chromaKeyTolerance() const { return m_chromaKeyTolerance; }
    double chromaKeySoftness() const { return m_chromaKeySoftness; }
    void setChromaKeyEnabled(bool on);
    void setChromaKeyColor(QColor color);
    void setChromaKeyTolerance(double tolerance);
    void setChromaKeySoftness(double softness);
    // The engine's live and line-up images, keyed when chroma keying is on.
    QImage keyedLiveViewImage();
    QImage keyedLastCaptureImage();

    bool preferLiveView() const;
    void setPreferLiveView(bool prefer);

    bool isWorkspaceActive() const { return m_workspaceActive; }
    void setWorkspaceActive(bool active);
    void resetOptions();
    void resetForNewScene();

    // ---- The capture folder ----
    // "<folder>/<name>_StopMotion" beside a saved project, the temporary
    // folder for an untitled one.
    static QString captureFolderFor(const QString& projectPath);
    static bool isTempCaptureFolder(const QString& path);
    // Removes this run's temporary captures, unless a copy of them failed.
    void removeTempCaptureFolder();
    // A new scene: the temporary folder goes, or, when it holds captures a
    // copy failed for or a backup names, stays and is no longer used.
    void leaveTempCaptureFolder();
    void setCaptureRootForProject(const QString& projectPath);
    // Captures live next to the project file, so Stop Motion needs a saved
    // project: an untitled one is offered Save As first. False, after saying
    // why, when it stays unsaved.
    bool enterWorkspace(QWidget* parent);
    // Before every capture: the folder matches the project.
    void ensureCaptureFolder();
    void reloadCaptures();
    // Copies the captures the scene holds, undone ones too, from the
    // temporary folder into the new root; the temporary folder goes only when every copy is verified.
    // False, after a warning, when some copy failed.
    bool migrateTempCaptures(const QString& newRoot);
    // The next capture number follows the highest on disk.
    void rescanCaptures();
    // Copies the still `name` of another project's capture folder, with each
    // of its copies, into this project's captures under the next free
    // capture name, which it returns; empty, with nothing copied, when the
    // still is missing there or a copy fails. Every project numbers its
    // captures alike, so the name alone would show this project's still.
    QString importCapture(const QString& fromRoot, const QString& name);
    // A recovered backup is a scene not saved yet: the captures it shows are
    // copied from the folder it named, that of the project it was made from,
    // into the folder of unsaved captures, which a save moves on. That folder
    // is only read from.
    void recoverCaptures(const QString& backupRoot);
    // The project is about to be written under a new path: its captures are
    // copied into that project's own folder first, which then becomes the
    // root; a failed copy keeps the old root and says so.
    void followProjectPath(const QString& newProjectPath);
    // The folder the captures of the open project go to, without a trailing
    // separator; empty while none is bound.
    QString captureFolder() const;

    // The stop-motion state of the open project as its file keeps it; saves
    // copy it, an open replaces it.
    // `written`: the pictures the file holds; the captures among them need
    // the folder named. Without it, every picture of the scene counts.
    StopMotionSections projectSections(const std::vector<Image>* written = nullptr);
    void setProjectSections(const StopMotionSections& sections);

    // ---- The camera record ----
    const StopMotionCameraInfo& cameraInfo() const { return m_cameraInfo; }
    // The camera in use, when there is one, becomes the record: at each shot.
    void captureCameraInfo();
    void applyCameraSettings(StopMotion* engine);
    // Reopens the recorded camera with its settings, on entering the
    // workspace and after a project is opened.
    void restoreCamera();
    bool usesWebcam() const { return m_cameraInfo.valid && m_cameraInfo.webcam; }
    // Whether the captures came from a webcam (their best file is then the
    // Images copy): the camera in use decides, else the camera record.
    bool capturesFromWebcam() const;
    void clearCameraInfo() { m_cameraInfo = StopMotionCameraInfo(); }
    // The capture options as they are now, and back from a project.
    StopMotionOptions currentOptions() const;
    void applyOptions(const StopMotionOptions& options);

    // The tethered stills camera; tests put a fake in its place.
    DslrCamera* dslrCamera() const;
    void setDslrCamera(DslrCamera* camera) { m_dslrCamera = camera; }

signals:
    void captureCommitted(CaptureRecord record);
    void preferLiveViewChanged(bool prefer);
    void lineUpOpacityChanged(double opacity);
    void workspaceActiveChanged(bool active);
    void cameraAtChanged(int frame);
    void chromaKeySettingsChanged();
    void liveViewChanged(bool on);

private:
    StopMotionSession();
    void bindFolder(const QString& folder);
    // Binds the project's own folder, moving the temporary captures first.
    void adoptOwnFolder(const QString& own);
    void clearLineUpImage(bool announce);
    void showLineUpImage(const QImage& image);
    // A still shown lately and its file unchanged since, else null.
    QImage heldLineUpImage(const QString& path) const;
    void holdLineUpImage(const QString& path, const QImage& image);
    // Reads the line-up still on a worker; it shows once read, if still wanted.
    void loadLineUpImage(const QString& path, const QStringList& candidates);
    void invalidateKeyedImages();
    QImage keyed(const QImage& source, QImage& cache, bool& valid) const;
    // Copies the named captures' files and all test shots; false when any
    // copy could not be verified.
    bool copyCaptures(const QString& fromRoot, const QString& toRoot) const;
    void warn(const QString& text) const;
    void removeFolderOfThisRun(const QString& folder);

    CaptureStore* m_store = nullptr;
    CaptureImageCache* m_cache = nullptr;
    bool m_workspaceActive = false;
    double m_lineUpOpacity = 0.3;
    bool m_chromaKeyEnabled = false;
    QColor m_chromaKeyColor{0, 180, 0};
    double m_chromaKeyTolerance = 0.25;
    double m_chromaKeySoftness = 0.08;
    QImage m_keyedLive;
    bool m_keyedLiveValid = false;
    QImage m_keyedLastCapture;
    bool m_keyedLastCaptureValid = false;
    // The stills shown over the live view lately, newest first: a delete and
    // its undo show them again without reading their files.
    struct HeldLineUp {
        QString path;
        QImage image;
        // Of the file when the still was taken from it; invalid for one
        // still being written.
        QDateTime modified;
    };
    std::vector<HeldLineUp> m_heldLineUps;
    // The still being read for the line-up; empty while none is.
    QString m_lineUpLoading;
    std::vector<QThread*> m_lineUpLoaders;
    DslrCamera* m_dslrCamera = nullptr;
    StopMotionSections m_projectSections;
    StopMotionCameraInfo m_cameraInfo;
    bool m_restoringCamera = false;
    bool m_awaitingDslrs = false;
    // The temporary folder this run made, removed when the run ends.
    QString m_tempFolderOfThisRun;
    bool m_keepTempCaptures = false;
    // A file was written naming the temporary folder: only a backup of an
    // unsaved scene does, and recovering it needs the folder.
    bool m_tempCapturesInBackup = false;
};

Q_DECLARE_METATYPE(CaptureRecord)
