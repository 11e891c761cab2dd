/*
 * Saves, opens, autosaves and recovers projects as real files, and checks both the bytes on disk
 * and the state of the hub. A scripted prompt runner answers the dialogs and keeps a list of what
 * was asked. A save takes a snapshot of the scene, a thread writes it, and the result arrives
 * through the event loop, which is why some tests turn the loop or join the thread themselves.
 * Stamps, textures and sprites are also registered outside the hub, so the order in which those
 * tests register, remove and open matters.
 */
#include "HubTestSupport.h"

#include "FuzzCorpus.h"
#include "TestPaths.h"
#include "assets/StrokeBrushSettingsXml.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "audio/ProjectSoundAssets.h"
#include "brushes/BrushCatalogue.h"
#include "core/HubService.h"
#include "core/ProjectSections.h"
#include "core/ToolSettingsService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "particles/ParticleSprites.h"
#include "physics/PhysicsService.h"
#include "project/Backups.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/ProjectSaveThread.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing two
// results proves something only if one of them is known to hold bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone, which is why it has to be void; the calling test
// goes on after a failure here.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden entries are listed too, so a temporary file whose name begins with a dot counts as left
// behind. Sorting lets the result be compared with a literal list.
QStringList entriesOf(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Answers every prompt from a script and records what was asked.
struct PromptScript {
    QStringList asked;
    QString path;
    // Cancel is the default, so a test that means to throw away a modified scene has to choose
    // Discard itself.
    ProjectPromptAnswer::Choice choice = ProjectPromptAnswer::Cancel;

    // The returned function holds this object and reads its fields at each call. A test can
    // therefore change path or choice long after SetUp installed the runner, but the script must
    // live as long as the runner is used.
    ProjectPromptRunner runner() {
        return [this](QWidget*, const ProjectPrompt& prompt) {
            asked.append(prompt.title + QLatin1String(": ") + prompt.text);
            ProjectPromptAnswer answer;
            answer.choice = choice;
            // Just the two file dialogs are given a path. An empty one is how a cancelled dialog
            // looks to the service.
            if (prompt.kind == ProjectPrompt::SavePath || prompt.kind == ProjectPrompt::OpenPath)
                answer.path = path;
            return answer;
        };
    }
};

// What an open must leave alone when it fails.
struct SceneState {
    // Takes counts, not contents: it notices layers, keys, images or undo entries that come or go,
    // but not a figure changed in place. The first layer is asked for its keys only when there is
    // one.
    explicit SceneState(const Director& d)
        : layers(d.layers.size())
        , firstKeys(d.layers.empty() ? 0 : d.layers.front().frames.size())
        , path(d.projectFiles().projectPath)
        , modified(d.modified)
        , undoEntries(Undo::instance()->undoEntries().size())
        , images(d.images.size())
        , clips(d.groups.size()) {}
    size_t layers, firstKeys;
    QString path;
    bool modified;
    size_t undoEntries, images, clips;
    // Compares all fields, so a field added later is covered once it is declared and filled above.
    bool operator==(const SceneState&) const = default;
};

// Gives each test a temporary folder of its own and routes the service's prompts to the script.
// Both are members, so they are still there when TearDown runs.
class ProjectSaveTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // An invalid folder gives empty paths, which would make the tests fail in confusing ways.
        // A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(folder.isValid());
        hub->projectFiles().setProjectPromptRunner(prompts.runner());
        // Several tests look at the first recent file or expect none at all, so the list has to
        // start empty.
        hub->projectFiles().recentFiles.clear();
    }
    void TearDown() override {
        hub->markers.clear();
        hub->thumbnails.clear();
        HubTest::TearDown();
    }

    QString pathOf(const QString& name) const { return folder.filePath(name); }
    // A scene of `keys` keys on the first layer and a hidden second layer.
    void buildScene(int keys) {
        hub->layers.front().frames.clear();
        // Key k holds a figure with id k + 1: buildScene(3) gives keys 0, 1 and 2 with figures 1,
        // 2 and 3.
        for (int k = 0; k < keys; ++k)
            hub->layers.front().frames[k] = makeFrame({makeFigure(k + 1, {{1, 0}})});
        Layer second;
        second.name = QStringLiteral("Back");
        second.visible = false;
        second.locked = true;
        second.frames[0] = Frame();
        // The layer is added on every call, while the first layer is rebuilt. Two calls without a
        // reset in between leave two layers named Back.
        hub->layers.push_back(second);
        hub->markModified();
    }
    // The path reaches the service through the prompt, as a user would give it. It stays in the
    // script afterwards, so a later save that asks gets the same answer unless the test clears it.
    bool saveAs(const QString& path) {
        prompts.path = path;
        return hub->projectFiles().saveAs();
    }

    QTemporaryDir folder;
    PromptScript prompts;
};

TEST_F(ProjectSaveTest, SaveAsksForAPathWritesAndReports) {
    buildScene(3);
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // Given without a suffix; the saved path below ends in .vxproj.
    prompts.path = pathOf(QStringLiteral("walk"));
    // On an untitled project save() asks for a path as saveAs() does. It returns after the result
    // has come in, so the checks can follow at once.
    ASSERT_TRUE(hub->projectFiles().save());

    const QString path = pathOf(QStringLiteral("walk.vxproj"));
    EXPECT_EQ(hub->projectFiles().projectPath, path);
    EXPECT_TRUE(isValidProjectFile(path));
    EXPECT_FALSE(hub->modified);
    EXPECT_FALSE(hub->projectFiles().saving);
    EXPECT_EQ(hub->projectFiles().recentFiles.value(0), path);
    EXPECT_EQ(hub->toolSettings().lastSaveFolder, folder.path());
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Saved walk.vxproj"));
    EXPECT_EQ(status.at(0).at(1).toInt(), 4000);
    EXPECT_EQ(prompts.asked.size(), 1) << "the path, and nothing else";

    // The next Save goes to the same file without asking.
    hub->markModified();
    EXPECT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(prompts.asked.size(), 1);
}

// Cancels in two situations: while the project has no path, and after it was saved once. In the
// second, falling back to the known path would overwrite a file the user did not choose.
TEST_F(ProjectSaveTest, CancelledDialogsSaveNothing) {
    buildScene(2);
    EXPECT_FALSE(saveAs(QString()));
    EXPECT_FALSE(hub->projectFiles().save()) << "untitled: asks, cancelled";
    EXPECT_EQ(hub->projectFiles().projectPath, QStringLiteral("Untitled"));

    const QString path = pathOf(QStringLiteral("kept.vxproj"));
    ASSERT_TRUE(saveAs(path));
    const QByteArray saved = fileBytes(path);
    hub->markModified();
    EXPECT_FALSE(saveAs(QString())) << "a cancelled Save As does not save to the old path";
    EXPECT_EQ(hub->projectFiles().projectPath, path);
    EXPECT_EQ(fileBytes(path), saved);
    EXPECT_TRUE(hub->modified);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("kept.vxproj")});
}

