#pragma once

#include "core/HubService.h"
#include "core/SceneProjectFiles.h"
#include "sound/SoundProjectFiles.h"
#include "stopmotion/StopMotionProjectFiles.h"

#include <memory>

struct PendingReelSave;

// Project files: saving, opening, backups and recent files. The scene,
// sound and stop-motion services reach the project through what they declare.
class ProjectFileService : public HubService,
                           public SceneProjectFiles,
                           public SoundProjectFiles,
                           public StopMotionProjectFiles {
    Q_OBJECT

public:
    explicit ProjectFileService(Hub& hub);
    // The project's path is set by New and Open themselves; the recent files
    // and the saves under way outlive a scene.
    void clearSceneState() override {}
    ~ProjectFileService() override;

    // Keeps the newest autosave backups and removes older ones.
    void pruneBackups();

    QString getProjectPath() const override { return projectPath; }
    void forgetProjectPath() override;

    // ---- Project files ---------------------------------------------------------------------
    // Saves to the project path, asking for one when the project has none,
    // and waits for the result: true only when the file was written. During
    // playback only remembers the request and returns false.
    bool save();
    // Always asks for the path first; a cancelled dialog saves nothing.
    bool saveAs() override;
    // As save() and saveAs(), but return once the save has started (true)
    // or was not started (false): the result arrives later through
    // onSaveFinished (the modified mark, "Saved", "Save Failed").
    bool saveInBackground();
    bool saveAsInBackground();
    // Takes the snapshot on this thread and writes it on the save thread;
    // `userSave` saves report their result, autosaves never. A preview
    // save renders its reel first, a picture per turn of the event loop.
    void startSave(const QString& path, bool preview, bool userSave);
    // Starts the thread of a save whose reel is still rendering, with the
    // pictures it has, and waits for the save thread to end.
    void finishSaves() override;
    // Fills the snapshot from copies of the scene; never closes an edit in
    // progress (clip, character part or morph session).
    void prepareSaveSnapshot(SaveSnapshot& snapshot, const std::vector<Layer>& sourceLayers,
                             bool preview, const QString& path, bool prune,
                             const QList<QImage>* previewImages = nullptr);
    // Up to ten pictures spread evenly over the scene, rendering frames
    // without a thumbnail.
    QList<QImage> buildPreviewReel(const std::map<int, QImage>& thumbnails);
    // The reel's picture of one frame: its thumbnail, else a render.
    QImage previewReelPicture(int frame, const std::map<int, QImage>& thumbnails);
    // The frames of the preview reel of a scene of that many frames.
    static std::vector<int> previewReelFrames(int totalFrames);
    // Writes synchronously: a container for ".vxproj" and ".vxlib", the
    // plain body otherwise. Reports through its result only.
    bool saveToFile(const std::vector<Layer>& sourceLayers, bool preview, const QString& path,
                    bool prune, const QList<QImage>* previewImages = nullptr);
    // Writes a library item synchronously: the frames as keys 0, 1, ... of
    // one layer, with exactly the given images, image groups and clips, and
    // the icon and preview pictures the library shows.
    bool saveItemToFile(const std::vector<Frame>& frames, std::vector<Image> images,
                        std::vector<ImageGroup> imageGroups, std::vector<Group> clips,
                        const QString& path, const QImage& cover = QImage(),
                        const QList<QImage>& previewReel = {});
    // The result of a save, on this thread.
    void onSaveFinished(SaveResult& result);
    // Runs the event loop until the awaited user save has reported, then
    // returns whether it wrote the file; at once when none is awaited.
    bool waitForSave();
    // A user save is waiting for its result: saving, opening, a new scene
    // and closing are refused meanwhile.
    bool saveInProgress() const override { return userSaveGeneration != 0; }
    // The top-level layers: those kept aside while a clip or character is edited.
    const std::vector<Layer>& topLevelLayers() const override;
    // Opens a project, asking for the file when the path is empty; true when
    // it was opened. A failed open says why and changes nothing.
    bool openProject(const QString& path = QString());
    // Moves a successfully read project into place; answers the embedded
    // stamps and textures it could not install, each with why.
    QStringList applyLoadedProject(ProjectLoadState& state);
    void addRecentFile(const QString& path);
    void loadRecentFiles();
    void saveRecentFiles() const;
    // The bytes of a sound kept in the project: from memory, else from the
    // project file on disk; empty when neither has them.
    QByteArray soundAssetBytes(const QString& key) const override;
    // Runs every prompt of saving and opening; a null runner restores the real dialogs.
    void setProjectPromptRunner(ProjectPromptRunner runner);
    ProjectPromptAnswer runProjectPrompt(const ProjectPrompt& prompt) override;

    QString projectPath = QStringLiteral("Untitled");
    // Set for a recovered backup: its path is a suggestion the next Save asks about.
    bool savePathUnconfirmed = false;
    // Recently saved or opened projects, newest first.
    QStringList recentFiles;
    // Saving: the newest save's generation, whether its result is still
    // out, the user save whose result is awaited (0 for none) and the
    // outcome of the last user save.
    std::atomic<std::uint64_t> saveGeneration{0};
    std::atomic<bool> saving{false};
    std::uint64_t userSaveGeneration = 0;
    bool lastSaveOk = false;
    bool pendingAutosave = false;
    bool pendingSave = false;
    bool pendingSaveAs = false;
    bool pendingCloseAfterSave = false;

    QTimer* autosaveTimer = nullptr;
    std::thread saveThread;

    // Saves asked for while playback ran, once it stopped: a save (closing
    // the window after it when asked), else a save as, else an autosave.
    void runDeferredRequests() override;
    bool readImportedScene(const QString& path, ImportedScene& scene) override;

public slots:
    void autosave() override;
    // Opens the newest backup.
    void recover(bool checked = false);

private:
    // Saving and opening.
    QString askProjectSavePath();
    // Where the project a backup was made from lives, else the desktop.
    QString recoveredProjectFolder(const QString& backupPath) const;
    // True, with a status message, while a user save awaits its result.
    bool refuseWhileSaving();
    bool runUserSave(const QString& path);
    // The canvas shows a clip or a character rather than the scene.
    bool editingInside() const;
    void renderNextReelPicture();
    void startSaveThread(SaveResult result);
    // Asks about unsaved work before it is replaced; false to stay.
    bool maySetProjectAside();
    ProjectPromptRunner m_projectPromptRunner;
    std::unique_ptr<PendingReelSave> m_reelSave;
};