// Covers two kinds of failure: a file that cannot be created, and a write that breaks off after it
// has begun. The second is the one that could harm the old project if the save wrote straight into
// it.
TEST_F(ProjectSaveTest, FailedSavesKeepTheOldFileAndTheModifiedMark) {
    buildScene(2);
    const QString path = pathOf(QStringLiteral("scene.vxproj"));
    ASSERT_TRUE(saveAs(path));
    const QByteArray old = fileBytes(path);
    // A plain file in the place of a folder makes the creation fail even for a user who may write
    // anywhere, which taking away permissions would not.
    writeBytes(pathOf(QStringLiteral("file")), "not a folder");
    // Keys 2 to 39 make the new project larger than the old one, so a limit of half the old size
    // is reached in the middle of the write.
    for (int k = 2; k < 40; ++k)
        hub->layers.front().frames[k] = makeFrame({makeFigure(k + 1, {{1, 0}})});
    hub->markModified();

    // The file cannot be made: its folder is a file.
    prompts.asked.clear();
    EXPECT_FALSE(saveAs(pathOf(QStringLiteral("file/scene.vxproj"))));
    // The first prompt is the path dialog, the second the failure.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.asked[1].startsWith(
        QStringLiteral("Save Failed: Could not write the project file:\n") +
        pathOf(QStringLiteral("file/scene.vxproj"))));
    EXPECT_TRUE(hub->modified);

    // The disk fills up in the middle of the write.
    hub->projectFiles().projectPath = path;
    prompts.asked.clear();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, and the save can handle it as it would a full
    // disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The soft limit alone is lowered. An ordinary process could not raise the hard limit again,
    // and the rest of the test run would be stuck with it.
    small.rlim_cur = rlim_t(old.size() / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored: the limit holds for the whole
    // process, so a report written to a file in the meantime could hit it as well.
    const bool written = hub->projectFiles().save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("Save Failed")));
    EXPECT_EQ(fileBytes(path), old) << "the old project, byte for byte";
    EXPECT_TRUE(hub->modified);
    EXPECT_EQ(entriesOf(folder.path()),
              (QStringList{QStringLiteral("file"), QStringLiteral("scene.vxproj")}))
        << "no temporary file left behind";
}

TEST_F(ProjectSaveTest, TheWaitKeepsLaterEditsAndRefusesAnotherSave) {
    buildScene(2);
    const QString path = pathOf(QStringLiteral("scene.vxproj"));
    // Both start as true, so the test fails if the timer is not delivered while the save waits.
    bool nestedSave = true;
    bool nestedOpen = true;
    // Delivered while the save waits for its result.
    QTimer::singleShot(0, hub, [&] {
        // This edit is not part of the snapshot. If the finished save cleared the mark, the edit
        // would pass for saved and could be lost on closing.
        hub->markModified();
        nestedSave = hub->projectFiles().save();
        nestedOpen = hub->projectFiles().openProject(path);
    });
    ASSERT_TRUE(saveAs(path));
    EXPECT_FALSE(nestedSave);
    EXPECT_FALSE(nestedOpen);
    EXPECT_TRUE(hub->modified) << "the edit came after the snapshot";
    EXPECT_FALSE(hub->projectFiles().saveInProgress());
}

// The Save command returns once the snapshot is taken: the reel renders a
// picture per turn of the event loop, then the thread writes and the result
// clears the modified mark.
TEST_F(ProjectSaveTest, ABackgroundSaveRendersItsReelInTurnsThenReports) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    FakeRender render(log);
    hub->exports().installRender(&render);
    buildScene(3);
    const QString path = pathOf(QStringLiteral("turns.vxproj"));
    hub->projectFiles().projectPath = path;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // Counts the picture calls in the log, so the test can tell how far the reel has come without
    // measuring time.
    const auto renders = [&log] {
        return log.calls.filter(QStringLiteral("render.frame ")).size();
    };

    ASSERT_TRUE(hub->projectFiles().saveInBackground());
    EXPECT_EQ(renders(), 0) << "no picture rendered by the command itself";
    // The snapshot exists and nothing is written yet, so the save is in progress and the scene
    // still counts as modified.
    EXPECT_TRUE(hub->projectFiles().saveInProgress());
    EXPECT_TRUE(hub->modified);
    EXPECT_FALSE(hub->projectFiles().saveInBackground()) << "one save at a time";
    QCoreApplication::processEvents();
    EXPECT_EQ(renders(), 1) << "one picture a turn";
    // Three keys need three pictures. One turn gave the first; the wait turns the loop for the
    // other two and then for the write and its result.
    ASSERT_TRUE(hub->projectFiles().waitForSave());
    EXPECT_EQ(renders(), 3);
    EXPECT_FALSE(hub->modified);
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Saved turns.vxproj"));
    EXPECT_EQ(readProjectPreviewReel(path, 10).size(), 3);

    // An edit while the reel renders ends it with what it has; the file
    // still holds the scene as it was when Save was pressed.
    log.calls.clear();
    ASSERT_TRUE(hub->projectFiles().saveInBackground());
    // One turn, so exactly one picture exists when the edit below takes key 2 away.
    QCoreApplication::processEvents();
    hub->layers.front().frames.erase(2);
    hub->markModified();
    ASSERT_TRUE(hub->projectFiles().waitForSave());
    // Rendering stops at the edit because later pictures would show the changed scene, and the
    // reel would no longer match the layers in the file.
    EXPECT_EQ(renders(), 1);
    EXPECT_EQ(readProjectPreviewReel(path, 10).size(), 1);
    EXPECT_TRUE(hub->modified);
    ProjectLoadState state;
    ASSERT_TRUE(loadProjectFile(path, state));
    // The live scene has two keys by now; the file has three because its layers come from the
    // snapshot.
    EXPECT_EQ(state.layers.front().frames.size(), 3u);

    // A program that ends meanwhile writes the save with the pictures it has.
    log.calls.clear();
    // With the old file gone, a valid one afterwards has to come from finishSaves.
    QFile::remove(path);
    ASSERT_TRUE(hub->projectFiles().saveInBackground());
    hub->projectFiles().finishSaves();
    EXPECT_EQ(renders(), 0);
    EXPECT_TRUE(isValidProjectFile(path));
    EXPECT_TRUE(hub->projectFiles().waitForSave());
    // The viewer is a local of this test, so the hub must not keep pointing at it when TearDown
    // runs.
    hub->viewer = nullptr;
}

TEST_F(ProjectSaveTest, OnlyTheNewestSaveClearsTheSavingMark) {
    // The state is set by hand and no thread runs, which fixes the order in which the two results
    // arrive.
    hub->projectFiles().lastSaveOk = false;
    hub->projectFiles().saving = true;
    hub->projectFiles().saveGeneration = 7;
    SaveResult stale;
    // Result 6 belongs to a save older than the current 7. If it cleared the mark, the service
    // would look idle while save 7 is still being written.
    stale.generation = 6;
    stale.written = true;
    hub->projectFiles().onSaveFinished(stale);
    EXPECT_TRUE(hub->projectFiles().saving) << "an older autosave's result";
    SaveResult newest;
    newest.generation = 7;
    hub->projectFiles().onSaveFinished(newest);
    EXPECT_FALSE(hub->projectFiles().saving);
    EXPECT_TRUE(prompts.asked.isEmpty()) << "autosaves report nothing";
    EXPECT_FALSE(hub->projectFiles().waitForSave()) << "returns at once with no user save awaited";
}

// The numbers for 25 keys fit i × 24 / 9 with the fraction dropped: i = 1 gives 2.67 and so 2, i =
// 4 gives 10.67 and so 10, and i = 9 gives 24. First and last key are both in. Three keys give
// three frames, without repeats to fill up ten.
TEST_F(ProjectSaveTest, PreviewReelSpreadsTenFramesEvenly) {
    EXPECT_EQ(ProjectFileService::previewReelFrames(25),
              (std::vector<int>{0, 2, 5, 8, 10, 13, 16, 18, 21, 24}));
    EXPECT_EQ(ProjectFileService::previewReelFrames(1), std::vector<int>{0});
    EXPECT_EQ(ProjectFileService::previewReelFrames(3), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ProjectFileService::previewReelFrames(0).empty());

    buildScene(25);
    std::map<int, QImage> stored;
    for (int frame = 0; frame < 25; ++frame) {
        stored[frame] = QImage(4, 2, QImage::Format_RGB32);
        // The red value is the frame number, so one pixel tells which frame was taken: entry 1 of
        // the reel must be frame 2 and entry 9 frame 24.
        stored[frame].fill(QColor(frame, 0, 0));
    }
    const QList<QImage> reel = hub->projectFiles().buildPreviewReel(stored);
    ASSERT_EQ(reel.size(), 10);
    EXPECT_EQ(reel[1].pixel(0, 0), QColor(2, 0, 0).rgb());
    EXPECT_EQ(reel[9].pixel(0, 0), QColor(24, 0, 0).rgb());
}

// The cover follows the current key if that key has a thumbnail and falls back to another one if
// not. As in the reel test, the red value of the picture says which frame it came from.
TEST_F(ProjectSaveTest, SnapshotCoverIsTheCurrentKeysThumbnailAndAutosavesCarryNoPreview) {
    buildScene(6);
    for (int frame : {2, 4}) {
        QPixmap thumbnail(4, 2);
        thumbnail.fill(QColor(frame, 0, 0));
        hub->thumbnails[frame] = thumbnail;
    }
    hub->playback().currentKey = 4;
    SaveSnapshot user;
    hub->projectFiles().prepareSaveSnapshot(user, hub->layers, true, QString(), true);
    EXPECT_EQ(user.cover.pixel(0, 0), QColor(4, 0, 0).rgb());
    // Key 5 has no thumbnail, so the fallback is used; of the stored 2 and 4 it takes the lower.
    hub->playback().currentKey = 5;
    SaveSnapshot other;
    hub->projectFiles().prepareSaveSnapshot(other, hub->layers, true, QString(), true);
    EXPECT_EQ(other.cover.pixel(0, 0), QColor(2, 0, 0).rgb()) << "the lowest frame's";

    SaveSnapshot backup;
    hub->projectFiles().prepareSaveSnapshot(backup, hub->layers, false, pathOf("b.vxproj"), true);
    EXPECT_TRUE(backup.previewReel.isEmpty());
    ProjectLoadState state;
    // The snapshot is built into a file and read back, so the test also shows that the container
    // adds no pictures of its own.
    writeBytes(pathOf("b.vxproj"), buildProjectContainer(backup));
    ASSERT_TRUE(loadProjectFile(pathOf("b.vxproj"), state));
    EXPECT_TRUE(state.thumbnails.empty());
    EXPECT_TRUE(readProjectPreviewReel(pathOf("b.vxproj"), 10).isEmpty());
}

// During a clip edit hub->layers holds the clip's layers and the scene's own are set aside. A
// snapshot has to put both in their right places in its own copy, so the user can save without
// leaving the edit.
TEST_F(ProjectSaveTest, SnapshotTakesEditedClipsWithoutClosingTheEdit) {
    Group clip;
    clip.id = 5;
    clip.clipLayers = {Layer()};
    clip.clipLayers[0].frames[0] = Frame();
    hub->groups = {clip};
    hub->layers.front().frames[0] = makeFrame({makeFigure(1, {{1, 0}})});
    // The segment refers to clip 5. Without this use the clip would be left out of the snapshot,
    // as clips that nothing shows are.
    hub->layers.front().frames[0].figures[0].segments[0].segGroupId = 5;
    // Editing the clip: the scene's layers are kept aside.
    hub->clips().clipEditSceneLayers = hub->layers;
    // The ids tell the two apart afterwards: figure 9 was drawn inside the clip, figure 1 belongs
    // to the scene.
    hub->layers.front().frames[0] = makeFrame({makeFigure(9, {{1, 0}})});
    hub->clips().clipEditActive = true;
    hub->clips().editedClipId = 5;

    SaveSnapshot snapshot;
    // topLevelLayers() is passed and not hub->layers, which at this point holds the clip being
    // edited.
    hub->projectFiles().prepareSaveSnapshot(snapshot, hub->projectFiles().topLevelLayers(), true,
                                            QString(), true);
    EXPECT_TRUE(hub->clips().clipEditActive) << "the edit stays open";
    ASSERT_EQ(snapshot.clips.size(), 1u);
    EXPECT_EQ(snapshot.clips[0].clipLayers[0].frames.at(0).figures[0].id, 9);
    EXPECT_EQ(snapshot.layers[0].frames.at(0).figures[0].id, 1);
    EXPECT_TRUE(hub->groups[0].clipLayers[0].frames.at(0).figures.empty())
        << "the live clip is not written back";
    // The edit was opened by setting fields, so it is closed the same way before the fixture goes
    // down.
    hub->clips().clipEditActive = false;
    hub->clips().clipEditSceneLayers.clear();
}

// A clip that nothing shows is left out of the file, and so are the pictures
// only it shows: a second save of the opened file would drop them otherwise.
TEST_F(ProjectSaveTest, PicturesOnlyALeftOutClipShowsAreLeftOutWithIt) {
    const auto clipShowing = [](int clipId, int imageGroupId) {
        Group clip;
        clip.id = clipId;
        clip.clipLayers = {Layer()};
        clip.clipLayers[0].frames[0] = makeFrame({makeFigure(clipId, {{1, 0}})});
        clip.clipLayers[0].frames[0].figures[0].segments[0].imageGroupId = imageGroupId;
        return clip;
    };
    // Clip 5 shows image group 2 with image 10, clip 7 shows group 3 with image 11. The scene uses
    // clip 5 alone, so clip 7 is left out, and group 3 and image 11 go with it.
    hub->groups = {clipShowing(5, 2), clipShowing(7, 3)};
    for (const auto& [groupId, imageId] : {std::pair{2, 10}, std::pair{3, 11}}) {
        ImageGroup group;
        group.groupId = groupId;
        group.imageIds = {imageId};
        hub->imageGroups.push_back(group);
        Image image;
        image.id = imageId;
        hub->images.push_back(image);
    }
    hub->layers.front().frames[0] = makeFrame({makeFigure(1, {{1, 0}})});
    hub->layers.front().frames[0].figures[0].segments[0].segGroupId = 5;

    SaveSnapshot snapshot;
    hub->projectFiles().prepareSaveSnapshot(snapshot, hub->layers, false, QString(), true);
    ASSERT_EQ(snapshot.clips.size(), 1u);
    EXPECT_EQ(snapshot.clips[0].id, 5);
    ASSERT_EQ(snapshot.imageGroups.size(), 1u);
    EXPECT_EQ(snapshot.imageGroups[0].groupId, 2);
    ASSERT_EQ(snapshot.images.size(), 1u);
    EXPECT_EQ(snapshot.images[0].id, 10);
}

TEST_F(ProjectSaveTest, SavingBySuffixWritesContainersOrPlainBodiesAndReportsNothing) {
    buildScene(2);
    // A path is set so the test can see that saveToFile does not change it. An export of a part
    // must not turn into the open project.
    hub->projectFiles().projectPath = pathOf(QStringLiteral("scene.vxproj"));
    struct Case {
        const char* name;
        bool container;
    };
    // The suffix chooses the format, and its case counts: .vxlib and .vxproj give a container,
    // while .xml and the upper-case .VXLIB give a plain XML body.
    for (const Case& c : {Case{"arm.vxlib", true}, Case{"arm.vxproj", true}, Case{"arm.xml", false},
                          Case{"arm.VXLIB", false}}) {
        const QString path = pathOf(QString::fromUtf8(c.name));
        ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, true, path, false)) << c.name;
        EXPECT_EQ(fileBytes(path).startsWith("ZELK"), c.container) << c.name;
        EXPECT_EQ(fileBytes(path).startsWith("<?xml"), !c.container) << c.name;
    }
    // The folder `none` does not exist, so the write fails. The caller learns it from the return
    // value, and no prompt is shown.
    EXPECT_FALSE(hub->projectFiles().saveToFile(hub->layers, true,
                                                pathOf(QStringLiteral("none/arm.vxlib")), false));
    EXPECT_EQ(hub->projectFiles().projectPath, pathOf(QStringLiteral("scene.vxproj")));
    EXPECT_TRUE(hub->modified);
    EXPECT_TRUE(hub->projectFiles().recentFiles.isEmpty());
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ProjectSaveTest, OpeningMovesTheProjectIntoPlaceUnmodified) {
    buildScene(4);
    Layer longer;
    // Seven keys against four on the first layer and one on the last make this the longest layer,
    // so its last key, 6, is the one selected after the open.
    for (int k = 0; k < 7; ++k)
        longer.frames[k] = Frame();
    hub->layers.insert(hub->layers.begin() + 1, longer);
    // The first two layers have no name of their own; after the round trip they are called after
    // their positions, Layer 1 and Layer 2.
    hub->layers.front().name.clear();
    // The length is passed because the data contains zero bytes, at which a plain C string would
    // end.
    const QByteArray wav("RIFF\x24\0\0\0WAVEfmt \x01\x02\x03\x04", 20);
    // The clip holds a reference made from this key, and the sound bytes are stored under the key.
    // An open has to restore both, or the clip would point at nothing.
    const QString key = addProjectAsset(hub->soundAssets, wav);
    SoundKey sound;
    sound.soundFile = projectAssetRef(key);
    hub->soundClips.addClip(3, sound);
    const QString path = pathOf(QStringLiteral("story.vxproj"));
    ASSERT_TRUE(saveAs(path));

    hub->resetScene(1920, 1080);
    // A modified scene makes the open ask first, and Discard lets it go on.
    hub->markModified();
    StopMotionSession::instance()->setCameraAt(40); // where the previous project left it
    prompts.choice = ProjectPromptAnswer::Discard;
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    EXPECT_EQ(hub->projectFiles().projectPath, path);
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 0) << "no stop-motion layer here";
    EXPECT_FALSE(hub->modified) << "a project opens unmodified";
    ASSERT_EQ(hub->layers.size(), 3u);
    EXPECT_EQ(hub->layers[0].name, QStringLiteral("Layer 1"));
    EXPECT_EQ(hub->layers[1].name, QStringLiteral("Layer 2"));
    EXPECT_EQ(hub->layers[2].name, QStringLiteral("Back"));
    EXPECT_FALSE(hub->layers[2].visible);
    EXPECT_TRUE(hub->layers[2].locked);
    EXPECT_EQ(hub->currentLayer, 1) << "the second layer, being visible";
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{6})
        << "the longest layer's last key";
    EXPECT_EQ(hub->projectFiles().soundAssetBytes(key), wav);
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    EXPECT_EQ(hub->soundClips.clips[0].startFrame, 3);
    EXPECT_TRUE(Undo::instance()->undoEntries().empty());
    EXPECT_EQ(hub->projectFiles().recentFiles.value(0), path);

    // The path that is already open is refused. A test that wants to read the file again has to
    // copy it or set projectPath to something else first.
    EXPECT_FALSE(hub->projectFiles().openProject(path)) << "already open";
}

// A service the hub knows of only by being made: what Open, New and Save
// hand it.
class RecordingService : public HubService {
public:
    using HubService::HubService;
    void clearSceneState() override { steps.append(QStringLiteral("clear")); }
    void takeLoadedProject(ProjectSections& sections) override {
        // The layer count is logged at the time of the call, to show whether the new scene is
        // already in place when the services get their parts.
        steps.append(QStringLiteral("load %1 layers").arg(m_hub.layers.size()));
        // find() gives null for a part the sections do not hold; -1.0 stands for that in
        // gravityAngle.
        const PhysicsSceneSettings* physics = sections.find<PhysicsSceneSettings>();
        gravityAngle = physics ? physics->gravityAngle : -1.0;
        libraryItem = sections.libraryItem();
        // The service's own type serves as a part that no file contains.
        unknownPart = sections.find<RecordingService>() != nullptr;
    }
    void giveSavedProject(ProjectSections& sections) const override {
        steps.append(QStringLiteral("save %1").arg(sections.libraryItem() ? "item" : "project"));
        // What the physics service gave, before this service's turn.
        const PhysicsSceneSettings* physics = sections.find<PhysicsSceneSettings>();
        gravityAngle = physics ? physics->gravityAngle : -1.0;
    }
    // Mutable because giveSavedProject is const: saving must not change a service, but this one
    // has to note that it was asked.
    mutable QStringList steps;
    mutable double gravityAngle = -1.0;
    // Both start with the value the test does not expect, so a call that never came would be
    // noticed.
    bool libraryItem = true;
    bool unknownPart = true;
};

TEST_F(ProjectSaveTest, OpenAndSaveHandEveryServiceItsPartOfTheFile) {
    buildScene(3);
    hub->physics().gravityAngle = 45.0;
    const QString path = pathOf(QStringLiteral("parts.vxproj"));
    ASSERT_TRUE(saveAs(path));
    hub->resetScene(1920, 1080);
    // The reset puts the angle back to 90, so the 45 found later must have come from the file.
    ASSERT_DOUBLE_EQ(hub->physics().gravityAngle, 90.0);

    // Made after the first save and the reset, so its list begins with the open.
    RecordingService recording(*hub);
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    // Clearing comes first. The two layers are then already in place, so a service may look at the
    // new scene while it takes its part.
    EXPECT_EQ(recording.steps, QStringList({"clear", "load 2 layers"}));
    EXPECT_DOUBLE_EQ(recording.gravityAngle, 45.0);
    EXPECT_FALSE(recording.libraryItem);
    EXPECT_FALSE(recording.unknownPart) << "a part the file has none of is null";
    EXPECT_DOUBLE_EQ(hub->physics().gravityAngle, 45.0) << "the physics service took its own";

    recording.steps.clear();
    hub->physics().gravityAngle = 30.0;
    ASSERT_TRUE(saveAs(pathOf(QStringLiteral("again.vxproj"))));
    EXPECT_EQ(recording.steps, QStringList({"save project"}));
    // Seeing 30 here means the physics service had handed in its part before this one was asked,
    // so a later service can read what an earlier one gave.
    EXPECT_DOUBLE_EQ(recording.gravityAngle, 30.0);

    recording.steps.clear();
    hub->resetScene(1920, 1080);
    EXPECT_EQ(recording.steps, QStringList({"clear"})) << "New hands no file";
    EXPECT_DOUBLE_EQ(hub->physics().gravityAngle, 90.0);
}

// An opened project builds its figures' shapes for the keys at the playhead
// at once and for the others when they are first drawn or moved to: the same
// shapes as building every key at open gives.
TEST_F(ProjectSaveTest, OpenedKeysBuildTheirShapesWhenFirstNeeded) {
    hub->layers.front().frames.clear();
    for (int k = 0; k < 5; ++k) {
        // Position and bends depend on k, so each key has its own shapes and a shape built from
        // the wrong key would be noticed.
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        figure.location = QPointF(100 + 10 * k, 50);
        figure.segments[0].dy = 3.0 * k;
        figure.segments[1].curve = 0.25;
        figure.segments[1].dy = -2.0 * k;
        hub->layers.front().frames[k] = makeFrame({figure});
    }
    const QString path = pathOf(QStringLiteral("shapes.vxproj"));
    ASSERT_TRUE(saveAs(path));
    hub->resetScene(1920, 1080);
    prompts.choice = ProjectPromptAnswer::Discard;
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    auto& keys = hub->layers.front().frames;
    ASSERT_EQ(keys.size(), 5u);

    const auto shapesOf = [](const Frame& frame) {
        std::vector<SegmentShape> shapes;
        for (const Figure& figure : frame.figures)
            for (const Segment& segment : figure.segments)
                shapes.push_back(segment.shape);
        return shapes;
    };
    // What building the key at open gave.
    const auto eager = [&](int k) {
        // Works on a copy: building the figures in the key itself would change the pending state
        // that the test looks at next.
        Frame frame = keys.at(k);
        for (const int id : frame.figureIds())
            hub->buildFigure(frame, 0, id);
        return shapesOf(frame);
    };
    // The open leaves the playhead on the last key, 4, so that key has to be ready to draw at
    // once.
    EXPECT_FALSE(keys.at(4).shapesPending) << "shown at the playhead";
    EXPECT_EQ(shapesOf(keys.at(4)), eager(4));
    for (const int k : {0, 1, 2, 3})
        EXPECT_TRUE(keys.at(k).shapesPending) << k;

    // Asking for a frame builds its shapes and keeps them in the key as well as in the returned
    // frame, so the next drawing does not pay for them again.
    const std::vector<SegmentShape> drawn = shapesOf(hub->frames().getFrameAt(1, 0, false));
    EXPECT_FALSE(keys.at(1).shapesPending) << "drawn";
    EXPECT_EQ(drawn, eager(1));
    EXPECT_EQ(shapesOf(keys.at(1)), eager(1));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn[1].path.isEmpty());
    // Guards the comparisons above: if all keys had the same shapes, they would pass even for a
    // mix-up between keys.
    EXPECT_NE(drawn, shapesOf(keys.at(4))) << "each key its own pose";

    hub->playback().setFrame(0, false);
    hub->redrawCanvasAndTimeline();
    EXPECT_FALSE(keys.at(0).shapesPending) << "moved to";
    EXPECT_EQ(shapesOf(keys.at(0)), eager(0));

    // Still pending at this point, so the build must come from the call below and not from an
    // earlier step.
    ASSERT_TRUE(keys.at(2).shapesPending);
    Frame held;
    held.figures = hub->frames().getFiguresAt(2, 0);
    EXPECT_FALSE(keys.at(2).shapesPending) << "drawn as a key";
    EXPECT_EQ(shapesOf(held), eager(2));

    // Edits of several keys read the selected keys themselves.
    ASSERT_TRUE(keys.at(3).shapesPending);
    // Key 3 is not at the playhead, which is on 0, so being selected is what makes its shapes
    // necessary.
    hub->selection().selectedFrames = {0, 3};
    hub->redrawCanvasAndTimeline();
    EXPECT_FALSE(keys.at(3).shapesPending) << "selected";
    EXPECT_EQ(shapesOf(keys.at(3)), eager(3));
}

TEST_F(ProjectSaveTest, CancelOrAFailedSaveKeepsTheOpenProject) {
    buildScene(2);
    const QString other = pathOf(QStringLiteral("other.vxproj"));
    ASSERT_TRUE(saveAs(other));
    hub->resetScene(1920, 1080);
    buildScene(5);
    // Taken once the second scene stands, since this is the unsaved work that both ways of backing
    // out have to leave as it is.
    const SceneState before(*hub);
    prompts.choice = ProjectPromptAnswer::Cancel;
    EXPECT_FALSE(hub->projectFiles().openProject(other));
    EXPECT_TRUE(SceneState(*hub) == before);

    // Save chosen on an untitled project, then the path dialog cancelled.
    prompts.choice = ProjectPromptAnswer::Save;
    // The empty path cancels the dialog that Save opens for an untitled project. The open has to
    // stop there as well, or the scene the user wanted to save would be replaced.
    prompts.path.clear();
    EXPECT_FALSE(hub->projectFiles().openProject(other));
    EXPECT_TRUE(SceneState(*hub) == before);
}

TEST_F(ProjectSaveTest, FailedOpensChangeNothing) {
    buildScene(3);
    const QString good = pathOf(QStringLiteral("good.vxproj"));
    ASSERT_TRUE(saveAs(good));
    const QByteArray bytes = fileBytes(good);
    QStringList hostile;
    // Cuts the good file to half, to 20 bytes and to nothing, so the reader runs out of data at
    // different depths.
    for (const int keep : {int(bytes.size()) / 2, 20, 0}) {
        const QString cut = pathOf(QStringLiteral("cut_%1.vxproj").arg(keep));
        writeBytes(cut, bytes.left(keep));
        hostile.append(cut);
    }
    QDirIterator corpus(QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project"), QDir::Files);
    while (corpus.hasNext()) {
        const QString file = corpus.next();
        ProjectLoadState probe;
        // Some corpus files load in spite of their damage. They do not belong in this list, so
        // each file is tried first and kept only if it is refused.
        if (file.endsWith(QLatin1String(".vxproj")) && !loadProjectFile(file, probe))
            hostile.append(file);
    }
    // Three of these are the cut files, so at least four must come from the corpus. With the
    // folder missing, the loop would find nothing and the test would check far less than it seems
    // to.
    ASSERT_GT(hostile.size(), 6);

    // A modified scene brings up the question about unsaved work first, so the failure is looked
    // for in the last prompt and not the first.
    hub->markModified();
    prompts.choice = ProjectPromptAnswer::Discard;
    const SceneState before(*hub);
    for (const QString& file : hostile) {
        prompts.asked.clear();
        EXPECT_FALSE(hub->projectFiles().openProject(file)) << file.toStdString();
        EXPECT_TRUE(SceneState(*hub) == before) << file.toStdString();
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_TRUE(prompts.asked.back().contains(file)) << "names the file";
        EXPECT_TRUE(prompts.asked.back().startsWith(QStringLiteral("Open Failed")));
    }
    // The folder is remembered although the open failed, so the next dialog starts where the user
    // was looking.
    EXPECT_EQ(hub->toolSettings().lastSaveFolder, QFileInfo(hostile.last()).absolutePath());

    prompts.asked.clear();
    EXPECT_FALSE(hub->projectFiles().openProject(pathOf(QStringLiteral("missing.vxproj"))));
    // A missing file is noticed before the question about unsaved changes: this is the one prompt,
    // though the scene is modified.
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("Vexlora: Please choose a project file.")});
}

// Projects written by the program open and save again to the same bytes.
TEST_F(ProjectSaveTest, FixturesSaveBackByteForByte) {
    const QDir fixtures(QStringLiteral(VEXLORA_TEST_DATA_DIR "/project"));
    const QStringList names = fixtures.entryList({QStringLiteral("*.vxproj")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString original = fixtures.filePath(name);
        prompts.choice = ProjectPromptAnswer::Discard;
        ASSERT_TRUE(hub->projectFiles().openProject(original)) << name.toStdString();
        const QString copy = pathOf(name);
        ASSERT_TRUE(saveAs(copy)) << name.toStdString();
        // Equal bytes mean that nothing which differs between runs, such as the time of saving or
        // the order of an unordered container, may get into the file.
        EXPECT_EQ(fileBytes(copy), fileBytes(original)) << name.toStdString();
    }
}

TEST_F(ProjectSaveTest, OpenedProjectsBringTheirSpritesAndAFailedOpenKeepsThem) {
    prompts.choice = ProjectPromptAnswer::Discard;
    ASSERT_TRUE(hub->projectFiles().openProject(
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/project/effects.vxproj")));
    QString sprite;
    // Looks through the scene's effect keys for a reference that begins with project:, which marks
    // a sprite carried by the project itself.
    for (const auto& [frame, stack] : hub->propKeyframes.sceneFxKeys)
        for (const SceneFx& fx : stack)
            if (fx.particleSpriteRef.startsWith(QLatin1String("project:")))
                sprite = fx.particleSpriteRef;
    ASSERT_FALSE(sprite.isEmpty());
    EXPECT_NE(findParticleSprite(sprite), nullptr);
    EXPECT_FALSE(hub->layers.front().fxKeys.empty());

    const QString cut = pathOf(QStringLiteral("cut.vxproj"));
    writeBytes(
        cut, fileBytes(QStringLiteral(VEXLORA_TEST_DATA_DIR "/project/effects.vxproj")).left(100));
    EXPECT_FALSE(hub->projectFiles().openProject(cut));
    // The sprites are registered outside the hub, so a failed open must not have touched them; the
    // project still open goes on drawing with them.
    EXPECT_NE(findParticleSprite(sprite), nullptr);

    ASSERT_TRUE(hub->projectFiles().openProject(
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/project/empty.vxproj")));
    // The open that succeeds has to take the old project's sprites away, or they would stay
    // registered with no project using them.
    EXPECT_EQ(findParticleSprite(sprite), nullptr);
}

TEST_F(ProjectSaveTest, AutosaveWritesABackupThatRecoversAsAnUnsavedProject) {
    const QString backups = backupFolderPath();
    // Backups lie outside the temporary folder, so those of earlier tests are removed for the
    // count of one to hold.
    QDir(backups).removeRecursively();
    buildScene(3);
    hub->thumbnails[0] = QPixmap(4, 2);
    hub->projectFiles().projectPath = pathOf(QStringLiteral("my.scene.vxproj"));
    hub->projectFiles().autosave();
    // autosave() returns while its thread may still be writing. The join makes sure the file is
    // complete, and the turn of the event loop after it delivers the result that clears the saving
    // mark.
    if (hub->projectFiles().saveThread.joinable())
        hub->projectFiles().saveThread.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hub->projectFiles().saving);
    const QStringList written = entriesOf(backups);
    ASSERT_EQ(written.size(), 1);
    // The backup is named after the project file up to its first dot: my.scene.vxproj gives my_.
    EXPECT_TRUE(written[0].startsWith(QStringLiteral("my_")));
    EXPECT_TRUE(isBackupFileName(written[0]));
    EXPECT_TRUE(hub->modified) << "an autosave changes no mark";
    EXPECT_EQ(hub->projectFiles().projectPath, pathOf(QStringLiteral("my.scene.vxproj")));
    ProjectLoadState state;
    ASSERT_TRUE(loadProjectFile(QDir(backups).filePath(written[0]), state));
    EXPECT_TRUE(state.thumbnails.empty());

    hub->resetScene(1920, 1080);
    hub->projectFiles().recover();
    // The path is a suggestion and not a file that was saved. It is made from the shortened name,
    // so my.scene comes back as my.vxproj.
    EXPECT_EQ(hub->projectFiles().projectPath,
              QDir(projectDialogFolder({})).filePath(QStringLiteral("my.vxproj")));
    EXPECT_TRUE(hub->modified) << "a recovered backup is not saved yet";
    EXPECT_TRUE(hub->projectFiles().recentFiles.isEmpty());
    EXPECT_EQ(hub->layers.front().frames.size(), 3u);

    // Its next Save asks where, suggesting the project's own name.
    prompts.asked.clear();
    prompts.path.clear();
    // An empty path cancels the dialog. That the dialog appears at all shows that the recovered
    // project is not written to the suggested path unasked.
    EXPECT_FALSE(hub->projectFiles().save());
    EXPECT_EQ(prompts.asked.size(), 1);
    // No folder, or an empty one: both say so.
    for (const bool folderLeft : {false, true}) {
        QDir(backups).removeRecursively();
        if (folderLeft)
            QDir().mkpath(backups);
        hub->resetScene(1920, 1080);
        prompts.asked.clear();
        hub->projectFiles().recover();
        EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("Vexlora: No backup files found.")})
            << folderLeft;
    }
}

TEST_F(ProjectSaveTest, ADamagedFileOpensNamingWhatIsGoneAndItsFirstSaveKeepsIt) {
    const QString path = pathOf(QStringLiteral("scene.vxproj"));
    const QByteArray damaged = fileBytes(
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project/damaged_index_drops_media.vxproj"));
    writeBytes(path, damaged);
    // With nothing unsaved the open has no question to ask, so the damage message must be the one
    // prompt.
    hub->modified = false;
    prompts.asked.clear();
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("Project Damaged: ")));
    EXPECT_TRUE(prompts.asked[0].contains(QStringLiteral("2 images, 1 sound, 1 particle sprite")))
        << prompts.asked[0].toStdString();

    hub->markModified();
    // This save replaces the damaged file with a project that lacks the lost media. The old bytes
    // are put aside first, because they may be all that is left of those media.
    ASSERT_TRUE(hub->projectFiles().save());
    const QString kept = pathOf(QStringLiteral("scene.damaged.vxproj"));
    EXPECT_EQ(fileBytes(kept), damaged) << "the damaged file, byte for byte";
    EXPECT_NE(fileBytes(path), damaged);
    // Only the first save keeps a copy.
    ASSERT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{QStringLiteral("scene.damaged.vxproj"),
                                                     QStringLiteral("scene.vxproj")}));

    // A whole file opens without a word and its saves keep nothing aside.
    const QString whole = pathOf(QStringLiteral("whole.vxproj"));
    writeBytes(whole, fileBytes(QStringLiteral(VEXLORA_TEST_DATA_DIR "/project/effects.vxproj")));
    prompts.asked.clear();
    ASSERT_TRUE(hub->projectFiles().openProject(whole));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join('\n').toStdString();
    ASSERT_TRUE(hub->projectFiles().save());
    // The two files from before and whole.vxproj: no .damaged copy was made for a file that opened
    // in full.
    EXPECT_EQ(entriesOf(folder.path()).size(), 3);
}

// A scene side past what a project keeps opens within the limits, and the
// user is told of the change instead of finding it later.
TEST_F(ProjectSaveTest, AnOversizedSceneOpensWithinTheLimitsAndSaysSo) {
    const QString path = pathOf(QStringLiteral("wide.vxproj"));
    hub->sceneWidth = 9000;
    hub->sceneHeight = 1080;
    // saveToFile writes the size as it stands, so the file really holds 9000. The limit is applied
    // on opening: 9000 becomes 8192, and 1080 stays because it is within bounds.
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    hub->resetScene(1920, 1080);
    prompts.asked.clear();
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    EXPECT_EQ(hub->sceneWidth, 8192);
    EXPECT_EQ(hub->sceneHeight, 1080);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("Project Adjusted: ")));
    EXPECT_TRUE(prompts.asked[0].contains(QStringLiteral("9000")) &&
                prompts.asked[0].contains(QStringLiteral("8192")))
        << prompts.asked[0].toStdString();
}

TEST_F(ProjectSaveTest, ASoundTooLongForAClipOpensSilentNamedAndKept) {
    // 50 KB holding a 1000 Hz 8-bit sound of 48 million frames: in the
    // working format it would take 16.9 GB.
    const QString path = pathOf(QStringLiteral("long.vxproj"));
    // 48 million frames at 1000 Hz last 48,000 seconds. At 44100 samples a second that is about
    // 2.1 billion, so 16.9 GB comes to 8 bytes for each.
    writeBytes(path,
               fileBytes(QStringLiteral(VEXLORA_TEST_DATA_DIR
                                        "/fuzz/project/slow-sound-1khz-8bit-48m-frames.vxproj")));
    hub->modified = false;
    prompts.asked.clear();
    ASSERT_TRUE(hub->projectFiles().openProject(path));
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    const SoundClip clip = hub->soundClips.clips.front();
    // The clip stays in the scene without a decoded track, so it keeps its place and name and
    // plays nothing.
    EXPECT_EQ(hub->sound().cachedSoundTrack(clip.soundFile), nullptr) << "silent";
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("Sounds Too Long: ")));
    EXPECT_TRUE(
        prompts.asked[0].contains(clip.displayName.isEmpty() ? clip.soundFile : clip.displayName))
        << prompts.asked[0].toStdString();
    EXPECT_EQ(hub->sound().soundsTooLong().size(), 1);

    // Saving keeps the sound for a program that can use it.
    const QByteArray sound = hub->projectFiles().soundAssetBytes(projectAssetKey(clip.soundFile));
    // Checked first because two empty arrays would also compare equal at the end.
    ASSERT_FALSE(sound.isEmpty());
    hub->markModified();
    ASSERT_TRUE(hub->projectFiles().save());
    ProjectLoadState reread;
    ASSERT_TRUE(loadProjectFile(path, reread));
    ASSERT_EQ(reread.soundClips.clips.size(), 1u);
    EXPECT_EQ(reread.soundAssets.at(projectAssetKey(clip.soundFile)), sound);
}

// Whatever opens is never written by the opening, and saves into a file
// that opens again.
TEST_F(ProjectSaveTest, RoundTripFuzzCorpusOpensSavesAndReopens) {
    const auto corpus = fuzzCorpus("project_roundtrip");
    ASSERT_FALSE(corpus.isEmpty());
    prompts.choice = ProjectPromptAnswer::Discard;
    const QString opened = pathOf(QStringLiteral("opened.vxproj"));
    const QString saved = pathOf(QStringLiteral("saved.vxproj"));
    for (const auto& [name, bytes] : corpus) {
        writeBytes(opened, bytes);
        // Removed so that the result of an earlier pass cannot be taken for this one's.
        QFile::remove(saved);
        // The same file names serve every pass, and a path that is already open is refused, so the
        // project is made untitled before each open.
        hub->projectFiles().projectPath = QStringLiteral("Untitled");
        // A refused input is no failure in this test, which is about the files that do open.
        if (!hub->projectFiles().openProject(opened))
            continue;
        EXPECT_EQ(fileBytes(opened), bytes) << name.toStdString();
        ASSERT_TRUE(saveAs(saved)) << name.toStdString();
        hub->projectFiles().projectPath = QStringLiteral("Untitled");
        EXPECT_TRUE(hub->projectFiles().openProject(saved)) << name.toStdString();
    }
}

} // namespace

namespace {

QPixmap filledCell(const QColor& colour, int size = 8) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// The middle pixel is far from the edges, where scaling or padding could blend the colour.
QColor middleOf(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST_F(ProjectSaveTest, ProjectsCarryTheUserStampsAndTilesTheyUse) {
    // The user's own two-variant stamp and tile, as their stores hold them.
    const int stamp = registerUserStamp({filledCell(Qt::red), filledCell(Qt::blue)}, -1, "Dots");
    ASSERT_GE(stamp, 0);
    // The registry knows the pictures by a brush number, and this record links the number with an
    // id. The number can differ from one machine to the next, so the project needs more than the
    // number to find its stamp again.
    hub->userStamps.stamps.append(UserStamp{"dots-id", "Dots", stamp, 8, 2});
    const int tile =
        registerUserTileTextureBrush(filledCell(Qt::green, 16), -1, "Moss", 16, 16, true);
    ASSERT_GE(tile, 0);
    hub->userTileTextures.textures.append(UserTileTexture{"moss-id", "Moss", tile, 16, 16, true});

    buildScene(1);
    DrawingStroke stroke;
    stroke.cubics = {ThickCubic{{0, 0}, {10, 0}, {20, 0}, {30, 0}}};
    stroke.brush.edit().brushIndex = stamp;
    stroke.hasBrush = true;
    stroke.fillTexture.edit().textureId = tile;
    stroke.hasFillTexture = true;
    // Looks the stroke up anew at every call, because each open replaces the layers and a kept
    // reference would dangle.
    const auto strokeOf = [this]() -> const DrawingStroke& {
        return hub->layers.front()
            .frames.at(0)
            .figures.front()
            .segments.front()
            .drawingStrokes.front();
    };
    hub->layers.front().frames.at(0).figures.front().segments.front().drawingStrokes = {stroke};
    StrokeBrushSettings preset(stamp);
    preset.setOverride(BrushSetting::Spacing, 0.5);
    // The preset is filed under the brush number too, so it has to move along when the stamp gets
    // another number on opening.
    storeProjectBrushPreset(hub->strokeBrushPresets, preset);
    const QString path = pathOf(QStringLiteral("stamps.vxproj"));
    ASSERT_TRUE(saveAs(path));

    // Another machine: neither is installed, and another stamp of the user's
    // sits at the stamp's old number.
    hub->userStamps.stamps.clear();
    removeUserStamp(stamp);
    hub->userTileTextures.textures.clear();
    unregisterUserTileTextureBrush(tile);
    // -1 lets the registry pick a number, while this call asks for the old one. A project that
    // relied on its saved number would now paint with the black stamp.
    const int other = registerUserStamp({filledCell(Qt::black)}, stamp, "Other");
    ASSERT_EQ(other, stamp);
    hub->userStamps.stamps.append(UserStamp{"other-id", "Other", other, 8, 1});

    // Opened, then saved there and opened again: the project brings both.
    // Each open takes a copy, since the open project is not opened again.
    prompts.choice = ProjectPromptAnswer::Discard;
    QString saved = path;
    const auto openCopy = [&](const QString& name) {
        const QString copy = pathOf(name);
        return QFile::copy(saved, copy) && hub->projectFiles().openProject(copy);
    };
    // The first round opens the file made with the user's stamp. The second opens what the first
    // saved, when the stamp was already the project's own copy, so it shows that the copy is
    // written out again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openCopy(QStringLiteral("opened-%1.vxproj").arg(round)));
        const int brush = strokeOf().brush->brushIndex;
        EXPECT_TRUE(isProjectStampBrush(brush));
        // The black stamp keeps its number, and the project's stamp has to take a different one.
        EXPECT_NE(brush, other);
        EXPECT_EQ(stampVariantCount(brush), 2);
        EXPECT_EQ(middleOf(stampVariantPixmap(brush, 0)), QColor(Qt::red));
        EXPECT_EQ(middleOf(stampVariantPixmap(brush, 1)), QColor(Qt::blue));
        const int texture = strokeOf().fillTexture->textureId;
        EXPECT_TRUE(isProjectTexture(texture));
        EXPECT_EQ(middleOf(brushTexturePixmap(texture)), QColor(Qt::green));
        EXPECT_TRUE(brushTexturePreservesColor(texture));
        EXPECT_TRUE(hub->strokeBrushPresets.contains(brush));
        if (round == 0) {
            saved = pathOf(QStringLiteral("resaved.vxproj"));
            ASSERT_TRUE(saveAs(saved));
        }
    }

    // Where the user has the stamp installed, the project uses that one.
    hub->userStamps.stamps.clear();
    removeUserStamp(other);
    const int installed = registerUserStamp({filledCell(Qt::red)}, -1, "Dots");
    // The installed stamp has the same id as the one in the file but one variant instead of two.
    // The stroke and its preset must both move to the installed number.
    hub->userStamps.stamps.append(UserStamp{"dots-id", "Dots", installed, 8, 1});
    ASSERT_TRUE(openCopy(QStringLiteral("installed.vxproj")));
    EXPECT_EQ(strokeOf().brush->brushIndex, installed);
    EXPECT_TRUE(hub->strokeBrushPresets.contains(installed));
    // The stamp registry is not cleared with the hub, so the test takes its own stamp out.
    hub->userStamps.stamps.clear();
    removeUserStamp(installed);
}

// A project stamp and tile whose bytes this machine cannot read: the open
// names them, the stroke keeps pointing at their records through stand-ins,
// and every later save carries the bytes as they came.
TEST_F(ProjectSaveTest, AStampOrTileThatCannotBeInstalledIsNamedAndKeptForTheNextSave) {
    const int stamp =
        registerProjectStampBrush({filledCell(Qt::red)}, nextStampBrushIndex(), "Comet");
    // Real pictures are registered so the stroke has valid numbers while the first file is
    // written. The unreadable bytes are in the asset records below, and those are what gets saved.
    const int tile =
        registerProjectTexture(filledCell(Qt::green), nextTextureId(), "Felt", 8, 8, false);
    ASSERT_GE(stamp, 0);
    ASSERT_GE(tile, 0);
    hub->embeddedStamps.assets = {
        {"comet-id", "Comet", stamp, false, QByteArray("no picture"), false, 1}};
    hub->embeddedTextures.assets = {
        {"felt-id", "Felt", tile, false, QByteArray("no tile"), false, 1}};
    buildScene(1);
    DrawingStroke stroke;
    stroke.cubics = {ThickCubic{{0, 0}, {10, 0}, {20, 0}, {30, 0}}};
    stroke.brush.edit().brushIndex = stamp;
    stroke.hasBrush = true;
    stroke.fillTexture.edit().textureId = tile;
    stroke.hasFillTexture = true;
    hub->layers.front().frames.at(0).figures.front().segments.front().drawingStrokes = {stroke};
    QString saved = pathOf(QStringLiteral("comet.vxproj"));
    ASSERT_TRUE(saveAs(saved));
    // Takes the pictures away, so the opens below have nothing but the bytes in the file to work
    // from.
    unregisterProjectStampBrushes();
    unregisterProjectTextures();

    prompts.choice = ProjectPromptAnswer::Discard;
    // The second round starts from the file the first one saved, so the bytes have to survive a
    // save made while no picture could be read from them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString copy = pathOf(QStringLiteral("opened-%1.vxproj").arg(round));
        ASSERT_TRUE(QFile::copy(saved, copy));
        prompts.asked.clear();
        ASSERT_TRUE(hub->projectFiles().openProject(copy));
        ASSERT_EQ(prompts.asked.size(), 1);
        const QString& said = prompts.asked[0];
        EXPECT_TRUE(said.startsWith(QStringLiteral("Stamps and Textures Left Out: ")) &&
                    said.contains(QStringLiteral("Comet: ")) &&
                    said.contains(QStringLiteral("Felt: ")))
            << said.toStdString();
        const DrawingStroke& opened = hub->layers.front()
                                          .frames.at(0)
                                          .figures.front()
                                          .segments.front()
                                          .drawingStrokes.front();
        EXPECT_TRUE(isProjectStampBrush(opened.brush->brushIndex));
        // The stroke's number still leads to the record's id. Without that link the next save
        // would see the record as unused or write the stroke without its stamp.
        EXPECT_EQ(hub->embeddedStamps.embeddedAssetId(opened.brush->brushIndex),
                  QStringLiteral("comet-id"));
        EXPECT_TRUE(isProjectTexture(opened.fillTexture->textureId));
        EXPECT_EQ(hub->embeddedTextures.embeddedAssetId(opened.fillTexture->textureId),
                  QStringLiteral("felt-id"));
        saved = pathOf(QStringLiteral("resaved-%1.vxproj").arg(round));
        ASSERT_TRUE(saveAs(saved));
        ProjectLoadState reread;
        // Read from the file and not from the hub, so this checks what was written and not what is
        // still in memory.
        ASSERT_TRUE(loadProjectFile(saved, reread));
        ASSERT_EQ(reread.embeddedStamps.assets.size(), 1);
        EXPECT_EQ(reread.embeddedStamps.assets[0].data, QByteArray("no picture"));
        ASSERT_EQ(reread.embeddedTextures.assets.size(), 1);
        EXPECT_EQ(reread.embeddedTextures.assets[0].data, QByteArray("no tile"));
    }
    unregisterProjectStampBrushes();
    unregisterProjectTextures();
}

// An autosave writes from its snapshot: an Open that brings other stamps at
// the same numbers while the autosave is still writing changes nothing in
// the backup, and the opened project keeps its own. Run under the
// sanitizers, a read of the live stores from the save thread shows here.
TEST_F(ProjectSaveTest, AnOpenDuringAnAutosaveLeavesTheBackupItsOwnStamps) {
    const QString backups = backupFolderPath();
    QDir(backups).removeRecursively();
    // Builds a scene with a single stroke that paints with the given brush number. Both projects
    // in this test are made with it, so they differ in the stamp behind the number.
    const auto strokeWith = [this](int brush) {
        buildScene(1);
        DrawingStroke stroke;
        stroke.cubics = {ThickCubic{{0, 0}, {10, 0}, {20, 0}, {30, 0}}};
        stroke.brush.edit().brushIndex = brush;
        stroke.hasBrush = true;
        hub->layers.front().frames.at(0).figures.front().segments.front().drawingStrokes = {stroke};
    };
    // The project to open carries a blue stamp.
    const int blue = registerUserStamp({filledCell(Qt::blue)}, -1, "Blue");
    hub->userStamps.stamps.append(UserStamp{"blue-id", "Blue", blue, 8, 1});
    strokeWith(blue);
    const QString other = pathOf(QStringLiteral("other.vxproj"));
    ASSERT_TRUE(saveAs(other));
    hub->userStamps.stamps.clear();
    removeUserStamp(blue);

    // The scene being backed up paints with a red one at the same number.
    const int red = registerUserStamp({filledCell(Qt::red)}, blue, "Red");
    ASSERT_EQ(red, blue);
    hub->userStamps.stamps.append(UserStamp{"red-id", "Red", red, 8, 1});
    strokeWith(red);
    hub->projectFiles().projectPath = pathOf(QStringLiteral("race.vxproj"));
    // Holds the save back for 300 ms, so the open below falls into the middle of it. Without the
    // pause the autosave might be done before the open starts.
    setSavePauseForTesting(300);
    hub->projectFiles().autosave();
    prompts.choice = ProjectPromptAnswer::Discard;
    // The red stamp leaves the live stores right after the autosave began, so the backup can have
    // it from the snapshot alone.
    hub->userStamps.stamps.clear();
    removeUserStamp(red);
    const bool opened = hub->projectFiles().openProject(other);
    // The thread is joined before `opened` is asserted. A failed assertion leaves the test at
    // once, and the thread would otherwise still be writing while the fixture goes down.
    if (hub->projectFiles().saveThread.joinable())
        hub->projectFiles().saveThread.join();
    // The pause applies beyond this test, so it is set back before any other save runs.
    setSavePauseForTesting(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(opened);

    const auto shownStamp = [this] {
        const int brush = hub->layers.front()
                              .frames.at(0)
                              .figures.front()
                              .segments.front()
                              .drawingStrokes.front()
                              .brush->brushIndex;
        return middleOf(stampVariantPixmap(brush, 0));
    };
    EXPECT_EQ(shownStamp(), QColor(Qt::blue)) << "the opened project keeps its own stamp";
    // The backup, opened, paints with the stamp it was taken with.
    const QStringList written = entriesOf(backups);
    ASSERT_EQ(written.size(), 1);
    const QString backup = pathOf(QStringLiteral("backup.vxproj"));
    // Opened from a copy, so the project that is open does not lie in the backup folder, which is
    // removed at the end.
    ASSERT_TRUE(QFile::copy(QDir(backups).filePath(written[0]), backup));
    ASSERT_TRUE(hub->projectFiles().openProject(backup));
    EXPECT_EQ(shownStamp(), QColor(Qt::red));
    QDir(backups).removeRecursively();
}
